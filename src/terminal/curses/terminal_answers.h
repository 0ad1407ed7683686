// What the terminal tells about itself at the start, where nothing else can:
// whether it draws a glyph of ambiguous width in two cells (set up for
// Chinese, Japanese or Korean), and the cursor shape the user has.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

// The answers taken out of the bytes a terminal sends; every other byte is
// a key typed meanwhile, kept in order. Pure, for tests.
class AnswerScanner {
 public:
  void feed(std::string_view bytes);
  // The first cursor position report's column.
  std::optional<int> column() const { return column_; }
  // The DECSCUSR shape number of a DECRQSS answer.
  std::optional<int> shape() const { return shape_; }
  // The bytes that were no answer; with finished, also an answer begun but not complete.
  std::string typed(bool finished) const;

 private:
  void scan();

  std::string pending_;
  std::string typed_;
  std::optional<int> column_;
  std::optional<int> shape_;
};

struct TerminalAnswers {
  bool wide = false;         // an ambiguous-width glyph took two cells
  std::optional<int> shape;  // the cursor shape the terminal reported
  std::string typed;         // keys typed while it was asked
};

// How long a terminal has to answer; one that does not is taken as narrow.
inline constexpr std::chrono::milliseconds kAnswerTimeout{100};

// Asks the terminal on out: with askWidth, writes one ambiguous-width glyph
// at the start of the row, asks where the cursor is, and blanks the glyph
// again; with askShape, asks the cursor shape first. The position is asked
// in any case: a terminal answers in order, so its report ends the wait.
void askTerminal(int out, bool askWidth, bool askShape);
// Reads the answers from in until the position report or the deadline. in
// must be in raw mode.
TerminalAnswers takeAnswers(int in, bool askedWidth,
                            std::chrono::steady_clock::time_point deadline);

}  // namespace zanto
