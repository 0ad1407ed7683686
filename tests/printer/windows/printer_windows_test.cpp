/*
 * Checks makeWindowsPrinter against plain files standing in for a printer, and the rule that tells
 * device names from file names. The fixture gives each test an empty folder; a test then drives
 * the printer as a print does, isReady on the port, then begin, put and end on the sink, and reads
 * the file back byte for byte.
 */
#include "printer/windows/printer_windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zanto {
namespace {

TEST(PrinterWindowsTest, DeviceNames) {
  for (const char* name : {"LPT1", "lpt1", "LPT1:", "LPT9", "COM1", "PRN", "prn:", "AUX",
                           "\\\\.\\LPT1", "\\\\.\\Anything"}) {
    EXPECT_TRUE(isWindowsDeviceName(name)) << name;
  }
  // The port number is a single digit from 1 to 9 and the name must stand alone: LPT0, LPT10, a
  // name with an extension and a path ending in LPT1 are all files.
  for (const char* name :
       {"", "LPT", "LPT0", "LPT10", "LPT1.txt", "C:/LPT1x", "printed.prn", "C:\\Users\\me\\LPT1"}) {
    EXPECT_FALSE(isWindowsDeviceName(name)) << name;
  }
}

// Binary mode keeps CR LF as two bytes, so the comparison sees exactly what was written.
std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class StandInFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zanto-printer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left under the same name, since the printer appends
    // and old bytes would spoil the comparison.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "printed.prn";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_, file_;
};

// Each probe leaves its two blanks and each table is appended, byte for byte.
TEST_F(StandInFileTest, MadeWhenMissingThenAppendedTo) {
  // One printer serves both rounds, so the second probe and table must land behind the first ones.
  Printer printer = makeWindowsPrinter(file_.string());
  for (const std::string table : {"one\r\n", "\xF8two\x0C"}) {
    ASSERT_TRUE(printer.port->isReady(1));
    ASSERT_TRUE(printer.sink->begin());
    for (const char c : table) EXPECT_TRUE(printer.sink->put(static_cast<std::uint8_t>(c)));
    EXPECT_TRUE(printer.sink->end());
  }
  EXPECT_EQ(contents(file_), "  one\r\n  \xF8two\x0C");
}

// begin, put and end are called even after the failed probe: each must refuse by itself and not
// lean on the caller having stopped.
TEST_F(StandInFileTest, AFileInAMissingFolderIsNeverReady) {
  Printer printer = makeWindowsPrinter((dir_ / "missing" / "printed.prn").string());
  EXPECT_FALSE(printer.port->isReady(1));
  EXPECT_FALSE(printer.sink->begin());
  EXPECT_FALSE(printer.sink->put('x'));
  EXPECT_FALSE(printer.sink->end());
}

TEST(PrinterWindowsTest, NoPrinterAndAMissingDeviceAreNeverReady) {
  // Wine maps no parallel port here, as a machine without one has none.
  for (const char* setting : {"", "LPT9", "\\\\.\\NoSuchDevice"}) {
    Printer printer = makeWindowsPrinter(setting);
    EXPECT_FALSE(printer.port->isReady(1)) << setting;
    EXPECT_FALSE(printer.sink->begin()) << setting;
  }
}

TEST_F(StandInFileTest, AWaitBreakRefusesTheBytes) {
  bool ending = false;
  // The break is a callback that reads ending by reference, so the test can end the session
  // between two bytes.
  Printer printer = makeWindowsPrinter(file_.string(), {-1, -1, [&ending] { return ending; }});
  ASSERT_TRUE(printer.sink->begin());
  EXPECT_TRUE(printer.sink->put('a'));
  ending = true;
  EXPECT_FALSE(printer.sink->put('b'));
  EXPECT_FALSE(printer.sink->end());
  // Only the byte put before the break is there. No blanks come first, because isReady was not
  // called.
  EXPECT_EQ(contents(file_), "a");
}

}  // namespace
}  // namespace zanto
