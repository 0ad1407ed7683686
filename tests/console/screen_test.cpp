/*
 * Checks the screen model: 25 rows of 80 cells, a cursor, a colour and a scroll window, with rows
 * and columns counted from 1. Most tests start from markedScreen, act on it and then tell by the
 * row letters which rows moved, stayed or were blanked. Two rules run through them: a full row
 * leaves the cursor at column 81 until something settles the wrap, and row 25 takes text even when
 * it lies outside the window.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace zanto {
namespace {

// Every row r holds its own letter, so moved and kept rows can be told apart.
Screen markedScreen(int top = 1, int bottom = 24) {
  Screen screen;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c)
      screen.cell(r, c).ch = static_cast<std::uint8_t>('A' + r - 1);
  // This also puts the cursor at column 1 of the top row, where tests that do not call locate
  // begin to write. The letters stay.
  screen.setScrollWindow(top, bottom);
  return screen;
}

// The text markedScreen gave to this row: 80 times 'A' for row 1, 'Y' for row 25. After a scroll
// by one, row r is expected to equal filled(r + 1).
std::string filled(int row) {
  return std::string(kScreenColumns, static_cast<char>('A' + row - 1));
}
std::string blanks() {
  return std::string(kScreenColumns, ' ');
}

// A column of 81 is valid here: column 80 is filled and the wrap is still pending.
struct CursorAt {
  int row;
  int column;
};

void expectCursor(const Screen& screen, CursorAt at) {
  EXPECT_EQ(screen.row(), at.row);
  EXPECT_EQ(screen.column(), at.column);
}

TEST(ScreenTest, StartsBlankInGreyOnBlackWithTheWindowAtRows1To24) {
  const Screen screen;
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', Attribute{7, 0, false}}));
  EXPECT_EQ(screen.windowTop(), 1);
  EXPECT_EQ(screen.windowBottom(), 24);
  expectCursor(screen, {1, 1});
}

TEST(ScreenTest, EightyCharactersAndALineEndLeaveNoEmptyRow) {
  Screen screen = markedScreen();
  screen.locate(10, 1);
  screen.writeLine(std::string(80, 'x'));
  // The line end uses up the pending wrap, so the cursor is in row 11 and not in row 12.
  expectCursor(screen, {11, 1});
  EXPECT_EQ(screen.rowText(11), filled(11));
}

TEST(ScreenTest, FullBottomRowDoesNotScrollAndRow25FillsWithoutScrolling) {
  Screen screen = markedScreen();
  screen.locate(24, 1);
  screen.writeText(std::string(80, 'x'));
  expectCursor(screen, {24, 81});
  // The window scrolls when the next character comes, not when the bottom row gets full; until
  // then row 1 must keep its letter.
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.rowText(1), filled(1));
  screen.locate(25, 12);
  screen.writeText(std::string(56, 'y'));
  EXPECT_EQ(screen.rowText(25), std::string(11, 'Y') + std::string(56, 'y') + std::string(13, 'Y'));
  EXPECT_EQ(screen.rowText(1), filled(1));
  expectCursor(screen, {25, 68});
}

TEST(ScreenTest, FitCheckMovesATextThatDoesNotFitToTheNextRow) {
  struct Case {
    int column;
    int length;
    bool fit;
    CursorAt start;  // where the first character lands
    CursorAt end;
  };
  // A text fits when column + length - 1 is at most 80: 71 and 10 give exactly 80, 75 and 10 give
  // 84.
  const Case cases[] = {
      {75, 10, true, {6, 1}, {6, 11}},   // does not fit: next row
      {71, 10, true, {5, 71}, {5, 81}},  // fits exactly: wrap pending
      {76, 10, false, {5, 76}, {6, 6}},  // picture text: wraps character by character
      {1, 85, true, {5, 1}, {6, 6}},     // longer than a row at column 1: runs on
      {5, 85, true, {6, 1}, {7, 6}},     // longer than a row elsewhere: starts at column 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column << " length " << c.length);
    Screen screen = markedScreen();
    screen.locate(5, c.column);
    screen.writeText(std::string(static_cast<std::size_t>(c.length), 'x'), c.fit);
    EXPECT_EQ(screen.cell(c.start.row, c.start.column).ch, 'x');
    // The cell just before the expected start must be untouched, otherwise the text began earlier.
    // Before column 1 that is column 80 of the row above.
    const CursorAt before = c.start.column == 1 ? CursorAt{c.start.row - 1, 80}
                                                : CursorAt{c.start.row, c.start.column - 1};
    EXPECT_NE(screen.cell(before.row, before.column).ch, 'x');
    expectCursor(screen, c.end);
  }
}

TEST(ScreenTest, LineEndOnTheWindowBottomScrollsOnlyTheWindow) {
  Screen screen = markedScreen(8, 23);
  // The row that scrolls in takes the current colour, so a colour other than the starting one is
  // set to make it visible.
  screen.setColor(0, 7);
  screen.locate(23, 5);
  screen.writeLine("");
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(screen.rowText(r), filled(r)) << r;
  for (int r = 8; r <= 22; ++r) EXPECT_EQ(screen.rowText(r), filled(r + 1)) << r;
  EXPECT_EQ(screen.rowText(23), blanks());
  EXPECT_EQ(screen.cell(23, 1).attr, (Attribute{0, 7, false}));
  EXPECT_EQ(screen.rowText(24), filled(24));
  EXPECT_EQ(screen.rowText(25), filled(25));
  expectCursor(screen, {23, 1});
}

TEST(ScreenTest, LineEndOnRow25OutsideTheWindowScrollsTheWindowBottom) {
  Screen screen = markedScreen(8, 23);
  screen.locate(25, 3);
  screen.writeLine("z");
  // Row 25 has no row below it, so the line end scrolls the window and takes the cursor to its
  // bottom row, 23. The "z" stays where it was written.
  expectCursor(screen, {23, 1});
  EXPECT_EQ(screen.rowText(22), filled(23));
  EXPECT_EQ(screen.rowText(23), blanks());
  EXPECT_EQ(screen.rowText(25)[2], 'z');
  EXPECT_EQ(screen.rowText(24), filled(24));
}

TEST(ScreenTest, WholeScreenWindowScrollsRow25) {
  Screen screen = markedScreen();
  // The window now reaches down to row 25, which therefore scrolls along with the others.
  screen.resetScrollWindow();
  expectCursor(screen, {1, 1});
  screen.locate(25, 1);
  screen.writeLine("");
  EXPECT_EQ(screen.rowText(1), filled(2));
  EXPECT_EQ(screen.rowText(24), filled(25));
  EXPECT_EQ(screen.rowText(25), blanks());
}

TEST(ScreenTest, OneRowWindowScrollsBySelf) {
  Screen screen = markedScreen(5, 5);
  // The cursor is already in row 5, the only row of the window. The line end scrolls "ab" out and
  // leaves the row blank.
  screen.writeLine("ab");
  EXPECT_EQ(screen.rowText(5), blanks());
  EXPECT_EQ(screen.rowText(4), filled(4));
  EXPECT_EQ(screen.rowText(6), filled(6));
}

TEST(ScreenTest, CursorRowWhileAWrapIsPendingIsTheRowTheNextCharacterTakes) {
  struct Case {
    int row;
    int expected;
  };
  // Row 10 wraps to 11. Row 23 is the window bottom, so the window scrolls and the row stays 23;
  // from row 25 the text goes on at the window bottom too.
  for (const Case c : {Case{10, 11}, Case{23, 23}, Case{25, 23}}) {
    Screen screen = markedScreen(8, 23);
    screen.locate(c.row, 1);
    screen.writeText(std::string(80, 'x'));
    EXPECT_EQ(screen.cursorRow(), c.expected) << c.row;
    screen.writeText("y");
    EXPECT_EQ(screen.row(), c.expected) << c.row;
  }
}

TEST(ScreenTest, PendingWrapThenEmptyTextOrLocateLeavesNoEmptyRow) {
  Screen screen = markedScreen();
  screen.locate(3, 1);
  screen.writeText(std::string(80, 'x'));
  // Empty text has no character to place, so the wrap stays pending.
  screen.writeText("");
  expectCursor(screen, {3, 81});
  // locate drops the pending wrap: the next character goes to column 80 of row 3 and not to row 4.
  screen.locate(3, 80);
  expectCursor(screen, {3, 80});
  screen.writeText("ab", false);
  EXPECT_EQ(screen.cell(3, 80).ch, 'a');
  EXPECT_EQ(screen.cell(4, 1).ch, 'b');
  expectCursor(screen, {4, 2});
}

TEST(ScreenTest, ClearScreenBlanksTheWindowAndRow25Only) {
  Screen screen = markedScreen(8, 23);
  screen.setColor(15, 0);
  screen.clearScreen();
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(screen.rowText(r), filled(r)) << r;
  for (int r = 8; r <= 23; ++r) EXPECT_EQ(screen.rowText(r), blanks()) << r;
  // Row 24 lies between the window and row 25 and belongs to neither, so it keeps its letters.
  EXPECT_EQ(screen.rowText(24), filled(24));
  EXPECT_EQ(screen.rowText(25), blanks());
  EXPECT_EQ(screen.cell(25, 40).attr, (Attribute{15, 0, false}));
  expectCursor(screen, {8, 1});
}

TEST(ScreenTest, SetColorTakesForegroundMod16BackgroundMod8AndBlinkFrom16) {
  Screen screen;
  // 31 is 15 with 16 added for blinking, and background 15 modulo 8 is 7.
  screen.setColor(31, 15);
  EXPECT_EQ(screen.color(), (Attribute{15, 7, true}));
  screen.setColor(0, 7);
  screen.writeText("a");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'a', Attribute{0, 7, false}}));
}

TEST(ScreenTest, SetScrollWindowMovesTheCursorAndKeepsCells) {
  Screen screen = markedScreen();
  screen.setScrollWindow(8, 23);
  expectCursor(screen, {8, 1});
  EXPECT_EQ(screen.rowText(8), filled(8));
}

TEST(ScreenTest, CallsOutsideTheLimitsAreIllegal) {
  struct Case {
    // Also the exact text expected from the exception's what().
    const char* where;
    void (*call)(Screen&);
  };
  const Case cases[] = {
      {"LOCATE 24,1", [](Screen& s) { s.locate(24, 1); }},
      {"LOCATE 7,1", [](Screen& s) { s.locate(7, 1); }},
      {"LOCATE 8,0", [](Screen& s) { s.locate(8, 0); }},
      {"LOCATE 25,81", [](Screen& s) { s.locate(25, 81); }},
      {"COLOR 32,0", [](Screen& s) { s.setColor(32, 0); }},
      {"COLOR 7,16", [](Screen& s) { s.setColor(7, 16); }},
      {"COLOR -1,0", [](Screen& s) { s.setColor(-1, 0); }},
      {"WINDOW 0,24", [](Screen& s) { s.setScrollWindow(0, 24); }},
      {"WINDOW 1,26", [](Screen& s) { s.setScrollWindow(1, 26); }},
      {"WINDOW 9,8", [](Screen& s) { s.setScrollWindow(9, 8); }},
  };
  for (const Case& c : cases) {
    Screen screen;
    // With this window rows 7 and 24 are just outside the limits, while row 25 remains allowed.
    screen.setScrollWindow(8, 23);
    try {
      c.call(screen);
      // Reached only when the call did not throw; the loop still goes on to the next case.
      ADD_FAILURE() << c.where << " was accepted";
    } catch (const IllegalFunctionCall& failure) {
      EXPECT_STREQ(failure.what(), c.where);
    }
  }
  Screen screen;
  screen.setScrollWindow(8, 23);
  EXPECT_NO_THROW(screen.locate(25, 1));
  EXPECT_NO_THROW(screen.locate(23, 80));
}

}  // namespace
}  // namespace zanto
