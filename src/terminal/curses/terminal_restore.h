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

// Catches as flags that make wakeFd() readable: every signal whose default
// ends the process and that can come from outside (SIGHUP, SIGINT, SIGTERM,
// the real-time signals, those the C library keeps for itself ...), found by
// its default action, not by name; SIGTSTP, SIGCONT and SIGWINCH. A signal ignored at the start
// stays ignored. The crash signals, and those that mean the program cannot go on (SIGTRAP, SIGSYS,
// SIGXCPU), restore the terminal before they take effect, on an alternate stack so that a stack
// overflow restores too.
void install(UndoSteps& undo);
int wakeFd();
void drainWake();
bool takeResize();        // true once after each SIGWINCH
bool takeStop();          // true once after a SIGTSTP that no SIGCONT followed
bool takeContinue();      // true once after each SIGCONT
int terminatingSignal();  // 0, or the signal that ends the session
// A socket a library may be waiting on, which a terminating signal shuts down
// so that every wait on it ends at once (-1: none). Shut down here already
// when such a signal came before. Returns the socket registered until now.
int breakOnEnd(int socket);

// Stops the process as SIGTSTP's default would, unless a SIGCONT has come
// since the last SIGTSTP, up to the moment of the stop; returns once continued.
void stopNow();
// Ends the process by the signal as its default would, with the handler
// gone and the signal unblocked; returns only if the signal does not end it.
void endBy(int sig);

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
