// A terminal and a clock driven by a script of keys and delays, for tests and
// fuzzers of the console and of whole programs. Time is virtual: it passes only
// when the program waits and the script holds a delay.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/terminal_backend.h"

namespace zanto {

// The program waits for a key and the script has none left: the normal end of
// a scripted run.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// The program drew or looked for keys more often than the step budget allows
// without the script moving on: it is hung.
class ScriptStalled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptedBackend : public TerminalBackend, public Clock {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // Script building; each returns *this so a script reads as one chain:
  // script.keys("150").enter().wait(500ms).key(extendedKey(scan::left)).
  // A key is typed ahead: even a look that does not wait finds it. A delay
  // before it makes it arrive only while the program waits.
  ScriptedBackend& keys(std::string_view text);  // each byte one character key ("\r" is Enter)
  ScriptedBackend& key(Key key);
  ScriptedBackend& enter() { return key(charKey(kEnter)); }
  ScriptedBackend& escape() { return key(charKey(kEscape)); }
  ScriptedBackend& wait(Duration delay);
  // The next wait with a time-out runs out in full without a key; a wait without
  // one passes over it, and a look that does not wait leaves it in place.
  ScriptedBackend& timeOut();

  // TerminalBackend
  void present(const Screen& screen, CursorShape cursor) override;
  std::optional<Key> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  // Only keys typed ahead count: those after a delay are not typed yet.
  bool breakKeyWaiting() override;
  void beep() override { ++beeps_; }
  void keepLastScreen(const Screen& screen) override { keptScreen_ = screen; }
  // Clock
  Duration now() override { return now_; }

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  CursorShape lastCursor() const { return lastCursor_; }
  const Screen* lastScreen() const { return lastScreen_; }  // null before the first present
  // The screen the program ended with, once it has ended.
  const std::optional<Screen>& keptScreen() const { return keptScreen_; }
  bool done() const { return script_.empty(); }
  std::size_t keysLeft() const;
  std::size_t keysTaken() const { return keysTaken_; }
  // Virtual time a program may spend polling an empty script before the run
  // counts as stuck and ScriptExhausted is thrown (default one minute).
  void setIdleLimit(Duration limit) { idleLimit_ = limit; }
  // Calls of present and readKey allowed while the script stands still before
  // ScriptStalled is thrown; 0, the default, allows any number.
  void setStepBudget(long calls) { stepBudget_ = calls; }

  // Called at every present with what is drawn, to watch or record each screen.
  std::function<void(const Screen&, CursorShape)> onPresent;

 private:
  enum class ItemKind { key, delay, timeOut };
  struct Item {
    ItemKind kind;
    Key key;
    Duration delay;
  };

  void step();
  void advance() { steps_ = 0; }

  std::deque<Item> script_;
  Duration now_{};
  Duration idle_{};
  Duration idleLimit_ = std::chrono::minutes(1);
  long stepBudget_ = 0;
  long steps_ = 0;
  std::size_t keysTaken_ = 0;
  std::optional<std::size_t> breaksAhead_;  // Ctrl-C keys before the first delay; none: not counted
  int beeps_ = 0;
  int presents_ = 0;
  CursorShape lastCursor_ = CursorShape::hidden;
  const Screen* lastScreen_ = nullptr;
  std::optional<Screen> keptScreen_;
};

// The row's text without its trailing blanks: the form snapshot tests compare with.
std::string screenRow(const Screen& screen, int row);
// Rows first to last of the screen, each as screenRow gives it, one per line.
std::string screenRows(const Screen& screen, int first, int last);

}  // namespace zanto
