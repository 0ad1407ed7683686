// The report's header, row and zero-data lines on the screen and the printer.
#include "report/report.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/output_channel.h"
#include "testing/case_names.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_backend.h"

namespace zanto::test {
namespace {

// Each test starts from one ordinary load and changes the fields it is about. Screen rows and
// columns count from 1. In the zero-data lines entry i fills columns 3 + 7i to 9 + 7i, so entry 3
// ends at column 30.
class ReportTest : public ::testing::Test {
 protected:
  ReportTest() {
    state.identifier = "Typical Firearm";
    state.enteredCoefficient = state.ballisticCoefficient = 0.5f;
    state.bulletWeightLb = static_cast<float>(150.0 / 7000);
    state.temperatureF = 60;
    state.pressureInHg = 30;
    state.altitudeFt = 0;
    state.maxRangeYards = 500;
    state.rangeScale = 1;
    state.muzzleVelocity = 2800;
    console.setScrollWindow(1, 24);
  }
  // table keeps its results between calls, and each printer report in these tests follows a screen
  // one. Clearing zeroRangeYards afterwards keeps a zero range from carrying over into the next
  // report.
  void writeTable(const char* device) {
    state.outputDevice = device;
    writeReport(console, channels, state, table);
    channels.closeAllChannels();
    state.zeroRangeYards = 0;
  }
  // A 20-grain bullet at 1000 yards: slow enough for over-wide fields or a spent velocity.
  void setSlowLightLoad(float coefficient, float muzzleVelocity) {
    state.ballisticCoefficient = coefficient;
    state.bulletWeightLb = static_cast<float>(20.0 / 7000);
    state.muzzleVelocity = muzzleVelocity;
    state.maxRangeYards = 1000;
    state.rangeScale = 2;
  }
  std::string row(int r) { return screenRow(console.screen(), r); }
  // The printed line that starts with the text, without its CR LF.
  std::string printedLine(std::string_view start) {
    // Takes the first place the text occurs, even inside a line, so start must carry enough
    // leading blanks not to match earlier. No match gives an empty string.
    const std::size_t at = printer.bytes.find(start);
    if (at == std::string::npos) return "";
    return printer.bytes.substr(at, printer.bytes.find("\r\n", at) - at);
  }

