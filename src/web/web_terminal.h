// The console's backend in a browser page: the cells go to the page's screen
// element, keys come from its keyboard events, and every wait is a wait on a
// browser event (the program is suspended, the tab stays live).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "console/terminal_backend.h"

namespace zanto {

class WebTerminal : public TerminalBackend, public Clock {
 public:
  void present(const Screen& screen, CursorShape cursor) override;
  std::optional<Key> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  bool breakKeyWaiting() override { return breaks_ > 0; }
  void beep() override;
  std::chrono::steady_clock::duration now() override;

  // Gives the page the program's code page 437 glyphs to draw the cells with.
  void start();
  // Called from the page's key handler while the program waits or computes.
  void push(const std::vector<Key>& keys);
  // The program has ended: the page keeps its last screen and offers a new
  // start; returns when the user asks for one.
  void waitForRestart(int status);

 private:
  std::deque<Key> keys_;
  std::size_t breaks_ = 0;  // the Ctrl-C keys in keys_, counted: a paste can be long
  // One cell as the page reads it: the byte, foreground << 8, background << 12, blink << 15.
  std::array<std::uint16_t, kScreenRows * kScreenColumns> packed_{};
};

}  // namespace zanto
