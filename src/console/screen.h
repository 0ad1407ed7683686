// The 25 x 80 text screen as data: cells, colours, cursor, scrolling window and
// every writing rule. No terminal is involved; a backend only copies the cells.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zanto {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Attribute {
  std::uint8_t fg = 7;  // 0-15
  std::uint8_t bg = 0;  // 0-7
  bool blink = false;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

struct Cell {
  std::uint8_t ch = ' ';  // a code page 437 byte
  Attribute attr;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Misuse of the console by the calling code: the program stops with
// "Illegal function call" and exit status 255.
class IllegalFunctionCall : public std::logic_error {
 public:
  explicit IllegalFunctionCall(const std::string& where) : std::logic_error(where) {}
};

class Screen {
 public:
  Screen();

  void setColor(int fg, int bg);
  void clearScreen();
  void locate(int row, int col);
  void setScrollWindow(int top, int bottom);
  void resetScrollWindow();
  void writeText(std::string_view text, bool fit = true);
  void writeLine(std::string_view text);
  void lineEnd();
  // Puts one character by rule 2 of writing (no fit check).
  void putChar(std::uint8_t ch);

  int cursorRow() const;  // the row the next character takes
  int row() const { return row_; }
  int column() const { return column_; }  // 81 while a wrap is pending
  int windowTop() const { return top_; }
  int windowBottom() const { return bottom_; }
  Attribute color() const { return color_; }

  const Cell& cell(int row, int col) const;  // 1-based
  // Row by row from the top left, for a backend that copies the whole screen.
  const std::array<Cell, kScreenRows * kScreenColumns>& cells() const { return cells_; }
  Cell& cell(int row, int col);
  std::string rowText(int row) const;  // the 80 characters of a row, as bytes

 private:
  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  Attribute color_{};
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_ = 24;
};

}  // namespace zanto
