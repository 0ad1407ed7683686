// Giving the terminal back: undo steps run in reverse, the signals that end a
// session, and the async-signal-safe restore for crashes.
#pragma once

#include <termios.h>

#include <functional>
#include <string_view>
#include <vector>

namespace zanto {

// Each setup step registers how to undo itself; they run last to first, once.
class UndoSteps {
 public:
  UndoSteps() = default;
  UndoSteps(const UndoSteps&) = delete;
  UndoSteps& operator=(const UndoSteps&) = delete;
  ~UndoSteps() { runAll(); }

  void add(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
  void runAll();

 private:
  std::vector<std::function<void()>> steps_;
};

namespace terminal_signals {

// Catches SIGHUP, SIGINT, SIGQUIT, SIGTERM and SIGWINCH as flags that make
// wakeFd() readable, and the crash signals with a restore before they take
// effect, run on an alternate stack so that a stack overflow restores too.
void install(UndoSteps& undo);
int wakeFd();
void drainWake();
bool takeResize();        // true once after each SIGWINCH
int terminatingSignal();  // 0, or the signal that ends the session

// What a crash writes and restores: set once the terminal is taken over.
void setCrashRestore(const termios& original, std::string_view resetBytes);
// The bytes that give the cursor its shape back, and whether a crash must send them.
void prepareShapeReset(std::string_view bytes);
void setCrashShapeReset(bool changed);
void clearCrashRestore();

// Writes the bytes to standard output with write(2) alone; safe in a handler.
void writeOut(std::string_view bytes);

}  // namespace terminal_signals
}  // namespace zanto
