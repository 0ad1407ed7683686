#include "key_decoder.h"

#include <array>
#include <cstdint>

#include "cp437.h"

namespace zanto {
namespace {

// The PC scan codes of a key alone and with Shift, Ctrl or Alt held.
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// clang-format off
enum KeyName { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete,
               kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12, kNone };
// clang-format on

constexpr std::array<ScanCodes, kNone> kScanCodes = {{
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4B, 0x4B, 0x73, 0x9B},
    {0x4D, 0x4D, 0x74, 0x9D}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3}, {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B},
    {0x86, 0x88, 0x8A, 0x8C},
}};

constexpr std::uint8_t kShiftTabScan = 0x0F, kCtrlAtScan = 0x03;

// CSI n ~ (and the rxvt forms n ^, n $, n @), indexed by n.
// clang-format off
constexpr std::array<KeyName, 25> kTildeKeys = {
    kNone, kHome, kInsert, kDelete, kEnd, kPageUp, kPageDown, kHome, kEnd, kNone, kNone,
    kF1, kF2, kF3, kF4, kF5, kNone, kF6, kF7, kF8, kF9, kF10, kNone, kF11, kF12};
// clang-format on

// The final letter of CSI and SS3 sequences: cursor keys, Home/End, F1-F4.
KeyName letterKey(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNone;
  }
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, read as Alt).
std::optional<Key> modifiedKey(KeyName name, int modifier) {
  if (name == kNone) return std::nullopt;
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(name)];
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return extendedKey(codes.ctrl);
  if (bits & (2 | 8)) return extendedKey(codes.alt);
  if (bits & 1) return extendedKey(codes.shift);
  return extendedKey(codes.plain);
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

// bytes begins with ESC [ or ESC O.
DecodeStep decodeSequence(std::string_view bytes, bool expired) {
  const bool ss3 = bytes[1] == 'O';
  if (!ss3 && bytes.size() >= 3 && bytes[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (bytes.size() < 4) return {std::nullopt, expired ? bytes.size() : 0};
    const char c = bytes[3];
    if (c >= 'A' && c <= 'E') return {modifiedKey(static_cast<KeyName>(kF1 + (c - 'A')), 1), 4};
    return {std::nullopt, isFinalByte(static_cast<unsigned char>(c)) ? 4u : 3u};
  }
  std::size_t i = 2;
  while (i < bytes.size() && isParameterByte(static_cast<unsigned char>(bytes[i]))) ++i;
  if (i == bytes.size()) return {std::nullopt, expired ? bytes.size() : 0};
  const auto final = static_cast<unsigned char>(bytes[i]);
  if (!isFinalByte(final)) return {std::nullopt, i};  // broken off: the byte starts afresh
  const std::string_view parameters = bytes.substr(2, i - 2);
  const char f = static_cast<char>(final);
  return {ss3 ? ss3Key(parameters, f) : csiKey(parameters, f), i + 1};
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
    if (bytes[1] == '[' || bytes[1] == 'O') return decodeSequence(bytes, expired);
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
  while (!pending_.empty()) {
    const bool expired = now - lastByte_ >= pendingTimeout(pending_);
    const DecodeStep step = decodeKey(pending_, expired, utf8_);
    if (step.used == 0) break;
    if (step.key) keys_.push_back(*step.key);
    pending_.erase(0, step.used);
  }
}

}  // namespace zanto
