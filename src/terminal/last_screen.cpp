#include "last_screen.h"

#include <algorithm>
#include <optional>

namespace zanto {
namespace {

const Cell& cellAt(const ScreenCells& cells, int row, int col) {
  return cells[static_cast<std::size_t>((row - 1) * kScreenColumns + col - 1)];
}

}  // namespace

int lastScreenRows(const ScreenCells& cells, int firstRow, int lastRow) {
  while (lastRow >= firstRow && usedColumns(cells, lastRow) == 0) --lastRow;
  return std::max(lastRow - firstRow + 1, 0);
}

std::string renderLastScreen(const ScreenCells& cells, int firstRow, int lastRow,
                             const LastScreenStyle& style) {
  lastRow = firstRow + lastScreenRows(cells, firstRow, lastRow) - 1;
  std::string out;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int used = usedColumns(cells, row);
    std::optional<Attribute> current;
    for (int col = 1; col <= used; ++col) {
      const Cell& cell = cellAt(cells, row, col);
      if (cell.attr != current) {
        if (current) out += style.plain;
        out += style.attributeOn(cell.attr);
        current = cell.attr;
      }
      out += style.glyph(cell.ch);
    }
    if (current) out += style.plain;
    if (used < kScreenColumns || style.lineEndAfterFullRow) out += "\r\n";
  }
  return out;
}

}  // namespace zanto
