// A terminal for fuzzing: keys come from the fuzzer's bytes, time is virtual,
// and a program that waits or draws too often without taking a key is hung.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "terminal_backend.h"

namespace zanto::fuzz {

struct Event {
  bool idle = false;  // no key: a wait with a time-out runs out
  Key key;
  bool ahead = false;  // typed before the program looks: a look without waiting finds it
};

// Byte 0 opens a pair: 0, 0xFF is an idle event, 0, 0xFE marks the next key
// as typed ahead, and 0, x is the key without a character with scan code x;
// every other byte is that character's key.
std::vector<Event> decodeEvents(const std::uint8_t* data, std::size_t size);

// Thrown when the program waits for a key after the last one.
struct KeysExhausted {};

class FuzzBackend : public TerminalBackend, public Clock {
 public:
  explicit FuzzBackend(std::vector<Event> events, long stepBudget = 20000);

  void present(const Screen& screen, CursorShape cursor) override;
  std::optional<Key> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  void beep() override { ++beeps; }
  std::chrono::steady_clock::duration now() override { return now_; }

  std::size_t keysTaken() const { return taken_; }
  std::size_t keysLeft() const { return events_.size() - next_; }

  int beeps = 0;
  std::function<void(const Screen&, CursorShape)> onPresent;

 private:
  void step();

  std::vector<Event> events_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  long budget_;
  long steps_ = 0;
  std::chrono::steady_clock::duration now_{};
};

}  // namespace zanto::fuzz
