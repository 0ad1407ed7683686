// A terminal and a clock driven by a script of keys and delays, for tests of
// the console and of whole programs. Time is virtual: it passes only when the
// program waits and the script holds a delay.
#pragma once

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "terminal_backend.h"

namespace zanto {

// The program waits for a key and the script has none left: the normal end of
// a scripted run.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class ScriptedBackend : public TerminalBackend, public Clock {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // Script building; each returns *this so a script reads as one chain:
  // script.keys("150").enter().wait(500ms).key(extendedKey(scan::left)).
  ScriptedBackend& keys(std::string_view text);  // each byte one character key ("\r" is Enter)
  ScriptedBackend& key(Key key);
  ScriptedBackend& enter() { return key(charKey(kEnter)); }
  ScriptedBackend& escape() { return key(charKey(kEscape)); }
  ScriptedBackend& wait(Duration delay);

  // TerminalBackend
  void present(const Screen& screen, CursorShape cursor) override;
  std::optional<Key> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  void beep() override { ++beeps_; }
  // Clock
  Duration now() override { return now_; }

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  CursorShape lastCursor() const { return lastCursor_; }
  const Screen* lastScreen() const { return lastScreen_; }  // null before the first present
  bool done() const { return script_.empty(); }
  std::size_t keysLeft() const;
  // Virtual time a program may spend polling an empty script before the run
  // counts as stuck and ScriptExhausted is thrown (default one minute).
  void setIdleLimit(Duration limit) { idleLimit_ = limit; }

 private:
  struct Item {
    bool isDelay;
    Key key;
    Duration delay;
  };

  std::deque<Item> script_;
  Duration now_{};
  Duration idle_{};
  Duration idleLimit_ = std::chrono::minutes(1);
  int beeps_ = 0;
  int presents_ = 0;
  CursorShape lastCursor_ = CursorShape::hidden;
  const Screen* lastScreen_ = nullptr;
};

// Rows first to last of the screen, trailing blanks dropped, one per line:
// the form snapshot tests compare with.
std::string screenRows(const Screen& screen, int first, int last);

}  // namespace zanto
