// The keys without a character and their PC scan codes, alone and with Shift,
// Ctrl or Alt held: what every backend turns its own key events into.
#pragma once

#include <cstdint>

#include "console/keys.h"

namespace zanto {

// clang-format off
enum class NamedKey : std::uint8_t {
  up, down, left, right, home, end, pageUp, pageDown, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12
};
// clang-format on

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// Ctrl wins over Alt, and Alt over Shift, as on the PC keyboard.
Key namedKey(NamedKey name, KeyModifiers modifiers = {});

// Shift-Tab and Ctrl-@ (the NUL byte) have scan codes of their own.
inline constexpr std::uint8_t kShiftTabScan = 0x0F, kCtrlAtScan = 0x03;

}  // namespace zanto
