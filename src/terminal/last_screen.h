// The program's last screen as text for the user's own screen: written once
// the program has left its screen, so that the table (or "*Break*", or the
// exit screen) stays in the terminal with the shell prompt below it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "screen_view.h"

namespace zanto {

// How the terminal is told colours and glyphs.
struct LastScreenStyle {
  std::function<std::string(const Attribute&)> attributeOn;  // from plain text to the attribute
  std::string plain;                                         // back to plain text
  std::function<std::string(std::uint8_t)> glyph;            // a code page 437 byte
  // False where the terminal moves to the next row by itself after column 80.
  bool lineEndAfterFullRow = true;
};

// Rows first to last (1-based) of the cells, each in its colours and ending
// plain with a line end. Blank cells on black at the end of a row are left
// out, and so are the blank rows at the end: the prompt follows the last text.
std::string renderLastScreen(const ScreenCells& cells, int firstRow, int lastRow,
                             const LastScreenStyle& style);

// How many of the rows first to last hold the text that renderLastScreen
// writes: up to the last row that is not blank, 0 when all are.
int lastScreenRows(const ScreenCells& cells, int firstRow, int lastRow);

}  // namespace zanto
