// The keys of a terminal whose screen may be too small to be seen, and how
// long readKey waits for them. Pure: the backend reads its input, waits on it
// and rings the bell through TerminalKeys::Input.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

#include "console/keys.h"

namespace zanto {

// A terminal may send a key typed just after the window grew before it tells
// the new size: keys read while the screen is too small are dropped only once
// they are this old, and kept if the screen can be seen again before that.
inline constexpr std::chrono::milliseconds kUnseenGrace{250};
// How often the look for a Ctrl-C reads the input.
inline constexpr std::chrono::milliseconds kBreakKeyLook{2};

class TerminalKeys {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // What a backend does for readKey.
  class Input {
   public:
    virtual ~Input() = default;
    // Signals and window events that came meanwhile; may throw ProgramExit.
    virtual void handleEvents() = 0;
    // The next key the input read so far makes by now.
    virtual std::optional<Key> take(Duration now) = 0;
    // When take may give a key without more input (an Esc time-out), if ever.
    virtual std::optional<Duration> decideAt() const = 0;
    // Waits up to the time (for ever when none) for input and reads it; an
    // input gone throws ProgramExit.
    virtual void waitForInput(std::optional<std::chrono::milliseconds> wait) = 0;
    // Reads what input has come, without waiting and without drawing.
    virtual void readAvailable() = 0;
    virtual void beep() = 0;
    virtual Duration now() = 0;
  };

  bool tooSmall() const { return tooSmall_; }
  // The screen is found too small to be seen, or large enough again. Keys
  // typed while it could be seen are kept for when it can again: once it is
  // hidden the input's keys are taken as they stand, so the backend reads what
  // its terminal has sent before. Ctrl-C among the keys typed while it was
  // hidden throws ProgramExit.
  void setTooSmall(bool tooSmall, Duration now, Input& input);

  std::optional<Key> readKey(Input& input, std::optional<std::chrono::milliseconds> timeout);
  // Whether a Ctrl-C waits among the keys typed so far: all the input has
  // sent is taken ahead, in order, for readKey to give. While the screen is
  // too small readKey deals with Ctrl-C itself.
  bool breakKeyWaiting(Input& input);
  // Keys taken ahead that readKey has still to give.
  bool keysTakenAhead() const { return !tooSmall_ && !held_.empty(); }

 private:
  void dropKeysWhileTooSmall(Input& input, Duration now);
  std::optional<Duration> nextUnseenDrop() const;

  bool tooSmall_ = false;
  // Keys taken from the input before readKey wants them: typed while the
  // screen could be seen, kept while it cannot, or looked through for Ctrl-C.
  std::deque<Key> held_;
  std::size_t breaksHeld_ = 0;             // the Ctrl-C keys in held_
  std::optional<Duration> lastInputRead_;  // by breakKeyWaiting
  void hold(Key key);
  // Keys read while the screen is too small, and when.
  std::deque<std::pair<Key, Duration>> unseen_;
};

}  // namespace zanto
