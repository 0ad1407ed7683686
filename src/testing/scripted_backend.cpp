/*
 * Plays a queue of keys, delays and time-outs against a simulated clock, without really waiting.
 * readKey consumes the queue from the front and moves now_ on, while present records what was
 * shown. Both count against the step budget, so a program that loops without getting on ends in
 * ScriptStalled. breaksAhead_ caches the Ctrl-C count for breakKeyWaiting and must be dropped or
 * adjusted whenever the queue's leading keys may change.
 */
#include "testing/scripted_backend.h"

#include <algorithm>

namespace zanto {

ScriptedBackend& ScriptedBackend::keys(std::string_view text) {
  for (const char c : text) key(charKey(static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedBackend& ScriptedBackend::key(Key k) {
  breaksAhead_.reset();
  script_.push_back(Item{ItemKind::key, k, {}});
  return *this;
}

ScriptedBackend& ScriptedBackend::wait(Duration delay) {
  breaksAhead_.reset();
  script_.push_back(Item{ItemKind::delay, {}, delay});
  return *this;
}

ScriptedBackend& ScriptedBackend::timeOut() {
  breaksAhead_.reset();
  script_.push_back(Item{ItemKind::timeOut, {}, {}});
  return *this;
}

void ScriptedBackend::step() {
  // A budget of 0 means no limit; with a budget of 5 the sixth call throws.
  if (stepBudget_ > 0 && ++steps_ > stepBudget_) {
    throw ScriptStalled("after key " + std::to_string(keysTaken_) + " of " +
                        std::to_string(keysTaken_ + keysLeft()));
  }
}

void ScriptedBackend::present(const Screen& screen, CursorShape cursor) {
  step();
  ++presents_;
  lastCursor_ = cursor;
  // Only the address is kept, so the screen must outlive any later use of it.
  lastScreen_ = &screen;
  if (onPresent) onPresent(screen, cursor);
}

std::optional<Key> ScriptedBackend::readKey(std::optional<std::chrono::milliseconds> timeout) {
  step();
  std::optional<Duration> left;
  if (timeout) left = std::chrono::duration_cast<Duration>(*timeout);
  while (!script_.empty()) {
    Item& item = script_.front();
    switch (item.kind) {
      case ItemKind::key: {
        const Key k = item.key;
        script_.pop_front();
        // Taking a Ctrl-C lowers the cached count, which saves counting the script again.
        if (breaksAhead_ && k == charKey(kCtrlC)) --*breaksAhead_;
        idle_ = Duration::zero();
        ++keysTaken_;
        advance();
        return k;
      }
      case ItemKind::timeOut:
        // A poll with no time to wait leaves the time-out in the queue for a read that does wait.
        if (left && *left <= Duration::zero()) return std::nullopt;
        script_.pop_front();
        breaksAhead_.reset();
        advance();
        // A read without a limit cannot time out, so it passes over this item to the next.
        if (!left) continue;
        now_ += *left;
        return std::nullopt;
      case ItemKind::delay:
        // With a delay of 300 ms and reads of 100 ms, the first two return nothing and leave 200
        // and then 100. The third uses the delay up and, with 0 left, still takes a key that
        // follows.
        if (left && *left < item.delay) {
          item.delay -= *left;
          now_ += *left;
          if (*left > Duration::zero()) advance();
          return std::nullopt;
        }
        now_ += item.delay;
        if (left) *left -= item.delay;
        script_.pop_front();
        breaksAhead_.reset();
        advance();
        break;
    }
  }
  if (!left) throw ScriptExhausted();
  now_ += *left;
  idle_ += *left;
  // Past the script's end only waiting adds to idle_, so a program that keeps waiting for keys is
  // stopped here.
  if (idle_ > idleLimit_) throw ScriptExhausted();
  return std::nullopt;
}

bool ScriptedBackend::breakKeyWaiting() {
  // Counted once for the keys before the first delay, not at every look: a
  // fuzzer's script is long.
  if (!breaksAhead_) {
    breaksAhead_ = 0;
    for (const Item& item : script_) {
      if (item.kind != ItemKind::key) break;
      if (item.key == charKey(kCtrlC)) ++*breaksAhead_;
    }
  }
  return *breaksAhead_ > 0;
}

std::size_t ScriptedBackend::keysLeft() const {
  return static_cast<std::size_t>(std::count_if(
      script_.begin(), script_.end(), [](const Item& item) { return item.kind == ItemKind::key; }));
}

std::string screenRow(const Screen& screen, int row) {
  std::string text = screen.rowText(row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string screenRows(const Screen& screen, int first, int last) {
  std::string rows;
  for (int row = first; row <= last; ++row) {
    rows += screenRow(screen, row);
    rows += '\n';
  }
  return rows;
}

}  // namespace zanto
