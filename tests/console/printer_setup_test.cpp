/*
 * Builds printers from a setting, or by a choice between a device path and a fallback, and checks
 * their readiness and where the output lands. A Printer pairs a port, which says whether it is
 * ready, with a sink, which takes bytes between begin and end. That order matters for the
 * automatic printer, since begin fails until the port has been asked.
 */
#include "printer_setup.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  // Only a reference is kept, because the sink is moved into the printer; the string must outlive
  // it.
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
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array, and the name
    // is copied only after the call.
    char pattern[] = "/tmp/zanto-setup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static bool print(Printer& printer, std::string_view table) {
    // The port is asked first, and a port that is not ready leaves the sink unopened.
    if (!printer.port->isReady(1) || !printer.sink->begin()) return false;
    for (const char c : table) printer.sink->put(static_cast<std::uint8_t>(c));
    return printer.sink->end();
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string dir;
};

TEST_F(PrinterSetup, RegularFileSettingIsCreatedAndAppendedTo) {
  const std::string path = dir + "/printed.txt";
  Printer printer = makeConfiguredPrinter(path);
  ASSERT_TRUE(print(printer, "A\r\n"));
  ASSERT_TRUE(print(printer, "B\r\n"));
  // Each printed line gets two leading blanks. They come with the first character of a line, so
  // none follow the last line end, and the second job is appended to the first.
  EXPECT_EQ(contents(path), "  A\r\n  B\r\n");
}

TEST_F(PrinterSetup, UnusableSettingsAreNeverReady) {
  for (const char* setting : {"", "/dev/zanto-no-such-printer"}) {
    SCOPED_TRACE(setting);
    Printer printer = makeConfiguredPrinter(setting);
    EXPECT_FALSE(printer.port->isReady(1));
    EXPECT_FALSE(printer.sink->begin());
    // Trying a missing device must not create an ordinary file in its place.
    EXPECT_FALSE(std::filesystem::exists("/dev/zanto-no-such-printer"));
  }
#ifndef ZANTO_HAVE_CUPS
  // Without CUPS support both forms of the setting are accepted but give a printer that is never
  // ready.
  for (const char* setting : {"cups", "cups:office"}) {
    Printer printer = makeConfiguredPrinter(setting);
    EXPECT_FALSE(printer.port->isReady(1));
  }
#endif
}

TEST_F(PrinterSetup, AutoTakesTheDeviceWhileItExistsAndTheFallbackOtherwise) {
  PrinterDeviceOptions device;
  device.path = dir + "/lp0";
  std::string spooled;
  Printer printer =
      makeAutoPrinter(device, {std::make_unique<TestSink>(spooled), std::make_unique<TestPort>(true)});

  EXPECT_FALSE(printer.sink->begin()) << "no probe yet: nowhere to print";
  ASSERT_TRUE(print(printer, "1"));
  // An empty ordinary file stands in for the device; its mere existence makes the next job go
  // there.
  std::ofstream(device.path).flush();
  ASSERT_TRUE(print(printer, "2"));
  std::filesystem::remove(device.path);
  ASSERT_TRUE(print(printer, "3"));
  // The choice is made anew for each job: "1" and "3" found no device, and "2" went to it.
  EXPECT_EQ(spooled, "13");

  // The file holding "2" was removed, so the new one contains job "4" alone.
  std::ofstream(device.path).flush();
  ASSERT_TRUE(print(printer, "4"));
  EXPECT_EQ(contents(device.path), "  4");
}

TEST_F(PrinterSetup, AutoWithoutDeviceOrFallbackIsNotReady) {
  PrinterDeviceOptions device;
  device.path = dir + "/lp0";
  Printer printer = makeAutoPrinter(device, makeNoPrinter());
  EXPECT_FALSE(printer.port->isReady(1));
  EXPECT_FALSE(printer.sink->begin());
}

}  // namespace
}  // namespace zanto
