#include "terminal/last_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace zanto {
namespace {

// Attributes as <fg/bg>, blinking as <fg/bg*>, plain as |, glyphs as ASCII,
// the line-drawing set as [ ] around the VT100 keys of ± (g) and ─ (q).
LastScreenStyle markedStyle(bool lineEndAfterFullRow = true) {
  LastScreenStyle style;
  style.attributeOn = [](const Attribute& a) {
    return "<" + std::to_string(a.fg) + "/" + std::to_string(a.bg) + (a.blink ? "*" : "") + ">";
  };
  style.plain = "|";
  style.glyph = [](std::uint8_t ch) { return std::string(1, static_cast<char>(ch)); };
  style.lineDrawing = [](std::uint8_t ch) -> std::optional<char> {
    if (ch == 0xF1) return 'g';
    if (ch == 0xC4) return 'q';
    return std::nullopt;
  };
  style.lineDrawingOn = "[";
  style.lineDrawingOff = "]";
  style.lineEndAfterFullRow = lineEndAfterFullRow;
  return style;
}

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(LastScreenTest, RowsAcrossTheFullWidthInTheirColoursUpToTheLastText) {
  Screen screen;
  screen.writeText("Range ");
  screen.setColor(15, 0);
  screen.writeText("500");
  screen.locate(3, 3);
  screen.setColor(0, 7);
  screen.writeText(" oops! ");
  screen.setColor(7, 0);
  screen.locate(4, 1);
  screen.writeText("feet \xF1 sea level");
  const ScreenCells cells = cellsOf(screen);
  const std::string blankRow = "<7/0>" + blanks(80) + "|\r\n";
  const std::string oopsRow = "<7/0>  |<0/7> oops! |<7/0>" + blanks(71) + "|\r\n";
  // The blanks on black after the text are drawn too: on a light terminal
  // they are what keeps the row black to column 80.
  EXPECT_EQ(renderLastScreen(cells, 1, 25, markedStyle()),
            "<7/0>Range |<15/0>500|<7/0>" + blanks(71) + "|\r\n" + blankRow + oopsRow +
                "<7/0>feet [g] sea level" + blanks(64) + "|\r\n");
  EXPECT_EQ(lastScreenRows(cells, 1, 25), 4);
  // From row 2 on, as a 24-row terminal shows the screen with its menu on row 25.
  EXPECT_EQ(renderLastScreen(cells, 2, 3, markedStyle()), blankRow + oopsRow);
  EXPECT_EQ(lastScreenRows(cells, 2, 3), 2);
}

TEST(LastScreenTest, BlankScreenWritesNothing) {
  const ScreenCells cells = cellsOf(Screen());
  EXPECT_EQ(renderLastScreen(cells, 1, 25, markedStyle()), "");
  EXPECT_EQ(lastScreenRows(cells, 1, 25), 0);
}

TEST(LastScreenTest, RowsEndTheLineOnlyWhereTheTerminalWaitsAtColumn80) {
  Screen screen;
  screen.writeText("=");
  screen.locate(2, 1);
  screen.writeText("Next:");
  const ScreenCells cells = cellsOf(screen);
  const std::string first = "<7/0>=" + blanks(79) + "|", second = "<7/0>Next:" + blanks(75) + "|";
  EXPECT_EQ(renderLastScreen(cells, 1, 25, markedStyle(true)), first + "\r\n" + second + "\r\n");
  EXPECT_EQ(renderLastScreen(cells, 1, 25, markedStyle(false)), first + second);
}

TEST(LastScreenTest, LineDrawingRunsShareOneSwitchAndEndBeforeAColourChanges) {
  Screen screen;
  screen.writeText("\xC4\xC4\xF1");
  screen.setColor(15, 0);
  screen.writeText("\xC4");
  screen.setColor(7, 0);
  screen.writeText("x\xC4");
  EXPECT_EQ(renderLastScreen(cellsOf(screen), 1, 25, markedStyle()),
            "<7/0>[qqg]|<15/0>[q]|<7/0>x[q]" + blanks(74) + "|\r\n");
}

TEST(LastScreenTest, BlinkingBlankCellsAreText) {
  Screen screen;
  screen.setColor(16 + 7, 0);
  screen.writeText("  ");
  EXPECT_EQ(renderLastScreen(cellsOf(screen), 1, 25, markedStyle()),
            "<7/0*>  |<7/0>" + blanks(78) + "|\r\n");
}

}  // namespace
}  // namespace zanto
