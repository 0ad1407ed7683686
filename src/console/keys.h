// A keystroke as the program sees it: a character, or 0 and a scan code for
// keys that have no character (cursor, editing and function keys).
#pragma once

#include <cstdint>

namespace zanto {

struct Key {
  std::uint8_t ch = 0;    // the character; 0 for a key without one
  std::uint8_t scan = 0;  // the scan code of a key without a character
  friend bool operator==(const Key&, const Key&) = default;
};

// PC keyboard scan codes, used as the stable second character of pollKey.
namespace scan {
inline constexpr std::uint8_t f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F, f6 = 0x40,
                              f7 = 0x41, f8 = 0x42, f9 = 0x43, f10 = 0x44, f11 = 0x85, f12 = 0x86;
inline constexpr std::uint8_t home = 0x47, up = 0x48, pageUp = 0x49, left = 0x4B, right = 0x4D,
                              end = 0x4F, down = 0x50, pageDown = 0x51, insert = 0x52, del = 0x53;
inline constexpr std::uint8_t ctrlLeft = 0x73, ctrlRight = 0x74, ctrlEnd = 0x75,
                              ctrlPageDown = 0x76, ctrlHome = 0x77, ctrlPageUp = 0x84;
}  // namespace scan

inline constexpr Key charKey(std::uint8_t ch) {
  return Key{ch, 0};
}
inline constexpr Key extendedKey(std::uint8_t code) {
  return Key{0, code};
}

inline constexpr std::uint8_t kEnter = 13, kEscape = 27, kBackspace = 8, kTab = 9, kCtrlC = 3;

}  // namespace zanto
