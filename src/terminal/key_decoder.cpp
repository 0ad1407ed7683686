#include "key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "cp437.h"
#include "key_names.h"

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

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, read as Alt).
std::optional<Key> modifiedKey(KeyName name, int modifier) {
  if (!name) return std::nullopt;
  const int bits = modifier > 1 ? modifier - 1 : 0;
  return namedKey(*name, {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0});
}

constexpr int kShiftModifier = 2, kCtrlModifier = 5;

struct Parameters {
  int first = -1;  // -1: not given
  int second = -1;
  bool privateMarker = false;
};

Parameters readParameters(std::string_view text) {
  Parameters p;
  int* target = &p.first;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (*target < 0) *target = 0;
      if (*target < 10000) *target = *target * 10 + (c - '0');
    } else if (c == ';') {
      if (target == &p.second) break;
      target = &p.second;
    } else if (c == '<' || c == '=' || c == '>' || c == '?') {
      p.privateMarker = true;
    }
  }
  return p;
}

// The key of a complete CSI sequence, from its parameters and final byte.
std::optional<Key> csiKey(std::string_view parameters, char final) {
  const Parameters p = readParameters(parameters);
  if (p.privateMarker) return std::nullopt;
  const int modifier = p.second < 0 ? 1 : p.second;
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
    case 'Z': return extendedKey(kShiftTabScan);
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift and a cursor key
      return modifiedKey(letterKey(static_cast<char>(final - 'a' + 'A')), kShiftModifier);
    default: return modifiedKey(letterKey(final), modifier);
  }
}

// SS3: the cursor keys and F1-F4 of the application modes, and the keypad.
std::optional<Key> ss3Key(std::string_view parameters, char final) {
  static constexpr std::string_view keypad = "*+,-./0123456789";  // SS3 j .. y
  if (final >= 'j' && final <= 'y')
    return charKey(static_cast<std::uint8_t>(keypad[static_cast<std::size_t>(final - 'j')]));
  if (final == 'M') return charKey(kEnter);
  if (final == 'X') return charKey('=');
  if (final >= 'a' && final <= 'd')  // rxvt: Ctrl and a cursor key
    return modifiedKey(letterKey(static_cast<char>(final - 'a' + 'A')), kCtrlModifier);
  return csiKey(parameters, final);
}

bool isParameterByte(unsigned char c) {
  return c >= 0x20 && c <= 0x3F;
}
bool isFinalByte(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// bytes begins with ESC [ or ESC O. Empty when the bytes after the Esc make
// no sequence this decoder knows the form of: the Esc is then a key of its
// own, and what follows it is typed afresh. A complete CSI sequence that names
// no key (a key the PC keyboard lacks) is used up whole.
std::optional<DecodeStep> decodeSequence(std::string_view bytes, bool expired) {
  const DecodeStep incomplete{};
  const bool ss3 = bytes[1] == 'O';
  if (!ss3 && bytes.size() >= 3 && bytes[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (bytes.size() < 4) return expired ? std::nullopt : std::optional(incomplete);
    const char c = bytes[3];
    if (c < 'A' || c > 'E') return std::nullopt;
    return DecodeStep{
        modifiedKey(static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (c - 'A')), 1), 4};
  }
  // Only as far as the longest sequence: a longer run is given up at once, so
  // that no byte is looked at more than a bounded number of times.
  const std::size_t end = std::min(bytes.size(), kLongestSequence);
  std::size_t i = 2;
  while (i < end && isParameterByte(static_cast<unsigned char>(bytes[i]))) ++i;
  if (i == kLongestSequence) return DecodeStep{std::nullopt, i, true};
  if (i == bytes.size()) return expired ? std::nullopt : std::optional(incomplete);
  const auto final = static_cast<unsigned char>(bytes[i]);
  if (!isFinalByte(final)) return std::nullopt;
  const std::string_view parameters = bytes.substr(2, i - 2);
  const char f = static_cast<char>(final);
  if (ss3) {
    // ESC O is also Esc and a capital O typed quickly: only a known key is one.
    const auto key = ss3Key(parameters, f);
    if (!key) return std::nullopt;
    return DecodeStep{key, i + 1};
  }
  return DecodeStep{csiKey(parameters, f), i + 1};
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
  const auto byte = unicodeToCp437(code);
  return {byte ? std::optional<Key>(charKey(*byte)) : std::nullopt, length};
}

}  // namespace

DecodeStep decodeKey(std::string_view bytes, bool expired, bool utf8) {
  if (bytes.empty()) return {};
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (b == kEscape) {
    if (bytes.size() == 1)
      return {expired ? std::optional<Key>(charKey(kEscape)) : std::nullopt, expired ? 1u : 0u};
    if (bytes[1] == '[' || bytes[1] == 'O') {
      if (const auto step = decodeSequence(bytes, expired)) return *step;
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
  return bytes == "\x1b" ? kEscTimeout : kSequenceTimeout;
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
  return lastByte_ + pendingTimeout(pending_);
}

void KeyDecoder::decode(Duration now) {
  // The bytes used are dropped once at the end: dropping them key by key
  // would move the rest of a long read for every key in it.
  std::size_t used = 0;
  while (used < pending_.size()) {
    if (droppingSequence_) {
      const auto c = static_cast<unsigned char>(pending_[used]);
      if (isParameterByte(c)) {
        ++used;
        continue;
      }
      droppingSequence_ = false;
      if (isFinalByte(c)) {
        ++used;
        continue;
      }
    }
    const std::string_view rest = std::string_view(pending_).substr(used);
    const bool expired = now - lastByte_ >= pendingTimeout(rest);
    const DecodeStep step = decodeKey(rest, expired, utf8_);
    if (step.used == 0) break;
    if (step.key) keys_.push_back(*step.key);
    droppingSequence_ = step.overlong;
    used += step.used;
  }
  pending_.erase(0, used);
}

}  // namespace zanto
