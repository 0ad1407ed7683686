// Which part of the program's 80 x 25 screen a terminal shows, and what it
// shows instead when it is too small for that. Pure: the backend draws it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/terminal_backend.h"

namespace zanto {

using ScreenCells = std::array<Cell, kScreenRows * kScreenColumns>;
// The screen's cells, row by row: what the terminal keeps of each present.
ScreenCells cellsOf(const Screen& screen);

// What a backend keeps of the program's screen between presents: its cells
// and the cursor's place and shape.
struct PresentedScreen {
  ScreenCells cells{};
  int cursorRow = 1, cursorColumn = 1;
  CursorShape cursor = CursorShape::hidden;
  bool presented = false;  // the program has shown a screen

  // A screen presented, to be drawn with that cursor.
  void present(const Screen& screen, CursorShape shape);
  // The screen to leave on the user's own screen at the end, and the place it
  // leaves the cursor at; drawn no more.
  void keep(const Screen& screen);
};

// The screen is usable from 80 x 24 on: a terminal one row short shows 24 of
// its rows.
inline constexpr int kFewestRows = kScreenRows - 1;
bool screenFits(int terminalRows, int terminalColumns);

// The columns of the row (1-based) that carry something, 0 for none: a cell
// carries something when it has a glyph, a background or blinks.
int usedColumns(const ScreenCells& cells, int row);

// The first of the program's rows that a terminal of terminalRows rows shows
// on its top row. With 25 rows or more: row 1. With 24: row 2 while the
// cursor is on row 25, or while row 25 holds anything and the cursor is not on
// row 1; else row 1. The row of the cursor is always shown.
int firstShownRow(const ScreenCells& cells, int cursorRow, int terminalRows);

// The program's rows (1-based, first to last) that a terminal of terminalRows
// rows shows from its top row down.
struct ShownRows {
  int first = 1, last = kScreenRows;
};
ShownRows shownRows(const ScreenCells& cells, int cursorRow, int terminalRows);

// The message for a terminal too small for the screen, word-wrapped to its
// width. Inside tmux a pane one row short is most often a default window
// whose status line took the row: the message says so and how to get it back.
std::vector<std::string> tooSmallLines(int terminalRows, int terminalColumns,
                                       bool insideTmux = false);

}  // namespace zanto
