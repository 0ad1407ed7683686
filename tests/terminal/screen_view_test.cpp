/*
 * Checks how the 25-row screen is fitted to a terminal: which sizes are large enough, which row
 * comes first when only 24 fit, how far a row's visible cells reach, and what the user is told
 * when the terminal is too small. Each picture is written on a Screen and turned into ScreenCells
 * by cellsOf, so no real terminal is needed. The choice of the first row is tested by a table of
 * cases and then by a sweep over every cursor row.
 */
#include "terminal/screen_view.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zanto {
namespace {

// A screen whose row 25 holds the text in the colours, or nothing.
ScreenCells withLastRow(std::string_view text, int fg = 7, int bg = 0) {
  Screen screen;
  // Row 1 holds text in every case, so an expected first row of 2 shows that text there does not
  // by itself keep row 1 in view.
  screen.writeText("Row one");
  if (!text.empty()) {
    screen.locate(kScreenRows, 1);
    screen.setColor(fg, bg);
    screen.writeText(text);
  }
  return cellsOf(screen);
}

TEST(ScreenViewTest, UsableFrom80By24) {
  EXPECT_TRUE(screenFits(25, 80));
  EXPECT_TRUE(screenFits(24, 80));
  EXPECT_TRUE(screenFits(60, 200));
  EXPECT_FALSE(screenFits(23, 80));
  EXPECT_FALSE(screenFits(24, 79));
  EXPECT_FALSE(screenFits(20, 70));
}

struct ShownCase {
  const char* name;
  std::string lastRow;  // the text on row 25
  int bg;               // its background
  int cursorRow;
  int terminalRows;
  int firstShown;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShownCase.
void PrintTo(const ShownCase& c, std::ostream* os) {
  *os << c.name;
}

class FirstShownRowTest : public testing::TestWithParam<ShownCase> {};

TEST_P(FirstShownRowTest, Row) {
  const auto& c = GetParam();
  EXPECT_EQ(firstShownRow(withLastRow(c.lastRow, 7, c.bg), c.cursorRow, c.terminalRows),
            c.firstShown);
}

// With 24 rows, a first row of 1 shows rows 1 to 24 and a first row of 2 shows rows 2 to 25.
// Something visible on row 25, or the cursor there, asks for 2, but a cursor on row 1 outranks the
// text.
const ShownCase kShownCases[] = {
    {"WholeScreenAt25Rows", "Next: [C]hange [P]rint [Q]uit", 0, 25, 25, 1},
    {"WholeScreenOnATallTerminal", "Next:", 0, 25, 40, 1},
    {"MenuOnRow25", "Next: [C]hange [P]rint [Q]uit", 0, 25, 24, 2},
    {"CursorOnRow25OfABlankRow", "", 0, 25, 24, 2},
    {"MenuOnRow24", "", 0, 24, 24, 1},
    {"EntryAboveTheTitleScreensNote", "Contact author", 0, 8, 24, 2},
    {"LongZeroEntryWrappedToRow24", "Zero range? 1234", 0, 24, 24, 2},
    {"CursorOnRow1KeepsRow1", "Contact author", 0, 1, 24, 1},
    {"MessageBlanksOnLightGreyCount", "    ", 7, 12, 24, 2},
    {"BlanksOnBlackDoNotCount", "    ", 0, 12, 24, 1},
};
// The case names become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, FirstShownRowTest, testing::ValuesIn(kShownCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ScreenViewTest, The24RowsAlwaysHoldTheCursor) {
  for (const std::string lastRow : {"", "Next:"}) {
    const ScreenCells cells = withLastRow(lastRow);
    for (int cursorRow = 1; cursorRow <= kScreenRows; ++cursorRow) {
      const int first = firstShownRow(cells, cursorRow, kFewestRows);
      EXPECT_TRUE(first == 1 || first == 2);
      EXPECT_GE(cursorRow, first) << "row 25 '" << lastRow << "'";
      // The last row shown: from row 2 it is 2 + 24 - 1 = 25.
      EXPECT_LE(cursorRow, first + kFewestRows - 1) << "row 25 '" << lastRow << "'";
    }
  }
}

TEST(ScreenViewTest, UsedColumnsEndAtTheLastCellThatShows) {
  Screen screen;
  screen.locate(3, 5);
  screen.writeText("ab ");
  screen.setColor(0, 7);
  screen.locate(4, 10);
  screen.writeText("  ");
  const ScreenCells cells = cellsOf(screen);
  EXPECT_EQ(usedColumns(cells, 1), 0);
  // The a is in column 5 and the b in column 6; the blank on black in column 7 does not count.
  EXPECT_EQ(usedColumns(cells, 3), 6);
  // Blanks on grey do show, here in columns 10 and 11.
  EXPECT_EQ(usedColumns(cells, 4), 11);
}

// The message's lines joined again, each checked against the width.
std::string joinedTooSmall(int rows, int width, bool insideTmux) {
  std::string joined;
  for (const std::string& line : tooSmallLines(rows, width, insideTmux)) {
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_LE(line.size(), static_cast<std::size_t>(width)) << line;
    joined += (joined.empty() ? "" : " ") + line;
  }
  return joined;
}

TEST(ScreenViewTest, TooSmallMessageNamesBothSizesAndTheWayOutWrappedToTheWidth) {
  for (const int width : {79, 70, 20}) {
    EXPECT_EQ(joinedTooSmall(20, width, false),
              "The screen is too small: it needs 80 x 24, it is " + std::to_string(width) +
                  " x 20. Make the window larger to go on; Ctrl-C leaves the program.");
  }
}

TEST(ScreenViewTest, OneRowShortInsideTmuxNamesItsStatusLine) {
  const std::string tmuxHint =
      "The tmux status line takes a row: \"tmux set status off\" gives it back, or make the "
      "window one row taller. ";
  EXPECT_EQ(joinedTooSmall(23, 80, true),
            "The screen is too small: it needs 80 x 24, it is 80 x 23. " + tmuxHint +
                "Make the window larger to go on; Ctrl-C leaves the program.");
  // Outside tmux, or more than one row short, the status line is not the reason.
  EXPECT_EQ(joinedTooSmall(23, 80, false).find("tmux"), std::string::npos);
  EXPECT_EQ(joinedTooSmall(22, 80, true).find("tmux"), std::string::npos);
}

}  // namespace
}  // namespace zanto
