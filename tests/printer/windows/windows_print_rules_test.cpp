/*
 * Checks the rules that turn what the Windows spooler and GDI report into decisions, with plain
 * values and no printer: whether a printer can print, how a job stands, whether a driver takes
 * text, where the text goes on a page and what lines it holds. Most tests run a table of cases
 * through one function, with SCOPED_TRACE naming the case that failed.
 */
#include "printer/windows/windows_print_rules.h"

#include <string>

#include <gtest/gtest.h>

namespace zanto {
namespace {

using namespace winspool;

TEST(WindowsPrinterStatus, StandStillConditionsAndWorkingOfflineStopPrinting) {
  struct Case {
    std::uint32_t status, attributes;
    bool prints;
  };
  // Conditions that must not stop a print. kTonerLow also appears together with kDoorOpen below,
  // to show that a warning does not hide a real stop.
  constexpr std::uint32_t kBusy = 0x200, kWarmingUp = 0x10000, kTonerLow = 0x20000;
  const Case cases[] = {
      {0, 0, true},
      {kBusy | kWarmingUp | kTonerLow, 0, true},  // warnings
      {0, 0x40 /* a shared printer */, true},
      {kPaused, 0, false},
      {kError, 0, false},
      {kPendingDeletion, 0, false},
      {kPaperJam, 0, false},
      {kPaperOut, 0, false},
      {kPaperProblem, 0, false},
      {kOffline, 0, false},
      {kNotAvailable, 0, false},
      {kNoToner, 0, false},
      {kUserIntervention, 0, false},
      {kDoorOpen, 0, false},
      {kServerUnknown, 0, false},
      {kTonerLow | kDoorOpen, 0, false},
      {0, kWorkOffline, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.status << " " << c.attributes);
    EXPECT_EQ(windowsPrinterLetsPrint(c.status, c.attributes), c.prints);
  }
}

// The status is a set of bits, and a failure bit outweighs the others: printing with an error has
// failed, and so has printed while deleting. No status at all means done, while a status of 0 is a
// job still in the queue and waiting.
TEST(WindowsJobStatus, FailuresWaitingAndDone) {
  struct Case {
    std::optional<std::uint32_t> status;
    JobProgress progress;
  };
  const Case cases[] = {
      {std::nullopt, JobProgress::done},  // left the queue
      {kJobPrinted, JobProgress::done},
      {kJobComplete, JobProgress::done},
      {0, JobProgress::waiting},
      {kJobSpooling, JobProgress::waiting},
      {kJobPrinting, JobProgress::waiting},
      {kJobPaused, JobProgress::waiting},  // the user's to resume
      {kJobError, JobProgress::failed},
      {kJobOffline, JobProgress::failed},
      {kJobPaperOut, JobProgress::failed},
      {kJobDeleting, JobProgress::failed},
      {kJobDeleted, JobProgress::failed},
      {kJobBlocked, JobProgress::failed},
      {kJobUserIntervention, JobProgress::failed},
      {kJobPrinting | kJobError, JobProgress::failed},
      {kJobPrinted | kJobDeleting, JobProgress::failed},
  };
  for (const Case& c : cases) {
    // The value for a missing status serves the failure message only; the call below gets the
    // empty optional itself.
    SCOPED_TRACE(testing::Message() << std::hex << c.status.value_or(0xFFFFFFFF));
    EXPECT_EQ(windowsJobProgress(c.status), c.progress);
  }
}

// Either the driver's name or its description can mark a text driver. The name is matched whatever
// its case; the description counts only as a PPD file, so the words "Text Only" without the PPD
// header do not make one.
TEST(WindowsDriverKinds, TextDriversAndTheStandInForAQueueWithoutOne) {
  const std::string textOnly =
      "*PPD-Adobe: \"4.3\"\n*ModelName: \"Generic Text-Only Printer\"\n"
      "*cupsFilter: \"text/plain 0 texttotext\"\n";
  const std::string standIn =
      "*PPD-Adobe: \"4.3\"\r\n*Product:\t\"(WINE v20021009)\"\r\n"
      "*ModelName:     \"Generic postscript printer\"\r\n";
  const std::string pdf = "*PPD-Adobe: \"4.3\"\n*ModelName:     \"Generic PDF Printer\"\n";
  const std::string laser =
      "*PPD-Adobe: \"4.3\"\n*Product: \"(LaserJet 4)\"\n*ModelName: \"HP LaserJet 4\"\n";
  struct Case {
    const char* driver;
    // A reference, so the named texts are not copied. The cases written with a literal bind to a
    // temporary string, which brace initialisation keeps alive as long as the array.
    const std::string& description;
    bool text;
  };
  const std::string none;
  const Case cases[] = {
      {"Generic / Text Only", none, true},
      {"generic / text only", none, true},
      {"Microsoft Print To PDF", none, false},
      {"HP Universal Printing PCL 6", "MZ\x90", false},
      {"text", textOnly, true},
      {"table", standIn, true},
      {"pdf", pdf, false},
      {"office", laser, false},
      {"office", "*ModelName: \"Text Only\"\n", false},  // no description file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + c.description.substr(0, 60));
    EXPECT_EQ(windowsDriverTakesText(c.driver, c.description), c.text);
  }
}

// The pages GDI reports for the usual sheets at 300 and 600 dpi, and a
// driver that claims no unprintable edge at all.
TEST(WindowsTextLayout, EightyColumnsAndTheLinesFitInsideAQuarterInch) {
  struct Case {
    const char* sheet;
    DevicePage page;
    int lines;
  };
  const Case cases[] = {
      {"A4 300 dpi", {2329, 3208, 300, 300, 75, 150, 2479, 3508}, 40},
      {"Letter 300 dpi", {2400, 3150, 300, 300, 75, 75, 2550, 3300}, 40},
      {"Legal 600 dpi", {4800, 8200, 600, 600, 100, 100, 5100, 8400}, 40},
      {"A5 300 dpi", {1648, 2330, 300, 300, 50, 50, 1748, 2480}, 40},
      {"A5 landscape", {2330, 1648, 300, 300, 50, 50, 2480, 1748}, 40},
      {"edge to edge", {2550, 3300, 300, 300, 0, 0, 2550, 3300}, 40},
      {"a long table", {2400, 3150, 300, 300, 75, 75, 2550, 3300}, 90},
      {"no sheet size", {2400, 3150, 300, 300, 0, 0, 0, 0}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    const DevicePage& p = c.page;
    const TextLayout layout = windowsTextLayout(p, c.lines);
    ASSERT_GT(layout.cellWidth, 0);
    // A driver may report a sheet size of 0, as the last case does; the printable area then stands
    // for the sheet, here 2400 by 3150 pixels.
    const int sheetWidth = std::max(p.sheetWidth, p.printableWidth);
    const int sheetHeight = std::max(p.sheetHeight, p.printableHeight);
    // From the sheet's edges, in pixels.
    const int left = p.offsetX + layout.left;
    const int right = sheetWidth - left - 80 * layout.cellWidth;
    const int top = p.offsetY + layout.top;
    const int bottom = sheetHeight - top - c.lines * layout.lineHeight;
    const int quarterX = p.dpiX / 4, quarterY = p.dpiY / 4;
    // The larger of a quarter inch and the driver's own unprintable edge wins on each side. At 600
    // dpi a quarter inch is 150 pixels, so the Legal sheet with its offset of 100 needs a
    // layout.left of at least 50. On A4 the top offset of 150 exceeds the quarter inch of 75, and
    // layout.top may be 0.
    EXPECT_GE(left, std::max(quarterX, p.offsetX));
    EXPECT_GE(top, std::max(quarterY, p.offsetY));
    EXPECT_GE(right, std::max(quarterX, sheetWidth - p.offsetX - p.printableWidth));
    EXPECT_GE(bottom, std::max(quarterY, sheetHeight - p.offsetY - p.printableHeight));
    EXPECT_GE(layout.linesPerPage, c.lines);
    // At 300 dpi the cell is at most 30 pixels wide. Letter just reaches that, with 2550 - 2 * 75
    // = 2400 pixels for 80 columns; A4 has 2329 and so at most 29.
    EXPECT_LE(layout.cellWidth, p.dpiX / 10);  // never larger than 10 to the inch
    EXPECT_LE(layout.glyphHeight, layout.lineHeight);
    // The glyph is at least a third taller than its cell is wide, which ties the width to the line
    // count. The 90 lines on Letter have 3300 - 2 * 75 = 3150 pixels, 35 a line, so the cell can
    // be at most 26 wide although the sheet would allow 30.
    EXPECT_GE(layout.glyphHeight * 3, layout.cellWidth * 4);  // a readable glyph, not squeezed
  }
}

// A cellWidth of 0 is how the function says there is no layout. In the first case the two
// quarter-inch margins alone take 150 of the sheet's 100 pixels.
TEST(WindowsTextLayout, NoRoomOrNoResolutionIsNoLayout) {
  EXPECT_EQ(windowsTextLayout({100, 100, 300, 300, 0, 0, 100, 100}, 40).cellWidth, 0);
  EXPECT_EQ(windowsTextLayout({2400, 3150, 0, 0, 75, 75, 2550, 3300}, 40).cellWidth, 0);
}

TEST(WindowsPageLines, GlyphsLineEndsAndNoPageAccounting) {
  const std::vector<std::u16string> lines =
      windowsPageLines("  \r\n\r\n 59\xF8 F \xC9\xCD\xBB\x01\r\n\fnext\r\n\r\n   \r\n\f\r\n");
  // Blank lines at the start stay, since they place the text on the page, while those at the end
  // go. The control byte 0x01 and the form feeds leave no glyph, and the form feed before "next"
  // starts no new line.
  const std::vector<std::u16string> expected = {u"  ", u"", u" 59\u00B0 F \u2554\u2550\u2557",
                                                u"next"};
  EXPECT_EQ(lines, expected);
  // With nothing but line ends and a form feed, no line is left at all.
  EXPECT_TRUE(windowsPageLines("\r\n\f\r\n").empty());
}

}  // namespace
}  // namespace zanto
