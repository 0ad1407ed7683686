/*
 * Feeds readKey from two queues: held_ takes keys read ahead while the screen can be seen, unseen_
 * those read while it cannot. held_ is emptied before the input is asked for more, which keeps
 * typing order. A backend may call setTooSmall from handleEvents, inside readKey, so each pass of
 * the loop looks at tooSmall_ afresh.
 */
#include "terminal/terminal_keys.h"

#include <algorithm>

#include "console/console.h"
#include "terminal/terminal.h"

namespace zanto {

void TerminalKeys::setTooSmall(bool tooSmall, Duration now, Input& input) {
  const bool wasTooSmall = tooSmall_;
  tooSmall_ = tooSmall;
  if (tooSmall && !wasTooSmall) {
    while (const auto key = input.take(now)) hold(*key);
  }
  if (!tooSmall && wasTooSmall) {
    // Must come before the move: a Ctrl-C still throws and stale keys go. Of keys 300 ms and 100
    // ms old, only the second joins held_, behind keys typed before the screen was hidden.
    dropKeysWhileTooSmall(input, now);
    for (const auto& [key, when] : unseen_) hold(key);
    unseen_.clear();
  }
}

void TerminalKeys::hold(Key key) {
  if (key == charKey(kCtrlC)) ++breaksHeld_;
  held_.push_back(key);
}

bool TerminalKeys::breakKeyWaiting(Input& input) {
  if (tooSmall_) return false;
  const auto now = input.now();
  // A read a key would double what a paste costs; a Ctrl-C is still seen
  // within a few milliseconds of its coming.
  if (!lastInputRead_ || now - *lastInputRead_ >= kBreakKeyLook) {
    input.readAvailable();
    lastInputRead_ = now;
  }
  while (const auto key = input.take(now)) hold(*key);
  return breaksHeld_ > 0;
}

// The user cannot see where keys would go: Ctrl-C leaves, every other key is
// refused with a beep and forgotten, so that nothing unseen acts later.
void TerminalKeys::dropKeysWhileTooSmall(Input& input, Duration now) {
  while (const auto key = input.take(now)) {
    if (*key == charKey(kCtrlC)) throw ProgramExit{kInterruptStatus};
    unseen_.emplace_back(*key, now);
  }
  // Oldest first, so the first key still within its grace ends the loop.
  while (!unseen_.empty() && now - unseen_.front().second >= kUnseenGrace) {
    unseen_.pop_front();
    input.beep();
  }
}

std::optional<TerminalKeys::Duration> TerminalKeys::nextUnseenDrop() const {
  if (unseen_.empty()) return std::nullopt;
  return unseen_.front().second + kUnseenGrace;
}

std::optional<Key> TerminalKeys::readKey(Input& input,
                                         std::optional<std::chrono::milliseconds> timeout) {
  using std::chrono::milliseconds;
  const auto deadline = timeout ? std::optional(input.now() + *timeout) : std::nullopt;
  for (bool waited = false;; waited = true) {
    input.handleEvents();
    const auto time = input.now();
    if (tooSmall_) {
      dropKeysWhileTooSmall(input, time);
    } else if (!held_.empty()) {
      const Key key = held_.front();
      held_.pop_front();
      // Keeps the count in step with hold, or breakKeyWaiting would report a Ctrl-C already given.
      if (key == charKey(kCtrlC)) --breaksHeld_;
      return key;
    } else if (auto key = input.take(time)) {
      return key;
    }
    // Tested only after a wait, so a timeout of 0 still reads pending input once.
    if (waited && deadline && time >= *deadline) return std::nullopt;
    auto until = deadline;
    for (const auto decide : {input.decideAt(), nextUnseenDrop()}) {
      if (decide && (!until || *decide < *until)) until = decide;
    }
    std::optional<milliseconds> wait;
    if (until) {
      // Rounded up: 0.4 ms cut to 0 would spin until the deadline. A wait capped at 60 s just
      // loops again.
      const auto left = std::chrono::ceil<milliseconds>(*until - time).count();
      wait = milliseconds(std::clamp<long long>(left, 0, 60'000));
    }
    input.waitForInput(wait);
  }
}

}  // namespace zanto
