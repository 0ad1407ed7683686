// What the console needs of a terminal: draw the cells, read keys, ring the
// bell, tell the time. The real backend and the scripted one implement it.
#pragma once

#include <chrono>
#include <optional>

#include "console/keys.h"
#include "console/screen.h"

namespace zanto {

enum class CursorShape { hidden, underline, halfBlock };

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::duration now() = 0;  // since any fixed origin
};

class TerminalBackend {
 public:
  virtual ~TerminalBackend() = default;
  // Shows the screen's cells and the cursor (at the screen's cursor position).
  virtual void present(const Screen& screen, CursorShape cursor) = 0;
  // Waits up to the timeout (for ever when none) for one keystroke.
  virtual std::optional<Key> readKey(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Whether a Ctrl-C is among the keys typed so far that readKey has not
  // given yet. Never waits; the keys keep their order for readKey.
  virtual bool breakKeyWaiting() = 0;
  virtual void beep() = 0;
  // The program's screen as it ended, which may differ from the last one
  // presented (Quit clears it and ends without a wait): what a backend leaves
  // on view once the program is gone. Given once, on every way out the
  // console sees.
  virtual void keepLastScreen(const Screen& screen) { (void)screen; }
};

}  // namespace zanto
