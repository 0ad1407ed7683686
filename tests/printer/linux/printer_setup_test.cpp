/*
 * Checks the port and sink pairs that makeConfiguredPrinter and makeAutoPrinter build, mostly by
 * printing short tables in the required order of probe, begin, bytes and end. Scratch files take
 * the place of devices, and a memory sink with a scripted port serves as the fallback, so a test
 * can see where each table went.
 */
#include "printer/linux/printer_setup.h"

#include "testing/memory_printer_sink.h"
#include "testing/scratch_files.h"
#include "testing/scripted_printer_port.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace zanto {
namespace {

class PrinterSetup : public ::testing::Test {
 protected:
  static bool print(Printer& printer, std::string_view table) {
    if (!printer.port->isReady(1) || !printer.sink->begin()) return false;
    // Results of put() are ignored, as end() is relied on to report a refused byte.
    for (const char c : table) printer.sink->put(static_cast<std::uint8_t>(c));
    return printer.sink->end();
  }

  ScratchDir scratch;
};

TEST_F(PrinterSetup, RegularFileSettingIsCreatedAndAppendedTo) {
  const std::string path = scratch.file("printed.txt");
  Printer printer = makeConfiguredPrinter(path);
  ASSERT_TRUE(print(printer, "A\r\n"));
  ASSERT_TRUE(print(printer, "B\r\n"));
  EXPECT_EQ(fileContents(path), "  A\r\n  B\r\n");
}

TEST_F(PrinterSetup, UnusableSettingsAreNeverReady) {
  for (const char* setting : {"", "/dev/zanto-no-such-printer"}) {
    SCOPED_TRACE(setting);
    Printer printer = makeConfiguredPrinter(setting);
    EXPECT_FALSE(printer.port->isReady(1));
    EXPECT_FALSE(printer.sink->begin());
    // Unlike the scratch path above, a missing name under /dev must not be created as a regular
    // file.
    EXPECT_FALSE(std::filesystem::exists("/dev/zanto-no-such-printer"));
  }
#ifndef ZANTO_HAVE_CUPS
  for (const char* setting : {"cups", "cups:office"}) {
    Printer printer = makeConfiguredPrinter(setting);
    EXPECT_FALSE(printer.port->isReady(1));
  }
#endif
}

// The probe makes the choice afresh each time and the sink follows it, so a device may come and go
// between prints.
TEST_F(PrinterSetup, AutoTakesTheDeviceWhileItExistsAndTheFallbackOtherwise) {
  PrinterDeviceOptions device;
  device.path = scratch.file("lp0");
  auto fallback = std::make_unique<MemoryPrinterSink>();
  // Taken before the move; the sink stays at the same address when its unique_ptr changes hands.
  const MemoryPrinterSink& spooled = *fallback;
  Printer printer =
      makeAutoPrinter(device, {std::move(fallback), std::make_unique<ScriptedPrinterPort>()});

  EXPECT_FALSE(printer.sink->begin()) << "no probe yet: nowhere to print";
  ASSERT_TRUE(print(printer, "1"));
  // Opening the stream creates the empty file that plays the device.
  std::ofstream(device.path).flush();
  ASSERT_TRUE(print(printer, "2"));
  std::filesystem::remove(device.path);
  ASSERT_TRUE(print(printer, "3"));
  EXPECT_EQ(spooled.bytes, "13");

  std::ofstream(device.path).flush();
  ASSERT_TRUE(print(printer, "4"));
  // The file is new, so "2" went with the old one; the two blanks come from the device's probe.
  EXPECT_EQ(fileContents(device.path), "  4");
}

TEST_F(PrinterSetup, AutoWithoutDeviceOrFallbackIsNotReady) {
  PrinterDeviceOptions device;
  device.path = scratch.file("lp0");
  Printer printer = makeAutoPrinter(device, makeNoPrinter());
  EXPECT_FALSE(printer.port->isReady(1));
  EXPECT_FALSE(printer.sink->begin());
}

}  // namespace
}  // namespace zanto
