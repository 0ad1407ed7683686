/*
 * Checks how a printer setting or a device path becomes a port and a sink, with files in a scratch
 * directory and a fallback that prints to a string. A print asks the port's isReady() first, then
 * calls the sink's begin(), put() and end(), and the tests compare what arrived. For the automatic
 * printer that order matters, as the probe decides where the next table goes.
 */
#include "printer_setup.h"

#include "scratch_files.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace zanto {
namespace {

class TestPort : public PrinterPort {
 public:
  explicit TestPort(bool ready) : ready_(ready) {}
  bool isReady(int) override { return ready_; }

 private:
  bool ready_;
};

class TestSink : public PrinterSink {
 public:
  // Keeps a reference, so the string has to outlive the sink; the test using it declares the
  // string before the printer.
  explicit TestSink(std::string& bytes) : bytes_(bytes) {}
  bool begin() override { return true; }
  bool put(std::uint8_t byte) override {
    bytes_.push_back(static_cast<char>(byte));
    return true;
  }
  bool end() override { return true; }

 private:
  std::string& bytes_;
};

class PrinterSetup : public ::testing::Test {
 protected:
  static bool print(Printer& printer, std::string_view table) {
    if (!printer.port->isReady(1) || !printer.sink->begin()) return false;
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
  // Two spaces that the table did not hold start each print, and the second print is added after
  // the first.
  EXPECT_EQ(fileContents(path), "  A\r\n  B\r\n");
}

TEST_F(PrinterSetup, UnusableSettingsAreNeverReady) {
  for (const char* setting : {"", "/dev/zanto-no-such-printer"}) {
    SCOPED_TRACE(setting);
    Printer printer = makeConfiguredPrinter(setting);
    EXPECT_FALSE(printer.port->isReady(1));
    EXPECT_FALSE(printer.sink->begin());
    EXPECT_FALSE(std::filesystem::exists("/dev/zanto-no-such-printer"));
  }
#ifndef ZANTO_HAVE_CUPS
  for (const char* setting : {"cups", "cups:office"}) {
    Printer printer = makeConfiguredPrinter(setting);
    EXPECT_FALSE(printer.port->isReady(1));
  }
#endif
}

TEST_F(PrinterSetup, AutoTakesTheDeviceWhileItExistsAndTheFallbackOtherwise) {
  PrinterDeviceOptions device;
  device.path = scratch.file("lp0");
  std::string spooled;
  Printer printer = makeAutoPrinter(
      device, {std::make_unique<TestSink>(spooled), std::make_unique<TestPort>(true)});

  EXPECT_FALSE(printer.sink->begin()) << "no probe yet: nowhere to print";
  ASSERT_TRUE(print(printer, "1"));
  std::ofstream(device.path).flush();
  ASSERT_TRUE(print(printer, "2"));
  std::filesystem::remove(device.path);
  ASSERT_TRUE(print(printer, "3"));
  // Tables 1 and 3 were printed while the path did not exist and 2 while it did, so the fallback
  // holds "13".
  EXPECT_EQ(spooled, "13");

  // The file that got table 2 was removed, so this new one ends up with table 4 alone.
  std::ofstream(device.path).flush();
  ASSERT_TRUE(print(printer, "4"));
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
