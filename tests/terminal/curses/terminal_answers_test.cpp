#include "terminal/curses/terminal_answers.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zanto {
namespace {

struct ScanCase {
  std::vector<std::string> chunks;
  std::optional<int> column, shape;
  std::string typed;
};

TEST(AnswerScanner, TakesTheAnswersOutAndKeepsTheKeys) {
  const ScanCase cases[] = {
      {{"\033[1;3R"}, 3, std::nullopt, ""},
      {{"ab\033[12;2Rcd"}, 2, std::nullopt, "abcd"},
      {{"\033[1;", "3R"}, 3, std::nullopt, ""},
      {{"\033", "[", "5;1", "0R"}, 10, std::nullopt, ""},
      {{"\033P1$r2 q\033\\\033[1;2R"}, 2, 2, ""},
      {{"\033P0$r4 q\033\\", "\033[1;2R"}, 2, 4, ""},
      {{"\033P0$r\033\\\033[1;2R"}, 2, std::nullopt, ""},  // refused: no shape
      {{"\033P1$r", "0 q\033", "\\\033[1;2R"}, 2, 0, ""},
      // Keys typed meanwhile, cursor keys among them, stay in order.
      {{"\033[D", "x\033[1;3R\033OA"}, 3, std::nullopt, "\033[Dx\033OA"},
      // After the report the same bytes are a key (Shift+F3 in some terminals).
      {{"\033[1;2R\033[1;2R"}, 2, std::nullopt, "\033[1;2R"},
      // Begun but never finished: typed once the wait is over.
      {{"x\033[1"}, std::nullopt, std::nullopt, "x\033[1"},
      {{"\033"}, std::nullopt, std::nullopt, "\033"},
      {{"\033[;R"}, std::nullopt, std::nullopt, "\033[;R"},
  };
  for (const ScanCase& c : cases) {
    std::string shown;
    for (const auto& chunk : c.chunks) shown += chunk + "|";
    AnswerScanner scanner;
    for (const auto& chunk : c.chunks) scanner.feed(chunk);
    EXPECT_EQ(scanner.column(), c.column) << shown;
    EXPECT_EQ(scanner.shape(), c.shape) << shown;
    EXPECT_EQ(scanner.typed(true), c.typed) << shown;
  }
}

// A terminal on the far side of a pseudo-terminal: reads the questions until
// the end of the position request, then sends a key typed meanwhile, its shape answer if
// asked and the report with the glyph taking `cells` cells (0: never answers).
class FakeTerminal {
 public:
  FakeTerminal(int cells, std::optional<int> shape) {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    thread_ = std::thread([this, cells, shape] {
      char buffer[256];
      while (!questionEnded()) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        asked_.append(buffer, static_cast<std::size_t>(n));
      }
      if (cells == 0) return;
      std::string answer = "k";
      if (asked_.find("\033P$q q\033\\") != std::string::npos && shape) {
        answer += "\033P1$r" + std::to_string(*shape) + " q\033\\";
      }
      answer += "\033[7;" + std::to_string(1 + cells) + "R";
      [[maybe_unused]] const ssize_t written = ::write(master_, answer.data(), answer.size());
    });
  }
  ~FakeTerminal() {
    if (thread_.joinable()) thread_.join();
    ::close(slave_);
    ::close(master_);
  }
  int slave() const { return slave_; }
  bool questionEnded() const {
    if (asked_.find("\033[6n") == std::string::npos) return false;
    return asked_.find("\xC2\xB0") == std::string::npos ||
           asked_.find("\r  \r") != std::string::npos;
  }
  // What the program wrote, once the terminal has answered.
  std::string asked() {
    thread_.join();
    return asked_;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string asked_;
  std::thread thread_;
};

// Asks the terminal and reads its answers, as the terminal's start does.
TerminalAnswers askAndTakeAnswers(int in, int out, bool askWidth, bool askShape) {
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  askTerminal(out, askWidth, askShape);
  return takeAnswers(in, askWidth, deadline);
}

TEST(AskTerminal, WideNarrowAndSilentTerminals) {
  struct Case {
    const char* terminal;
    int cells;
    bool wide;
  };
  for (const Case c : {Case{"wide", 2, true}, Case{"narrow", 1, false}, Case{"silent", 0, false}}) {
    FakeTerminal terminal(c.cells, 2);
    const TerminalAnswers answers =
        askAndTakeAnswers(terminal.slave(), terminal.slave(), true, false);
    EXPECT_EQ(answers.wide, c.wide) << c.terminal;
    EXPECT_EQ(answers.typed, c.cells == 0 ? "" : "k") << c.terminal;
    EXPECT_EQ(answers.shape, std::nullopt) << c.terminal;
    // The glyph at the row's start, the question, the glyph blanked.
    EXPECT_EQ(terminal.asked(), "\r\xC2\xB0\033[6n\r  \r") << c.terminal;
  }
}

TEST(AskTerminal, CursorShapeWithTheWidthOrAlone) {
  for (const bool askWidth : {true, false}) {
    FakeTerminal terminal(1, 4);
    const TerminalAnswers answers =
        askAndTakeAnswers(terminal.slave(), terminal.slave(), askWidth, true);
    EXPECT_EQ(answers.shape, 4);
    EXPECT_FALSE(answers.wide);
    EXPECT_EQ(answers.typed, "k");
    EXPECT_EQ(terminal.asked().substr(0, 8), "\033P$q q\033\\");
  }
  FakeTerminal noShape(1, std::nullopt);
  EXPECT_EQ(askAndTakeAnswers(noShape.slave(), noShape.slave(), false, true).shape, std::nullopt);
}

}  // namespace
}  // namespace zanto
