/*
 * Keeps the text screen as an array of cells and applies the cursor, wrap and scrolling rules to
 * it. Text goes through putChar, which stores a cell in the current colour and lets the column run
 * to 81; the wrap is carried out only when more is written, by lineEnd, which moves down or
 * scrolls the window. Rows and columns count from 1, and a refused argument throws before any
 * state changes.
 */
#include "console/screen.h"

#include <algorithm>

namespace zanto {

namespace {

std::string where(const char* operation, int a, int b) {
  return std::string(operation) + " " + std::to_string(a) + "," + std::to_string(b);
}

}  // namespace

Screen::Screen() = default;

void Screen::setColor(int fg, int bg) {
  if (fg < 0 || fg > 31 || bg < 0 || bg > 15) throw IllegalFunctionCall(where("COLOR", fg, bg));
  // Foregrounds 16 to 31 are 0 to 15 blinking, so 20 gives colour 4 with blink; backgrounds 8 to
  // 15 fold onto 0 to 7.
  color_ =
      Attribute{static_cast<std::uint8_t>(fg % 16), static_cast<std::uint8_t>(bg % 8), fg >= 16};
}

void Screen::clearScreen() {
  const Cell blank{' ', color_};
  for (int r = top_; r <= bottom_; ++r) std::fill_n(&cell(r, 1), kScreenColumns, blank);
  // Row 25 is blanked even when it lies outside the window.
  std::fill_n(&cell(kScreenRows, 1), kScreenColumns, blank);
  row_ = top_;
  column_ = 1;
}

void Screen::locate(int row, int col) {
  const bool rowOk = (row >= top_ && row <= bottom_) || row == kScreenRows;
  if (!rowOk || col < 1 || col > kScreenColumns)
    throw IllegalFunctionCall(where("LOCATE", row, col));
  row_ = row;
  column_ = col;
}

void Screen::setScrollWindow(int top, int bottom) {
  if (top < 1 || bottom > kScreenRows || top > bottom)
    throw IllegalFunctionCall(where("WINDOW", top, bottom));
  top_ = top;
  bottom_ = bottom;
  row_ = top;
  column_ = 1;
}

void Screen::resetScrollWindow() {
  setScrollWindow(1, kScreenRows);
}

void Screen::writeText(std::string_view text, bool fit) {
  const auto room = static_cast<std::size_t>(kScreenColumns + 1 - column_);
  if (fit && column_ != 1 && text.size() > room) lineEnd();
  for (const char c : text) putChar(static_cast<std::uint8_t>(c));
}

void Screen::writeLine(std::string_view text) {
  writeText(text);
  lineEnd();
}

void Screen::lineEnd() {
  column_ = 1;
  // Row 25 outside the window falls back into the window's bottom row.
  if (row_ != bottom_ && row_ != kScreenRows) {
    ++row_;
    return;
  }
  row_ = bottom_;
  // The destination starts a row before the source, so the forward copy handles the overlap. A
  // one-row window has nothing to move and is only blanked.
  if (bottom_ > top_)
    std::copy(&cell(top_ + 1, 1), &cell(bottom_, 1) + kScreenColumns, &cell(top_, 1));
  std::fill_n(&cell(bottom_, 1), kScreenColumns, Cell{' ', color_});
}

void Screen::putChar(std::uint8_t ch) {
  if (column_ > kScreenColumns) lineEnd();
  cell(row_, column_) = Cell{ch, color_};
  ++column_;
}

int Screen::cursorRow() const {
  // With a wrap pending, this tells where lineEnd will put the next character, without scrolling
  // yet.
  if (column_ <= kScreenColumns) return row_;
  if (row_ == bottom_ || row_ == kScreenRows) return bottom_;
  return row_ + 1;
}

const Cell& Screen::cell(int row, int col) const {
  return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (col - 1))];
}

Cell& Screen::cell(int row, int col) {
  return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (col - 1))];
}

std::string Screen::rowText(int row) const {
  std::string text(kScreenColumns, ' ');
  for (int c = 1; c <= kScreenColumns; ++c)
    text[static_cast<std::size_t>(c - 1)] = static_cast<char>(cell(row, c).ch);
  return text;
}

}  // namespace zanto
