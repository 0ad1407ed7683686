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
#include <vector>

#include "console/key_names.h"
#include "console/keys.h"

namespace zanto {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key, and how long a begun sequence may take to complete.
inline constexpr std::chrono::milliseconds kEscTimeout{40};
inline constexpr std::chrono::milliseconds kSequenceTimeout{250};

// What the bytes after a step still belong to.
enum class Dropping : std::uint8_t {
  nothing,
  // A sequence given up for its length: the parameter bytes after it, and the
  // final byte that ends them.
  parameters,
  // A string the terminal sends (a title, a status report): everything up to
  // its BEL or ST.
  string,
};

struct DecodeStep {
  std::optional<Key> key;  // empty with used > 0: bytes swallowed (an unknown sequence)
  std::size_t used = 0;    // 0: the bytes begin a key that is not complete yet
  Dropping dropping = Dropping::nothing;
};

// A key string a terminal's own description lists, for the terminals whose
// keys the common forms below do not cover.
struct KeyString {
  std::string bytes;
  std::optional<NamedKey> name;  // none: a key the PC keyboard lacks, dropped
  KeyModifiers modifiers;
};

// No key sequence is as long: one that reaches this length is no key a
// keyboard sends, but the output of a program or a paste, and is dropped whole.
inline constexpr std::size_t kLongestSequence = 32;

// Decodes the first key of the bytes. Esc followed by bytes that are not a key
// sequence (cursor and function keys, with their modifiers) is the Esc key,
// and the bytes after it are keys of their own, however they arrived; Esc
// before a cursor or function key sequence is Alt with that key. With
// expired true no more bytes will complete what is there: a lone Esc is the
// Esc key, and so is the Esc of an unfinished sequence.
// Bytes 0x80 and up are UTF-8 when utf8 is set, else ISO 8859-1.
// keyStrings are tried before the common forms; the longest one that matches wins.
DecodeStep decodeKey(std::string_view bytes, bool expired, bool utf8,
                     const std::vector<KeyString>& keyStrings = {});

// The time-out for incomplete bytes.
std::chrono::milliseconds pendingTimeout(std::string_view bytes);

// The bytes read so far and the keys they make.
class KeyDecoder {
 public:
  using Duration = std::chrono::steady_clock::duration;
  // Of the key strings only those the common forms read otherwise are kept:
  // each one kept costs every sequence a comparison.
  explicit KeyDecoder(bool utf8, std::vector<KeyString> keyStrings = {});

  void feed(std::string_view bytes, Duration now);
  // The next key, if the bytes make one by now.
  std::optional<Key> take(Duration now);
  // When take may give a key without more bytes (an Esc time-out), if ever.
  std::optional<Duration> decideAt() const;

 private:
  void decode(Duration now);

  bool utf8_;
  std::vector<KeyString> keyStrings_;
  std::string pending_;
  Dropping dropping_ = Dropping::nothing;
  Duration lastByte_{};
  std::deque<Key> keys_;
};

}  // namespace zanto
