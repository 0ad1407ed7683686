// The real terminal: draws a Screen with curses and reads the keyboard raw.
// This header keeps curses out of its users.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/terminal_backend.h"
#include "console/wait_break.h"

namespace zanto {

// Standard input or output is not a terminal, or the terminal cannot be used.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// readKey and present throw ProgramExit with these statuses when the session
// must end: the terminal hung up (SIGHUP, end of input, a read error), or a
// signal whose default ends the process arrived (128 + the signal).
inline constexpr int kHangupStatus = 129;
// Ctrl-C while the screen is too small to be seen ends the session as SIGINT would.
inline constexpr int kInterruptStatus = 130;
// runOnTerminal's status for an exception the program did not expect.
inline constexpr int kInternalErrorStatus = 70;

class TerminalSession : public TerminalBackend, public Clock {
 public:
  // Takes over the terminal on standard input and output; throws TerminalUnavailable.
  static std::unique_ptr<TerminalSession> open();
  ~TerminalSession() override;  // gives the terminal back exactly as found
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void present(const Screen& screen, CursorShape cursor) override;
  std::optional<Key> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  bool breakKeyWaiting() override;
  void beep() override;
  void keepLastScreen(const Screen& screen) override;
  std::chrono::steady_clock::duration now() override;

  // For the printer's waits: ends them at a signal that ends the session or
  // when the terminal goes, and answers a stop or resize meanwhile.
  WaitBreak waitBreak();

  struct State;

 private:
  explicit TerminalSession(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Runs the program on the terminal and gives its exit status. The terminal is
// given back, with the program's last screen written on the user's own screen,
// before anything is written to standard error: why it could not be opened
// (status 1); an Illegal function call that the program let escape, which its
// screen does not show (status 255); an unexpected exception (kInternalErrorStatus).
// A session ended by a signal ends the process by that signal, once the
// terminal is given back.
int runOnTerminal(const std::function<int(TerminalSession&)>& program);

}  // namespace zanto
