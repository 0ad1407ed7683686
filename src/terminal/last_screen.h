// The program's last screen as text for the user's own screen: written once
// the program has left its screen, so that the table (or "*Break*", or the
// blank screen Quit leaves) stays in the terminal with the shell prompt below.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terminal/screen_view.h"

namespace zanto {

// What the user's screen keeps of the program's: the message of a screen too
// small to be seen, or else the rows the terminal showed.
struct KeptScreen {
  bool tooSmall = false;
  std::vector<std::string> tooSmallLines;
  ShownRows rows{};
};
KeptScreen keptScreen(const ScreenCells& cells, int cursorRow, bool tooSmall, int terminalRows,
                      int terminalColumns, bool insideTmux);

// How the terminal is told colours and glyphs.
struct LastScreenStyle {
  std::function<std::string(const Attribute&)> attributeOn;  // from plain text to the attribute
  std::string plain;                                         // back to plain text
  std::function<std::string(std::uint8_t)> glyph;            // a code page 437 byte
  // The character of the terminal's line-drawing set that draws the byte, if
  // the byte is drawn from it, and the switches into that set and out of it.
  std::function<std::optional<char>(std::uint8_t)> lineDrawing;
  std::string lineDrawingOn, lineDrawingOff;
  // False where the terminal moves to the next row by itself after column 80.
  bool lineEndAfterFullRow = true;
};

// Rows first to last (1-based) of the cells, each across all 80 columns in
// its colours (so that blanks on black stay black on a light terminal), ending
// plain with a line end. The blank rows at the end are left out: the prompt
// follows the last text.
std::string renderLastScreen(const ScreenCells& cells, int firstRow, int lastRow,
                             const LastScreenStyle& style);

// How many of the rows first to last hold the text that renderLastScreen
// writes: up to the last row that is not blank, 0 when all are.
int lastScreenRows(const ScreenCells& cells, int firstRow, int lastRow);

}  // namespace zanto
