#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "console/cp437.h"
#include "console/key_names.h"

namespace zanto {
namespace {

// kNone: a sequence that names no key.
constexpr std::optional<NamedKey> kNone;
using KeyName = std::optional<NamedKey>;

// CSI n ~ (and the rxvt forms n ^, n $, n @), indexed by n.
// clang-format off
constexpr std::array<KeyName, 25> kTildeKeys = {
    kNone, NamedKey::home, NamedKey::insert, NamedKey::del, NamedKey::end, NamedKey::pageUp,
    NamedKey::pageDown, NamedKey::home, NamedKey::end, kNone, kNone,
    NamedKey::f1, NamedKey::f2, NamedKey::f3, NamedKey::f4, NamedKey::f5, kNone,
    NamedKey::f6, NamedKey::f7, NamedKey::f8, NamedKey::f9, NamedKey::f10, kNone,
    NamedKey::f11, NamedKey::f12};
// clang-format on

// The final letter of CSI and SS3 sequences: cursor keys, Home/End, F1-F4.
KeyName letterKey(char final) {
  switch (final) {
    case 'A': return NamedKey::up;
    case 'B': return NamedKey::down;
    case 'C': return NamedKey::right;
    case 'D': return NamedKey::left;
    case 'H': return NamedKey::home;
    case 'F': return NamedKey::end;
    case 'P': return NamedKey::f1;
    case 'Q': return NamedKey::f2;
    case 'R': return NamedKey::f3;
    case 'S': return NamedKey::f4;
    default: return kNone;
  }
}

// A key a sequence names. Cursor, editing and function keys keep their name,
// so that an Esc before the sequence can add Alt to them.
struct SequenceKey {
  Key key;
  KeyName name;
  KeyModifiers modifiers;
};

// Inlined where they are used: built through memory, these small results cost
// more than the decoding of the sequence.
[[gnu::always_inline]] inline SequenceKey named(NamedKey name, KeyModifiers modifiers) {
  return {namedKey(name, modifiers), name, modifiers};
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, read as Alt).
// A larger one is no key but a report (a cursor position answered late).
constexpr int kLargestModifier = 16;
[[gnu::always_inline]] inline std::optional<SequenceKey> modifiedKey(KeyName name, int modifier) {
  if (!name || modifier > kLargestModifier) return std::nullopt;
  const int bits = modifier > 1 ? modifier - 1 : 0;
  return named(*name, {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0});
}

std::optional<SequenceKey> plainKey(Key key) {
  return SequenceKey{key, kNone, {}};
}

constexpr int kShiftModifier = 2, kCtrlModifier = 5;

struct Parameters {
  int first = -1;  // -1: not given
  int second = -1;
  bool privateMarker = false;
  bool digitsOnly = true;  // one number or none, nothing else
};

Parameters readParameters(std::string_view text) {
  Parameters p;
  int* target = &p.first;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (*target < 0) *target = 0;
      if (*target < 10000) *target = *target * 10 + (c - '0');
      continue;
    }
    p.digitsOnly = false;
    if (c == ';') {
      if (target == &p.second) break;
      target = &p.second;
    } else if (c == '<' || c == '=' || c == '>' || c == '?') {
      p.privateMarker = true;
    }
  }
  return p;
}

// The key of a complete CSI sequence, from its parameters and final byte.
std::optional<SequenceKey> csiKey(std::string_view parameters, char final) {
  const Parameters p = readParameters(parameters);
  if (p.privateMarker) return std::nullopt;
  int modifier = p.second < 0 ? 1 : p.second;
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@': {
      if (p.first < 0 || p.first >= static_cast<int>(kTildeKeys.size())) return std::nullopt;
      const KeyName name = kTildeKeys[static_cast<std::size_t>(p.first)];
      if (final == '^') return modifiedKey(name, kCtrlModifier);
      if (final == '$') return modifiedKey(name, kShiftModifier);
      if (final == '@') return modifiedKey(name, kCtrlModifier + 1);
      return modifiedKey(name, modifier);
    }
    case 'Z': return plainKey(extendedKey(kShiftTabScan));
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift and a cursor key
      return modifiedKey(letterKey(static_cast<char>(final - 'a' + 'A')), kShiftModifier);
    default:
      // Older terminals send the modifier of a cursor key as its only parameter.
      if (p.second < 0 && p.first > 1) modifier = p.first;
      return modifiedKey(letterKey(final), modifier);
  }
}

// A step of a sequence: its key, or none for a sequence dropped whole.
struct SequenceStep {
  std::optional<SequenceKey> key;
  std::size_t used = 0;  // 0: not complete yet
  Dropping dropping = Dropping::nothing;
};

