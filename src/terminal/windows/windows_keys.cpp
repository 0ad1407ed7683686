#include "terminal/windows/windows_keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/cp437.h"
#include "console/key_names.h"

namespace zanto {
namespace {

// Virtual-key codes of the keys without a character.
constexpr std::array<std::pair<std::uint16_t, NamedKey>, 22> kNamedKeys{{
    {0x26, NamedKey::up},     {0x28, NamedKey::down},     {0x25, NamedKey::left},
    {0x27, NamedKey::right},  {0x24, NamedKey::home},     {0x23, NamedKey::end},
    {0x21, NamedKey::pageUp}, {0x22, NamedKey::pageDown}, {0x2D, NamedKey::insert},
    {0x2E, NamedKey::del},    {0x70, NamedKey::f1},       {0x71, NamedKey::f2},
    {0x72, NamedKey::f3},     {0x73, NamedKey::f4},       {0x74, NamedKey::f5},
    {0x75, NamedKey::f6},     {0x76, NamedKey::f7},       {0x77, NamedKey::f8},
    {0x78, NamedKey::f9},     {0x79, NamedKey::f10},      {0x7A, NamedKey::f11},
    {0x7B, NamedKey::f12},
}};

constexpr std::uint16_t kVkTab = 0x09, kVkMenu = 0x12, kVkTwo = 0x32;

std::vector<Key> keysOfDown(const ConsoleKeyEvent& event) {
  const bool alt = (event.control & (control::leftAlt | control::rightAlt)) != 0;
  const bool ctrl = (event.control & (control::leftCtrl | control::rightCtrl)) != 0;
  const bool shift = (event.control & control::shift) != 0;
  const char16_t ch = event.character;
  // The numeric keypad without Num Lock gives the cursor keys with no character.
  if (ch == 0) {
    for (const auto& [vk, name] : kNamedKeys) {
      if (vk == event.virtualKey) return {namedKey(name, {shift, alt, ctrl})};
    }
    if (ctrl && event.virtualKey == kVkTwo) return {extendedKey(kCtrlAtScan)};
    return {};
  }
  if (event.virtualKey == kVkTab && shift) return {extendedKey(kShiftTabScan)};
  if (ch == 0x7F) return {charKey(kBackspace)};  // Ctrl-Backspace
  // Enter, Esc, Backspace, Tab and Ctrl with a letter (Ctrl-C is *Break*).
  if (ch < 0x20) return {charKey(static_cast<std::uint8_t>(ch))};
  const auto byte = unicodeToCp437(ch);
  if (!byte) return {};
  if (alt && !ctrl) return {charKey(kEscape), charKey(*byte)};
  return {charKey(*byte)};
}

}  // namespace

std::vector<Key> keysOfConsoleEvent(const ConsoleKeyEvent& event) {
  if (!event.down) {
    // Alt held while digits are typed on the keypad makes a character on Alt's release.
    if (event.virtualKey != kVkMenu || event.character == 0) return {};
    const auto byte = unicodeToCp437(event.character);
    return byte ? std::vector<Key>{charKey(*byte)} : std::vector<Key>{};
  }
  const std::vector<Key> once = keysOfDown(event);
  std::vector<Key> keys;
  for (std::uint16_t i = 0; i < std::max<std::uint16_t>(event.repeat, 1); ++i)
    keys.insert(keys.end(), once.begin(), once.end());
  return keys;
}

}  // namespace zanto
