// Turns the bytes a terminal sends into keystrokes. Pure: no I/O, and time
// comes in as an argument, so every sequence and time-out can be tested.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "keys.h"

namespace zanto {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key, and how long a begun sequence may take to complete.
inline constexpr std::chrono::milliseconds kEscTimeout{40};
inline constexpr std::chrono::milliseconds kSequenceTimeout{250};

struct DecodeStep {
  std::optional<Key> key;  // empty with used > 0: bytes swallowed (an unknown sequence)
  std::size_t used = 0;    // 0: the bytes begin a key that is not complete yet
};

// Decodes the first key of the bytes. With expired true no more bytes will
// complete what is there: a lone Esc is the Esc key, a broken sequence is dropped.
// Bytes 0x80 and up are UTF-8 when utf8 is set, else ISO 8859-1. With alt set,
// Esc and a character that has a PC Alt key are that Alt key (character 0 and
// the Alt scan code); otherwise they stay Esc and the character.
DecodeStep decodeKey(std::string_view bytes, bool expired, bool utf8, bool alt = false);

// How bytes reached the program. A terminal sends Alt and a key as Esc and the
// key in one write, which arrives in one read while the program waits for it;
// bytes that piled up while it was busy may hold an Esc and a letter typed
// apart, so only a burst can hold an Alt key.
enum class Arrival { typedAhead, burst };

// The time-out for incomplete bytes.
std::chrono::milliseconds pendingTimeout(std::string_view bytes);

// The bytes read so far and the keys they make.
class KeyDecoder {
 public:
  using Duration = std::chrono::steady_clock::duration;
  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  void feed(std::string_view bytes, Duration now, Arrival arrival = Arrival::typedAhead);
  // The next key, if the bytes make one by now.
  std::optional<Key> take(Duration now);
  // When take may give a key without more bytes (an Esc time-out), if ever.
  std::optional<Duration> decideAt() const;

 private:
  void decode(Duration now);

  bool utf8_;
  std::string pending_;
  // Where the bytes of the latest feed begin in pending_, and whether they were a burst.
  std::size_t burstFrom_ = 0;
  bool burst_ = false;
  Duration lastByte_{};
  std::deque<Key> keys_;
};

}  // namespace zanto
