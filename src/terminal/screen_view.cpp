/*
 * Decides which part of the screen a terminal can show, words the message for one that is too
 * small, and keeps a copy of what was last presented. The row choice rests on usedColumns, which
 * finds the last cell in a row that would be visible. Rows and columns count from 1, while the
 * cells lie row after row in one array.
 */
#include "terminal/screen_view.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace zanto {
namespace {

// A space on a coloured background or with blink set still counts as used.
bool isBlank(const Cell& cell) {
  const bool blankGlyph = cell.ch == ' ' || cell.ch == 0x00 || cell.ch == 0xFF;
  return blankGlyph && cell.attr.bg == 0 && !cell.attr.blink;
}

std::vector<std::string> wrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  // A width of zero or less becomes 1, as a negative one would turn into a huge size. A word
  // longer than the width gets a line of its own, uncut.
  const auto room = static_cast<std::size_t>(std::max(width, 1));
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

ScreenCells cellsOf(const Screen& screen) {
  return screen.cells();
}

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
  // With 24 terminal rows and the cursor on row 25, the view starts at row 2 and shownRows gives 2
  // to 25. With the cursor on row 1 it gives 1 to 24, even if row 25 has text.
  return cursorRow == kScreenRows || (lastRowInUse && cursorRow != 1) ? 2 : 1;
}

ShownRows shownRows(const ScreenCells& cells, int cursorRow, int terminalRows) {
  const int first = firstShownRow(cells, cursorRow, terminalRows);
  return {first, std::min(kScreenRows, first + terminalRows - 1)};
}

std::vector<std::string> tooSmallLines(int terminalRows, int terminalColumns, bool insideTmux) {
  std::string message = "The screen is too small: it needs " + std::to_string(kScreenColumns) +
                        " x " + std::to_string(kFewestRows) + ", it is " +
                        std::to_string(terminalColumns) + " x " + std::to_string(terminalRows) +
                        ". ";
  if (insideTmux && terminalRows == kFewestRows - 1) {
    message +=
        "The tmux status line takes a row: \"tmux set status off\" gives it back, or make the "
        "window one row taller. ";
  }
  message += "Make the window larger to go on; Ctrl-C leaves the program.";
  return wrapWords(message, terminalColumns);
}

void PresentedScreen::present(const Screen& screen, CursorShape shape) {
  keep(screen);
  cursor = shape;
  presented = true;
}

// Leaves the cursor shape and the presented flag as they were; only present sets those.
void PresentedScreen::keep(const Screen& screen) {
  cells = cellsOf(screen);
  cursorRow = screen.row();
  cursorColumn = screen.column();
}

}  // namespace zanto