// The keypad's keys in SS3 j..y: those with a cursor or editing key on them
// are that key, as terminals send them with Num Lock off (with it on, the
// digits themselves), and PuTTY whatever Num Lock's state, whatever TERM
// says; the middle key (u) has none and gives nothing. The rest type their
// character.
struct KeypadKey {
  KeyName name;
  char typed;  // 0: none
};
KeypadKey keypadKey(char final) {
  switch (final) {
    case 'w': return {NamedKey::home, 0};
    case 'x': return {NamedKey::up, 0};
    case 'y': return {NamedKey::pageUp, 0};
    case 't': return {NamedKey::left, 0};
    case 'v': return {NamedKey::right, 0};
    case 'q': return {NamedKey::end, 0};
    case 'r': return {NamedKey::down, 0};
    case 's': return {NamedKey::pageDown, 0};
    case 'p': return {NamedKey::insert, 0};
    case 'n': return {NamedKey::del, 0};
    case 'j': return {kNone, '*'};
    case 'k': return {kNone, '+'};
    case 'l': return {kNone, ','};
    case 'm': return {kNone, '-'};
    case 'o': return {kNone, '/'};
    default: return {kNone, 0};
  }
}

// SS3: the cursor keys and F1-F4 of the application modes, and the keypad.
// Empty for a final that names no key: ESC O is also Esc and a capital O.
std::optional<SequenceStep> ss3Step(std::string_view parameters, char final, std::size_t used) {
  if (final >= 'j' && final <= 'y') {
    const KeypadKey key = keypadKey(final);
    if (key.typed != 0)
      return SequenceStep{plainKey(charKey(static_cast<std::uint8_t>(key.typed))), used};
    // mlterm sends a keypad key with Shift, Ctrl or Alt as ESC O 0;m and the key's final.
    const Parameters p = readParameters(parameters);
    if (!key.name || p.privateMarker) return SequenceStep{std::nullopt, used};
    const int modifier = p.second >= 0 ? p.second : (p.first >= 0 ? p.first : 1);
    return SequenceStep{modifiedKey(key.name, modifier), used};
  }
  if (final == 'M') return SequenceStep{plainKey(charKey(kEnter)), used};
  if (final == 'X') return SequenceStep{plainKey(charKey('=')), used};
  if (final == 'E') return SequenceStep{std::nullopt, used};  // keypad 5 without Num Lock
  if (final >= 'a' && final <= 'd')                           // rxvt: Ctrl and a cursor key
    return SequenceStep{modifiedKey(letterKey(static_cast<char>(final - 'a' + 'A')), kCtrlModifier),
                        used};
  // Some terminals put the modifier of F1-F4 in SS3 as its only parameter.
  const Parameters p = readParameters(parameters);
  if (p.privateMarker) return std::nullopt;
  const int modifier = p.second >= 0 ? p.second : (p.first >= 0 ? p.first : 1);
  const auto key = modifiedKey(letterKey(final), modifier);
  if (!key) return std::nullopt;
  return SequenceStep{key, used};
}

