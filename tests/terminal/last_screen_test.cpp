#include "last_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace zanto {
namespace {

// Attributes as <fg/bg>, blinking as <fg/bg*>, plain as |, glyphs as ASCII.
LastScreenStyle markedStyle(bool lineEndAfterFullRow = true) {
  return {[](const Attribute& a) {
            return "<" + std::to_string(a.fg) + "/" + std::to_string(a.bg) + (a.blink ? "*" : "") +
                   ">";
          },
          "|",
          [](std::uint8_t ch) {
            return ch == 0xF1 ? std::string("(+-)") : std::string(1, static_cast<char>(ch));
          },
          lineEndAfterFullRow};
}

TEST(LastScreenTest, RowsInTheirColoursUpToTheLastText) {
  Screen screen;
  screen.writeText("Range ");
  screen.setColor(15, 0);
  screen.writeText("500");
  screen.locate(3, 3);
  screen.setColor(0, 7);
  screen.writeText(" oops! ");
  screen.setColor(7, 0);
  screen.locate(4, 1);
  screen.writeText("feet \xF1 sea level    ");  // blanks on black at the end are left out
  const ScreenCells cells = cellsOf(screen);
  EXPECT_EQ(renderLastScreen(cells, 1, 25, markedStyle()),
            "<7/0>Range |<15/0>500|\r\n"
            "\r\n"
            "<7/0>  |<0/7> oops! |\r\n"
            "<7/0>feet (+-) sea level|\r\n");
  EXPECT_EQ(lastScreenRows(cells, 1, 25), 4);
  // From row 2 on, as a 24-row terminal shows the screen with its menu on row 25.
  EXPECT_EQ(renderLastScreen(cells, 2, 3, markedStyle()), "\r\n<7/0>  |<0/7> oops! |\r\n");
  EXPECT_EQ(lastScreenRows(cells, 2, 3), 2);
}

TEST(LastScreenTest, BlankScreenWritesNothing) {
  const ScreenCells cells = cellsOf(Screen());
  EXPECT_EQ(renderLastScreen(cells, 1, 25, markedStyle()), "");
  EXPECT_EQ(lastScreenRows(cells, 1, 25), 0);
}

TEST(LastScreenTest, FullRowEndsTheLineOnlyWhereTheTerminalWaitsAtColumn80) {
  Screen screen;
  screen.writeText(std::string(80, '='));
  screen.locate(2, 1);
  screen.writeText("Next:");
  const ScreenCells cells = cellsOf(screen);
  const std::string rule = "<7/0>" + std::string(80, '=') + "|";
  EXPECT_EQ(renderLastScreen(cells, 1, 25, markedStyle(true)), rule + "\r\n<7/0>Next:|\r\n");
  EXPECT_EQ(renderLastScreen(cells, 1, 25, markedStyle(false)), rule + "<7/0>Next:|\r\n");
}

TEST(LastScreenTest, BlinkingBlankCellsAreText) {
  Screen screen;
  screen.setColor(16 + 7, 0);
  screen.writeText("  ");
  EXPECT_EQ(renderLastScreen(cellsOf(screen), 1, 25, markedStyle()), "<7/0*>  |\r\n");
}

}  // namespace
}  // namespace zanto
