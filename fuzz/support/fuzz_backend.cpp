/*
 * Turns fuzzer bytes into a queue of key and idle events and plays them to a program as its
 * terminal and clock. present and readKey count their calls against one budget, and taking an
 * event sets the count back, so a loop that consumes no input fails as a hang. A wait that finds
 * the queue used up ends the run with KeysExhausted.
 */
#include "fuzz_backend.h"

#include <string>

#include "check.h"

namespace zanto::fuzz {

std::vector<Event> decodeEvents(const std::uint8_t* data, std::size_t size) {
  std::vector<Event> events;
  bool ahead = false;
  // A single 0 as the last byte has no partner and yields no event.
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      events.push_back({false, charKey(data[i]), ahead});
    } else if (i + 1 < size) {
      std::uint8_t code = data[++i];
      if (code == 0xFE) {
        ahead = true;
        // Skips the reset at the end of the loop body, so the mark lasts until the next event; an
        // idle event uses it up too.
        continue;
      }
      events.push_back(code == 0xFF ? Event{true, {}, false}
                                    : Event{false, extendedKey(code), ahead});
    }
    ahead = false;
  }
  return events;
}

FuzzBackend::FuzzBackend(std::vector<Event> events, long stepBudget)
    : events_(std::move(events)), budget_(stepBudget) {}

void FuzzBackend::step() {
  if (++steps_ > budget_) {
    fail("hang: the program keeps waiting or drawing without taking a key",
         "after key " + std::to_string(taken_) + " of " + std::to_string(events_.size()));
  }
}

void FuzzBackend::present(const Screen& screen, CursorShape cursor) {
  step();
  require(screen.row() >= 1 && screen.row() <= kScreenRows && screen.column() >= 1 &&
              screen.column() <= kScreenColumns + 1,
          "cursor inside the screen",
          std::to_string(screen.row()) + "," + std::to_string(screen.column()));
  require(screen.windowTop() >= 1 && screen.windowTop() <= screen.windowBottom() &&
              screen.windowBottom() <= kScreenRows,
          "scrolling window inside the screen");
  if (onPresent) onPresent(screen, cursor);
}

std::optional<Key> FuzzBackend::readKey(std::optional<std::chrono::milliseconds> timeout) {
  step();
  // Keys arrive while the program waits; a look without waiting finds only
  // a key typed ahead.
  if (timeout && timeout->count() <= 0 && (next_ == events_.size() || !events_[next_].ahead))
    return std::nullopt;
  while (next_ < events_.size() && events_[next_].idle && !timeout) ++next_;
  // A wait without a time-out cannot run out, so the loop above passes over idle events; a queue
  // that ends in them therefore ends here as well.
  if (next_ == events_.size()) throw KeysExhausted{};
  const Event& e = events_[next_++];
  steps_ = 0;
  if (e.idle) {
    // timeout is set here: without one, the loop above would have skipped this idle event.
    now_ += *timeout;
    return std::nullopt;
  }
  // A key costs 20 ms of virtual time, or the whole time-out when that is shorter: a 5 ms wait
  // moves the clock by 5.
  now_ += std::chrono::milliseconds(timeout && timeout->count() < 20 ? timeout->count() : 20);
  ++taken_;
  return e.key;
}

}  // namespace zanto::fuzz
