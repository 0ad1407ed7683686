/*
 * Turns one console key event into zero or more program keys. A key-down goes through keysOfDown,
 * which branches first on whether the event carries a character, and the result is repeated by the
 * event's count. Keypad digits under Alt bypass that and only set altCode_, the one state kept
 * between calls, so events must be passed in the order they happened for the Alt release to
 * deliver its character.
 */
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

constexpr std::uint16_t kVkCancel = 0x03, kVkTab = 0x09, kVkShift = 0x10, kVkMenu = 0x12,
                        kVkTwo = 0x32, kVkNumpad0 = 0x60, kVkNumpad9 = 0x69;

// Without Num Lock the keypad's digits are these keys, told from the cursor
// block's by the missing enhanced flag.
constexpr std::array<std::uint16_t, 10> kKeypadWithoutNumLock{0x2D, 0x23, 0x28, 0x22, 0x25,
                                                              0x0C, 0x27, 0x24, 0x26, 0x21};

bool altHeld(const ConsoleKeyEvent& event) {
  return (event.control & (control::leftAlt | control::rightAlt)) != 0;
}
bool ctrlHeld(const ConsoleKeyEvent& event) {
  return (event.control & (control::leftCtrl | control::rightCtrl)) != 0;
}

bool isAltCodeDigit(const ConsoleKeyEvent& event) {
  if (!altHeld(event) || ctrlHeld(event)) return false;
  if (event.virtualKey >= kVkNumpad0 && event.virtualKey <= kVkNumpad9) return true;
  // The cursor block's Left and the keypad's 4 share code 0x25. With Alt held, the enhanced one
  // goes on to become Alt-Left; the other is a digit of a code.
  return (event.control & control::enhanced) == 0 &&
         std::find(kKeypadWithoutNumLock.begin(), kKeypadWithoutNumLock.end(), event.virtualKey) !=
             kKeypadWithoutNumLock.end();
}

std::vector<Key> keysOfDown(const ConsoleKeyEvent& event) {
  const bool alt = altHeld(event);
  const bool ctrl = ctrlHeld(event);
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
  // Tested before the control characters, or Shift-Tab would come out as the plain Tab it carries.
  if (event.virtualKey == kVkTab && shift) return {extendedKey(kShiftTabScan)};
  if (ch == 0x7F) return {charKey(kBackspace)};  // Ctrl-Backspace
  // Enter, Esc, Backspace, Tab and Ctrl with a letter (Ctrl-C is *Break*).
  if (ch < 0x20) return {charKey(static_cast<std::uint8_t>(ch))};
  const auto byte = unicodeToCp437(ch);
  if (!byte) return {};
  // AltGr sets an Alt and a Ctrl bit together, so AltGr-Q on a German layout yields '@' alone,
  // while Alt-X yields Esc and x.
  if (alt && !ctrl) return {charKey(kEscape), charKey(*byte)};
  return {charKey(*byte)};
}

}  // namespace

std::vector<Key> ConsoleKeys::keysOf(const ConsoleKeyEvent& event) {
  if (!event.down) {
    if (event.virtualKey != kVkMenu) return {};
    // The flag is cleared even when the release has no character, so the next Alt press starts
    // afresh. Alt with keypad 6 and 5 ends here as 'A'.
    const bool code = std::exchange(altCode_, false);
    if (!code || event.character == 0) return {};
    const auto byte = unicodeToCp437(event.character);
    return byte ? std::vector<Key>{charKey(*byte)} : std::vector<Key>{};
  }
  if (isAltCodeDigit(event)) {
    altCode_ = true;
    return {};
  }
  // Shift, Ctrl and Alt themselves (Alt repeats while held) leave a code going.
  if (event.virtualKey < kVkShift || event.virtualKey > kVkMenu) altCode_ = false;
  const std::vector<Key> once = keysOfDown(event);
  std::vector<Key> keys;
  // A repeat of 0 still counts as one press. Alt-X with a repeat of 3 gives Esc x Esc x Esc x,
  // each pair kept together.
  for (std::uint16_t i = 0; i < std::max<std::uint16_t>(event.repeat, 1); ++i)
    keys.insert(keys.end(), once.begin(), once.end());
  return keys;
}

bool isCtrlBreakKey(const ConsoleKeyEvent& event) {
  return event.down && event.virtualKey == kVkCancel && ctrlHeld(event) && event.character == 0;
}

}  // namespace zanto
