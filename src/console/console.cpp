/*
 * Passes keystrokes from the backend through one queue, and draws the screen model before it
 * waits, so that the user sees what was written last. Polls and pauses move waiting keys into the
 * queue; readers take them from the front, except that an entry sees Ctrl-C early. The program's
 * end travels as an exception up to runGuarded, which turns it into a status.
 */
#include "console/console.h"

#include <chrono>
#include <cmath>

#include "console/line_editor.h"
#include "console/number_scan.h"

namespace zanto {

namespace {

// The PC timer runs at about 18.2 ticks a second.
constexpr double kTicksPerSecond = 18.2;

// Rounds to whole ticks: 1 second gives 18 + 0 = 18 ticks, about 0.989 s; 5 seconds give 90 + 1 =
// 91 ticks, which is 5 s. The 64-bit n keeps 18 * n from overflowing.
std::chrono::steady_clock::duration pauseLength(std::int32_t seconds) {
  const auto n = static_cast<std::int64_t>(seconds);
  const std::int64_t ticks = 18 * n + std::lround(static_cast<double>(n) / 5.0);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(static_cast<double>(ticks) / kTicksPerSecond));
}

}  // namespace

Console::Console(TerminalBackend& backend, Clock& clock) : backend_(backend), clock_(clock) {}

void Console::drainBackend() {
  while (const auto key = backend_.readKey(std::chrono::milliseconds(0))) queueKey(*key);
}

void Console::queueKey(Key key) {
  // The count must move with the queue, here and in takeKey, since takeEntryKey relies on it
  // instead of searching the queue.
  if (key == charKey(kCtrlC)) ++breaksQueued_;
  queue_.push_back(key);
}

Key Console::takeKey() {
  while (queue_.empty()) {
    backend_.present(screen_, cursor_);
    if (const auto key = backend_.readKey(std::nullopt)) queueKey(*key);
  }
  const Key key = queue_.front();
  queue_.pop_front();
  if (key == charKey(kCtrlC)) --breaksQueued_;
  return key;
}

Key Console::takeEntryKey() {
  // The keys before it are never acted on: the program ends.
  if (breaksQueued_ > 0 || backend_.breakKeyWaiting()) return charKey(kCtrlC);
  return takeKey();
}

// A key without a character returns 0, and its scan code is dropped; pollKey is the call that
// keeps it.
std::uint8_t Console::waitKey() {
  cursor_ = CursorShape::hidden;
  return takeKey().ch;
}

std::string Console::pollKey() {
  drainBackend();
  if (queue_.empty()) {
    // A short look keeps a loop of polls from spinning the processor; the
    // screen is drawn because such a loop is how the program waits.
    backend_.present(screen_, CursorShape::hidden);
    if (const auto key = backend_.readKey(std::chrono::milliseconds(10))) queueKey(*key);
    if (queue_.empty()) return "";
  }
  // The queue is not empty here, so takeKey returns without waiting.
  const Key key = takeKey();
  if (key.ch != 0) return std::string(1, static_cast<char>(key.ch));
  return std::string{'\0', static_cast<char>(key.scan)};
}

void Console::pause(std::int32_t seconds, PauseBefore before) {
  if (seconds < 0) return;
  // Keys typed before the pause began are queued first so that they cannot end it.
  drainBackend();
  if (before == PauseBefore::entry && breaksQueued_ > 0) return;
  backend_.present(screen_, CursorShape::hidden);
  if (seconds == 0) {
    // Zero seconds means no time limit: only a key ends the pause, and it stays queued for the
    // next reader.
    while (true) {
      if (const auto key = backend_.readKey(std::nullopt)) {
        queueKey(*key);
        return;
      }
    }
  }
  const auto deadline = clock_.now() + pauseLength(seconds);
  while (true) {
    const auto left = deadline - clock_.now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    // Rounded up, because 0.4 ms cut to 0 would make the loop spin until the deadline.
    const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(left);
    if (const auto key = backend_.readKey(timeout)) {
      queueKey(*key);
      return;
    }
  }
}

void Console::endProgram() {
  closeChannels();
  throw ProgramExit{0};
}

void Console::beep() {
  backend_.beep();
}

void Console::refresh() {
  backend_.present(screen_, CursorShape::hidden);
}

void Console::closeChannels() {
  if (closeChannels_) closeChannels_();
}

int Console::runGuarded(const std::function<void()>& body) {
  int status = 0;
  try {
    body();
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const IllegalFunctionCall& failure) {
    screen_.lineEnd();
    screen_.writeText(std::string("Illegal function call in ") + failure.what());
    screen_.lineEnd();
    closeChannels();
    refresh();
    status = 255;
  }
  backend_.keepLastScreen(screen_);
  return status;
}

std::string Console::lineInput(std::string_view prompt) {
  return editLine(*this, prompt, [](const std::string&) { return true; });
}

float Console::inputNumber(std::string_view prompt) {
  while (true) {
    bool complete = false;
    bool inRange = false;
    float value = 0;
    // The check runs when Enter is pressed. "12 " is complete, while "12x" leaves a rest and gets
    // only the redo message; a complete number that toFloat refuses gets "Overflow" first.
    editLine(*this, prompt, [&](const std::string& entry) {
      const ScannedNumber number = scanNumber(entry, skipLeadingBlanks(entry, 0));
      complete = skipLeadingBlanks(entry, number.end) == entry.size();
      inRange = toFloat(number, value);
      return complete && inRange;
    });
    if (complete && inRange) return value;
    if (complete) {
      screen_.lineEnd();
      screen_.writeText("Overflow");
    }
    screen_.lineEnd();
    screen_.writeText("Redo from start");
    screen_.lineEnd();
  }
}

}  // namespace zanto