  ScriptedBackend script;
  Console console{script, script};
  MemoryPrinterSink printer;
  // Members are built in this order: console needs script, and channels needs console and printer.
  Channels channels{console, printer};
  CalculatorState state;
  TableRows table;
};

TEST_F(ReportTest, IdentifierIsCutTo29CharactersAndOnlyAToZAreCapitalised) {
  // Character 29 is the A of "name". Byte 0x82 is a lower-case e with an acute accent in code page
  // 437; it passes through unchanged because it lies outside a to z.
  state.identifier = "caf\x82 load with a very long name that goes on";
  writeTable(kScreenDevice);
  EXPECT_EQ(row(1), "        CAF\x82 LOAD WITH A VERY LONG NA");
}

struct HeaderCase {
  float grains, temperature, pressure, altitude;
  const char* line2;
  const char* line3;
};

class ReportHeaderTest : public ReportTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ReportHeaderTest, WeightAndConditionsLines) {
  const HeaderCase& c = GetParam();
  state.bulletWeightLb = static_cast<float>(static_cast<double>(c.grains) / 7000);
  state.temperatureF = c.temperature;
  state.pressureInHg = c.pressure;
  state.altitudeFt = c.altitude;
  writeTable(kScreenDevice);
  EXPECT_EQ(row(2), std::string("        Ballistic coefficient .500, ") + c.line2 +
                        " grain bullet,  Ingalls Tables");
  EXPECT_EQ(row(3), std::string("        ") + c.line3);
}

// The weight fills three places, so 20 gets a blank in front and 150.4 shows as 150. Altitude goes
// down to a whole number, not towards zero: 0.9 gives 0 and -0.5 gives -1. 0xF8 is the degree sign
// in code page 437; the string breaks off after it because F is a hex digit and would join the
// escape.
INSTANTIATE_TEST_SUITE_P(Cases, ReportHeaderTest,
                         ::testing::Values(HeaderCase{20, 60, 30, 0, " 20",
                                                      "TEMPERATURE: 60\xF8"
                                                      "F   PRESSURE: 30\"Hg   ALTITUDE: 0 feet"},
                                           HeaderCase{
                                               150.4f, -40, 29.92f, -1000, "150",
                                               "TEMPERATURE:-40\xF8"
                                               "F   PRESSURE: 29.92\"Hg   ALTITUDE:-1000 feet"},
                                           HeaderCase{150, 60, 30, 0.9f, "150",
                                                      "TEMPERATURE: 60\xF8"
                                                      "F   PRESSURE: 30\"Hg   ALTITUDE: 0 feet"},
                                           HeaderCase{150, 60, 30, -0.5f, "150",
                                                      "TEMPERATURE: 60\xF8"
                                                      "F   PRESSURE: 30\"Hg   ALTITUDE:-1 feet"}),
                         [](const ::testing::TestParamInfo<HeaderCase>& param) {
                           const HeaderCase& c = param.param;
                           return "W" + nameOf(c.grains) + "_" +
                                  conditionsName(c.temperature, c.pressure, c.altitude);
                         });

// Rows are 100 yards apart here, so the default zero of 500 yards is row 5. Its path is exactly 0,
// and its range entry, which starts at column 38 (3 + 7 * 5), is bright.
TEST_F(ReportTest, ScreenTableRecordsTheBlockRowAndTheDefaultZero) {
  state.maxRangeYards = 1000;
  state.rangeScale = 2;
  writeTable(kScreenDevice);
  EXPECT_EQ(state.zeroBlockRow, 20);
  EXPECT_EQ(row(20),
            "Rg     0    100    200    300    400    500    600    700    800    900   1000");
  EXPECT_EQ(console.screen().cell(20, 38).attr.fg, 15);
  EXPECT_EQ(table.rows.pathInches[5], 0.0f);
  EXPECT_TRUE(table.pathShown);
}

TEST_F(ReportTest, ZeroBlockBrightensOnlyExactZerosAfterTheFirstEntry) {
  writeTable(kScreenDevice);
  // Entries 0 and 3 are the exact zeros, and only entry 3 brightens. With rows 50 yards apart it
  // is also the entry for the 150 yards set next.
  table.rows.pathInches = {0, 1, -0.004f, 0, 2, 3, 4, 5, 6, 7, 8};
  state.zeroRangeYards = 150;
  OutputChannel& channel = channels.openChannel(kScreenDevice);
  writeZeroBlock(console, channel, state, table);
  EXPECT_EQ(row(21),
            "Tj   0.00   1.00  -0.00   0.00   2.00   3.00   4.00   5.00   6.00   7.00   8.00");
  EXPECT_EQ(console.screen().cell(21, 9).attr.fg, 7);   // the first entry
  EXPECT_EQ(console.screen().cell(21, 23).attr.fg, 7);  // -0.004 is not 0
  EXPECT_EQ(console.screen().cell(21, 30).attr.fg, 15);
  EXPECT_EQ(console.screen().cell(20, 30).attr.fg, 15);  // "   150 "
  EXPECT_EQ(row(20).substr(0, 2), "Rg");                 // rewritten in place
  EXPECT_EQ(row(19).substr(33, 11), " Zero Data ");
}

// From a count of 25 the page ends in three blank lines and the count reads 25 again; from 45 a
// form feed and one line end take their place and the count goes to 0.
TEST_F(ReportTest, PrinterPageAccountingSendsAFormFeedFrom45Lines) {
  writeTable(kScreenDevice);
  state.printedLines = 25;
  writeTable(kPrinterDevice);
  EXPECT_TRUE(printer.bytes.starts_with("\r\n\r\n\r\n        TYPICAL FIREARM\r\n"));
  EXPECT_TRUE(printer.bytes.ends_with(std::string(80, '=') + "\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(state.printedLines, 25);
  printer.bytes.clear();
  state.printedLines = 45;
  writeTable(kPrinterDevice);
  EXPECT_TRUE(printer.bytes.ends_with(std::string(80, '=') + "\r\n\f\r\n"));
  EXPECT_EQ(state.printedLines, 0);
}

TEST_F(ReportTest, PrintedTableUsesThePathOfTheScreenAndAddsNoCaption) {
  writeTable(kScreenDevice);
  // Changed after the screen report, so 12.50 on paper can only come from the stored table and not
  // from a new calculation.
  table.rows.pathInches[1] = 12.5f;
  writeTable(kPrinterDevice);
  EXPECT_EQ(printedLine("Tj").substr(0, 16), "Tj   0.00  12.50");
  EXPECT_NE(printer.bytes.find(std::string(80, '-') + "\r\nRg"), std::string::npos);
  EXPECT_EQ(printer.bytes.find("Zero Data"), std::string::npos);
}

// The identifier is written in pieces because b, c and d are hex digits and would extend the
// escape before them. On paper each control byte, 0x7F included, becomes one ?, which keeps the
// line's length.
TEST_F(ReportTest, PrinterGetsNoControlBytesFromTheIdentifier) {
  // clang-format off
  state.identifier = "a\x01" "b\x0F" "c\x13" "d\x7F";
  // clang-format on
  writeTable(kScreenDevice);
  writeTable(kPrinterDevice);
  EXPECT_EQ(printedLine("        A"), "        A?B?C?D?");
  EXPECT_EQ(console.screen().cell(1, 10).ch, 0x01);  // the screen shows the glyph
}

// The table name keeps its usual column, 56. %1.052 is two characters longer than .500 and leaves
// too little room before it, so the name drops to the next line and the block moves from row 20 to
// 21.
TEST_F(ReportTest, OverWideCoefficientPutsTheTableNameOnAnExtraLine) {
  state.ballisticCoefficient = 1.052f;
  writeTable(kScreenDevice);
  EXPECT_EQ(row(2), "        Ballistic coefficient %1.052, 150 grain bullet,");
  EXPECT_EQ(row(3), std::string(55, ' ') + "Ingalls Tables");
  EXPECT_EQ(state.zeroBlockRow, 21);
}

// The caption sits one row above the block and the closing rule two below it. With the block held
// at row 22, that rule lands on 24, the last row of the scroll window.
TEST_F(ReportTest, ThreeOrMoreExtraLinesScrollTheTableToKeepTheBlockOnScreen) {
  setSlowLightLoad(0.05f, 500);
  writeTable(kScreenDevice);
  EXPECT_EQ(state.zeroBlockRow, kLastZeroBlockRow);
  EXPECT_EQ(row(21).substr(33, 11), " Zero Data ");
  EXPECT_EQ(row(22).substr(0, 2), "Rg");
  EXPECT_EQ(row(24), std::string(80, '='));
}

TEST_F(ReportTest, RowsNotReachedShowTheRangeAndNoValues) {
  setSlowLightLoad(0.01f, 301);
  writeTable(kScreenDevice);
  writeTable(kPrinterDevice);
  // The ten blanks keep the search off the Rg line, where only four stand before 400.
  EXPECT_EQ(printedLine("          400"), "          400    -- velocity spent --");
  EXPECT_EQ(printedLine("         1000"), "         1000    -- velocity spent --");
  EXPECT_EQ(printedLine("Rg"),
            "Rg     0    100    200    300    400    500    600    700    800    900   1000 ");
  EXPECT_FALSE(table.pathShown);  // the default zero, 500 yards, was not reached
  EXPECT_EQ(
      printedLine("Tj"), "Tj" + [] {
        std::string entries;
        for (int i = 0; i < kTableRows; ++i) entries += "     --";
        return entries;
      }());
}

}  // namespace
}  // namespace zanto::test