bool isParameterByte(unsigned char c) {
  return c >= 0x20 && c <= 0x3F;
}
bool isFinalByte(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM), ESC X (SOS): strings a
// terminal sends in answer to a question or a program running before.
bool isStringIntroducer(char c) {
  return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

// An X10 mouse report: ESC [ M and three bytes of button and place.
constexpr std::string_view kX10Mouse = "\x1b[M";
constexpr std::size_t kX10MouseLength = 6;

// bytes begins with ESC [ or ESC O. Empty when the bytes after the Esc make
// no sequence this decoder knows the form of: the Esc is then a key of its
// own, and what follows it is typed afresh. A complete CSI sequence that names
// no key (a key the PC keyboard lacks, a report) is used up whole.
std::optional<SequenceStep> decodeSequence(std::string_view bytes, bool expired) {
  const SequenceStep incomplete{};
  const bool ss3 = bytes[1] == 'O';
  if (!ss3 && bytes.size() >= 3 && bytes[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (bytes.size() < 4) return expired ? std::nullopt : std::optional(incomplete);
    const char c = bytes[3];
    if (c < 'A' || c > 'E') return std::nullopt;
    return SequenceStep{
        modifiedKey(static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (c - 'A')), 1), 4};
  }
  if (bytes.substr(0, kX10Mouse.size()) == kX10Mouse) {
    // Its three bytes may be anything, so they are counted, not parsed; cut
    // short, what came is dropped.
    if (bytes.size() >= kX10MouseLength) return SequenceStep{std::nullopt, kX10MouseLength};
    return SequenceStep{std::nullopt, expired ? bytes.size() : 0};
  }
  // Only as far as the longest sequence: a longer run is given up at once, so
  // that no byte is looked at more than a bounded number of times.
  const std::size_t end = std::min(bytes.size(), kLongestSequence);
  std::size_t i = 2;
  while (i < end && isParameterByte(static_cast<unsigned char>(bytes[i]))) {
    // rxvt ends Shift with an editing key in $, which is otherwise an
    // intermediate byte: after one number and nothing else it is the final.
    if (!ss3 && bytes[i] == '$' && readParameters(bytes.substr(2, i - 2)).digitsOnly) break;
    ++i;
  }
  if (i == kLongestSequence) return SequenceStep{std::nullopt, i, Dropping::parameters};
  if (i == bytes.size()) return expired ? std::nullopt : std::optional(incomplete);
  const auto final = static_cast<unsigned char>(bytes[i]);
  if (!isFinalByte(final) && final != '$') return std::nullopt;
  const std::string_view parameters = bytes.substr(2, i - 2);
  const char f = static_cast<char>(final);
  if (ss3) return ss3Step(parameters, f, i + 1);
  return SequenceStep{csiKey(parameters, f), i + 1};
}

// The longest key string the bytes begin with; incomplete while the bytes
// could still become one.
std::optional<SequenceStep> matchKeyString(std::string_view bytes, bool expired,
                                           const std::vector<KeyString>& keyStrings) {
  const KeyString* best = nullptr;
  bool couldGrow = false;
  for (const KeyString& k : keyStrings) {
    if (bytes.substr(0, k.bytes.size()) == k.bytes) {
      if (best == nullptr || k.bytes.size() > best->bytes.size()) best = &k;
    } else if (std::string_view(k.bytes).substr(0, bytes.size()) == bytes) {
      couldGrow = true;
    }
  }
  if (couldGrow && !expired) return SequenceStep{};
  if (best == nullptr) return std::nullopt;
  if (!best->name) return SequenceStep{std::nullopt, best->bytes.size()};
  return SequenceStep{named(*best->name, best->modifiers), best->bytes.size()};
}

// bytes begins with ESC and has one byte more at least.
std::optional<SequenceStep> decodeEscape(std::string_view bytes, bool expired,
                                         const std::vector<KeyString>& keyStrings) {
  if (const auto step = matchKeyString(bytes, expired, keyStrings)) return step;
  if (bytes[1] == '[' || bytes[1] == 'O') return decodeSequence(bytes, expired);
  if (isStringIntroducer(bytes[1])) {
    // Alone it may be Alt with that key, typed: only what follows makes it a string.
    if (bytes.size() == 2) return expired ? std::nullopt : std::optional(SequenceStep{});
    return SequenceStep{std::nullopt, 2, Dropping::string};
  }
  if (bytes[1] != static_cast<char>(kEscape)) return std::nullopt;
  // Esc before a sequence: Alt with its key (rxvt's form). Alt with a key that
  // has a character is Esc and that key, as for a letter. One Esc only: a run
  // of them is Esc keys, each looked at once.
  if (bytes.size() == 2) return expired ? std::nullopt : std::optional(SequenceStep{});
  if (bytes[2] == static_cast<char>(kEscape)) return std::nullopt;
  const auto inner = decodeEscape(bytes.substr(1), expired, keyStrings);
  if (!inner || inner->dropping == Dropping::string) return std::nullopt;
  if (inner->used == 0) return inner;
  if (!inner->key) return SequenceStep{std::nullopt, inner->used + 1, inner->dropping};
  if (!inner->key->name) return std::nullopt;
  KeyModifiers modifiers = inner->key->modifiers;
  modifiers.alt = true;
  return SequenceStep{named(*inner->key->name, modifiers), inner->used + 1};
}

DecodeStep decodeUtf8(std::string_view bytes, bool expired) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07u;
  else return {std::nullopt, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {std::nullopt, expired ? i : 0};
    const auto c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0u) != 0x80u) return {std::nullopt, i};
    code = (code << 6) | (c & 0x3Fu);
  }
  // A character written in more bytes than it needs, a surrogate half or a
  // code beyond Unicode is no character: dropped whole, never read as the
  // ASCII key it would spell.
  constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return {std::nullopt, length};
  const auto byte = unicodeToCp437(code);
  return {byte ? std::optional<Key>(charKey(*byte)) : std::nullopt, length};
}

// Within a string: the bytes up to its end, and whether it ended there.
struct StringEnd {
  std::size_t used;
  bool ended;
};

// BEL or ST (ESC \) ends a string and belongs to it; any other Esc ends it too
// and begins what comes next.
StringEnd findStringEnd(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\a') return {i + 1, true};
    if (bytes[i] == static_cast<char>(kEscape)) {
      if (i + 1 == bytes.size()) return {i, false};  // the Esc waits for the byte after it
      return {bytes[i + 1] == '\\' ? i + 2 : i, true};
    }
  }
  return {bytes.size(), false};
}

}  // namespace

