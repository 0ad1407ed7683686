/*
 * Picks which rows of the final screen to keep and turns them into terminal output. Trailing blank
 * rows are counted off first, then each remaining row is written cell by cell, with switches sent
 * only where the attribute or the character set changes. Both states start afresh on every row, so
 * rows don't depend on each other.
 */
#include "terminal/last_screen.h"

#include <algorithm>

namespace zanto {
namespace {

const Cell& cellAt(const ScreenCells& cells, int row, int col) {
  return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + col - 1)];
}

}  // namespace

KeptScreen keptScreen(const ScreenCells& cells, int cursorRow, bool tooSmall, int terminalRows,
                      int terminalColumns, bool insideTmux) {
  if (tooSmall) return {true, tooSmallLines(terminalRows, terminalColumns, insideTmux), {}};
  return {false, {}, shownRows(cells, cursorRow, terminalRows)};
}

int lastScreenRows(const ScreenCells& cells, int firstRow, int lastRow) {
  while (lastRow >= firstRow && usedColumns(cells, lastRow) == 0) --lastRow;
  return std::max(lastRow - firstRow + 1, 0);
}

std::string renderLastScreen(const ScreenCells& cells, int firstRow, int lastRow,
                             const LastScreenStyle& style) {
  // When all rows are blank this gives firstRow - 1, so the loop never runs and the result is
  // empty.
  lastRow = firstRow + lastScreenRows(cells, firstRow, lastRow) - 1;
  std::string out;
  for (int row = firstRow; row <= lastRow; ++row) {
    std::optional<Attribute> current;
    bool drawing = false;  // in the line-drawing set
    // Plain text may or may not leave the line-drawing set: it is left first.
    const auto leaveDrawing = [&] {
      if (drawing) out += style.lineDrawingOff;
      drawing = false;
    };
    for (int col = 1; col <= kScreenColumns; ++col) {
      const Cell& cell = cellAt(cells, row, col);
      if (cell.attr != current) {
        leaveDrawing();
        // attributeOn starts from plain text, so the previous attribute has to be cleared first; a
        // row's first cell has none to clear.
        if (current) out += style.plain;
        out += style.attributeOn(cell.attr);
        current = cell.attr;
      }
      const std::optional<char> drawn =
          style.lineDrawing ? style.lineDrawing(cell.ch) : std::nullopt;
      if (drawn) {
        if (!drawing) out += style.lineDrawingOn;
        drawing = true;
        out += *drawn;
      } else {
        leaveDrawing();
        out += style.glyph(cell.ch);
      }
    }
    leaveDrawing();
    out += style.plain;
    if (style.lineEndAfterFullRow) out += "\r\n";
  }
  return out;
}

}  // namespace zanto
