#include "terminal/curses/terminal_answers.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace zanto {
namespace {

enum class Match { none, incomplete, position, shapeAnswer };

struct Found {
  Match match = Match::none;
  std::size_t length = 0;
  std::optional<int> number;
};

// A DCS answer longer than this is no answer to the one question asked.
constexpr std::size_t kLongestAnswer = 64;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits from at on, as a number; at moves past them.
std::optional<int> digitsAt(std::string_view text, std::size_t& at) {
  if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
  int value = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    if (value < 10000) value = value * 10 + (text[at] - '0');
  }
  return value;
}

// ESC [ row ; column R
Found positionAt(std::string_view text) {
  std::size_t at = 2;
  if (!digitsAt(text, at) && at < text.size()) return {};
  if (at >= text.size()) return {Match::incomplete, 0, std::nullopt};
  if (text[at++] != ';') return {};
  const auto column = digitsAt(text, at);
  if (at >= text.size()) return {Match::incomplete, 0, std::nullopt};
  if (!column || text[at] != 'R') return {};
  return {Match::position, at + 1, column};
}

// ESC P 1 $ r Ps SP q ESC \ (some terminals say 0 for a valid answer). Any
// other DCS string is taken whole, with no shape in it.
Found shapeAnswerAt(std::string_view text) {
  const std::size_t end = text.find("\033\\", 2);
  if (end == std::string_view::npos) {
    return {text.size() > kLongestAnswer ? Match::none : Match::incomplete, 0, std::nullopt};
  }
  Found found{Match::shapeAnswer, end + 2, std::nullopt};
  const std::string_view payload = text.substr(2, end - 2);
  if (payload.size() < 3 || payload.substr(1, 2) != "$r") return found;
  std::size_t at = 3;
  const auto shape = digitsAt(payload, at);
  if (shape && payload.substr(at) == " q") found.number = shape;
  return found;
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void AnswerScanner::feed(std::string_view bytes) {
  pending_.append(bytes);
  scan();
}

void AnswerScanner::scan() {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(at);
    Found found;
    if (rest[0] == '\033') {
      if (rest.size() == 1) break;
      // Once the report is in, the same bytes are a key (Shift+F3 in some terminals).
      if (rest[1] == '[' && !column_) found = positionAt(rest);
      else if (rest[1] == 'P') found = shapeAnswerAt(rest);
    }
    if (found.match == Match::incomplete) break;
    if (found.match == Match::none) {
      typed_ += rest[0];
      ++at;
      continue;
    }
    if (found.match == Match::position) column_ = found.number;
    else if (found.number) shape_ = found.number;
    at += found.length;
  }
  pending_.erase(0, at);
}

std::string AnswerScanner::typed(bool finished) const {
  return finished ? typed_ + pending_ : typed_;
}

void askTerminal(int out, bool askWidth, bool askShape) {
  std::string question;
  if (askShape) question += "\033P$q q\033\\";
  // A degree sign at the row's start; the report is of the moment it is asked.
  if (askWidth) question += "\r\xC2\xB0";
  question += "\033[6n";
  if (askWidth) question += "\r  \r";
  writeAll(out, question);
}

TerminalAnswers takeAnswers(int in, bool askedWidth,
                            std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  AnswerScanner scanner;
  while (!scanner.column()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Past the deadline what has come is still read: answers taken late (after
    // a stop) must not become keys.
    pollfd ready{in, POLLIN, 0};
    const int n = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left, 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (ready.revents & POLLIN) == 0) break;
    char buffer[256];
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    scanner.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  TerminalAnswers answers;
  answers.wide = askedWidth && scanner.column() == 3;
  answers.shape = scanner.shape();
  answers.typed = scanner.typed(true);
  return answers;
}

}  // namespace zanto