DecodeStep decodeKey(std::string_view bytes, bool expired, bool utf8,
                     const std::vector<KeyString>& keyStrings) {
  if (bytes.empty()) return {};
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == kEscape) {
    if (bytes.size() == 1)
      return {expired ? std::optional<Key>(charKey(kEscape)) : std::nullopt, expired ? 1u : 0u};
    if (const auto step = decodeEscape(bytes, expired, keyStrings)) {
      if (step->key) return {step->key->key, step->used, step->dropping};
      return {std::nullopt, step->used, step->dropping};
    }
    // Esc and a key in one read is what a multiplexer or a slow link makes of
    // Esc typed just before the key: both are keys.
    return {charKey(kEscape), 1};
  }
  if (b == 0x7F) return {charKey(kBackspace), 1};
  if (b == 0) return {extendedKey(kCtrlAtScan), 1};
  if (b < 0x80) return {charKey(b), 1};
  if (utf8) return decodeUtf8(bytes, expired);
  const auto byte = unicodeToCp437(b);
  return {byte ? std::optional<Key>(charKey(*byte)) : std::nullopt, 1};
}

std::chrono::milliseconds pendingTimeout(std::string_view bytes) {
  // Esc before Esc waits as the second one does.
  while (bytes.size() >= 2 && bytes[0] == kEscape && bytes[1] == kEscape) bytes.remove_prefix(1);
  if (bytes == "\x1b") return kEscTimeout;
  // A terminal sends a string's start and a mouse report in one write; a
  // person typing Alt with a key does not send the next key so soon.
  if (bytes.size() == 2 && bytes[0] == kEscape && isStringIntroducer(bytes[1])) return kEscTimeout;
  if (bytes.substr(0, kX10Mouse.size()) == kX10Mouse) return kEscTimeout;
  return kSequenceTimeout;
}

KeyDecoder::KeyDecoder(bool utf8, std::vector<KeyString> keyStrings) : utf8_(utf8) {
  for (KeyString& k : keyStrings) {
    const DecodeStep common = decodeKey(k.bytes, true, utf8);
    const bool same =
        common.used == k.bytes.size() &&
        (k.name ? common.key && *common.key == namedKey(*k.name, k.modifiers) : !common.key);
    if (!same) keyStrings_.push_back(std::move(k));
  }
}

void KeyDecoder::feed(std::string_view bytes, Duration now) {
  decode(now);  // a time-out that passed before these bytes came is decided first
  pending_.append(bytes);
  lastByte_ = now;
  decode(now);
}

std::optional<Key> KeyDecoder::take(Duration now) {
  decode(now);
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<KeyDecoder::Duration> KeyDecoder::decideAt() const {
  if (pending_.empty()) return std::nullopt;
  // Within a string only a trailing Esc can wait: the string's time-out ends it.
  if (dropping_ == Dropping::string) return lastByte_ + kSequenceTimeout;
  return lastByte_ + pendingTimeout(pending_);
}

void KeyDecoder::decode(Duration now) {
  // What is being dropped ends at the time-out too, so that no input can
  // hold back the keys typed after it.
  if (dropping_ != Dropping::nothing && now - lastByte_ >= kSequenceTimeout) {
    if (dropping_ == Dropping::string) pending_.clear();  // an Esc that began no ST
    dropping_ = Dropping::nothing;
  }
  // The bytes used are dropped once at the end: dropping them key by key
  // would move the rest of a long read for every key in it.
  std::size_t used = 0;
  while (used < pending_.size()) {
    if (dropping_ == Dropping::parameters) {
      while (used < pending_.size() && isParameterByte(static_cast<unsigned char>(pending_[used])))
        ++used;
      if (used == pending_.size()) break;
      dropping_ = Dropping::nothing;
      if (isFinalByte(static_cast<unsigned char>(pending_[used]))) {
        ++used;
        continue;
      }
    } else if (dropping_ == Dropping::string) {
      const StringEnd end = findStringEnd(std::string_view(pending_).substr(used));
      used += end.used;
      if (!end.ended) break;
      dropping_ = Dropping::nothing;
      continue;
    }
    const std::string_view rest = std::string_view(pending_).substr(used);
    const bool expired = now - lastByte_ >= pendingTimeout(rest);
    const DecodeStep step = decodeKey(rest, expired, utf8_, keyStrings_);
    if (step.used == 0) break;
    if (step.key) keys_.push_back(*step.key);
    dropping_ = step.dropping;
    used += step.used;
  }
  pending_.erase(0, used);
}

}  // namespace zanto
