// The console: the screen model, the key queue, the line editor and the pause,
// over a TerminalBackend and a Clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"
#include "console/terminal_backend.h"

namespace zanto {

// Thrown to end the program (Quit, *Break*, Illegal function call); the
// program's entry point catches it, gives the terminal back and exits.
struct ProgramExit {
  int status = 0;
};

// What a pause comes before. An entry acts on the break key ahead of the keys
// typed before it, so before one the pause ends for a break key typed at any
// time, also before the pause began.
enum class PauseBefore { other, entry };

class Console {
 public:
  Console(TerminalBackend& backend, Clock& clock);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void setColor(int fg, int bg) { screen_.setColor(fg, bg); }
  void clearScreen() { screen_.clearScreen(); }
  void locate(int row, int col) { screen_.locate(row, col); }
  int cursorRow() const { return screen_.cursorRow(); }
  void setScrollWindow(int top, int bottom) { screen_.setScrollWindow(top, bottom); }
  void resetScrollWindow() { screen_.resetScrollWindow(); }
  void writeText(std::string_view text, bool fit = true) { screen_.writeText(text, fit); }
  void writeLine(std::string_view text) { screen_.writeLine(text); }

  std::string lineInput(std::string_view prompt);
  float inputNumber(std::string_view prompt);
  std::uint8_t waitKey();
  std::string pollKey();
  void pause(std::int32_t seconds, PauseBefore before = PauseBefore::other);
  [[noreturn]] void endProgram();
  void beep();

  // Draws the screen now (the console does it by itself before every wait).
  void refresh();
  // What closeAllChannels does; endProgram and *Break* run it.
  void setChannelCloser(std::function<void()> closer) { closeChannels_ = std::move(closer); }
  void closeChannels();
  // Runs the program's body and turns its ways out into an exit status:
  // ProgramExit gives its status; IllegalFunctionCall shows its message,
  // closes the channels and gives 255.
  int runGuarded(const std::function<void()>& body);

 private:
  // The line editor takes its keys and shows its cursor as the console's own.
  friend std::string editLine(Console& console, std::string_view prompt,
                              const std::function<bool(const std::string&)>& accepted);
  // Moves every key the backend already has into the queue, without waiting.
  void drainBackend();
  void queueKey(Key key);
  Key takeKey();
  // The line editor's next key: Ctrl-C first, wherever it waits among the
  // keys typed so far.
  Key takeEntryKey();

  TerminalBackend& backend_;
  Clock& clock_;
  Screen screen_;
  std::deque<Key> queue_;
  std::size_t breaksQueued_ = 0;  // the Ctrl-C keys in queue_
  std::function<void()> closeChannels_;
  CursorShape cursor_ = CursorShape::hidden;
};

}  // namespace zanto
