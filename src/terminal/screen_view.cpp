#include "screen_view.h"

#include <cstddef>

namespace zanto {
namespace {

bool isBlank(const Cell& cell) {
  const bool blankGlyph = cell.ch == ' ' || cell.ch == 0x00 || cell.ch == 0xFF;
  return blankGlyph && cell.attr.bg == 0 && !cell.attr.blink;
}

}  // namespace

bool screenFits(int terminalRows, int terminalColumns) {
  return terminalRows >= kFewestRows && terminalColumns >= kScreenColumns;
}

int usedColumns(const ScreenCells& cells, int row) {
  for (int col = kScreenColumns; col >= 1; --col) {
    if (!isBlank(cells[static_cast<std::size_t>((row - 1) * kScreenColumns + col - 1)])) return col;
  }
  return 0;
}

int firstShownRow(const ScreenCells& cells, int cursorRow, int terminalRows) {
  if (terminalRows >= kScreenRows) return 1;
  // Row 1 holds a rule or a heading wherever row 25 is in use: the title and
  // restart screens' notes, the menus and their messages, a Zero entry.
  const bool lastRowInUse = usedColumns(cells, kScreenRows) > 0;
  return cursorRow == kScreenRows || (lastRowInUse && cursorRow != 1) ? 2 : 1;
}

}  // namespace zanto
