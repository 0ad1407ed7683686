// A console key event (virtual-key code, character, control state) as the
// program's keys: the same pairs the terminal build decodes. Pure, so that
// every key can be tested without a console.
#pragma once

#include <cstdint>
#include <vector>

#include "console/keys.h"

namespace zanto {

// The parts of a KEY_EVENT_RECORD the keys depend on.
struct ConsoleKeyEvent {
  bool down = true;
  std::uint16_t repeat = 1;
  std::uint16_t virtualKey = 0;
  char16_t character = 0;     // UTF-16; 0 for a key without one
  std::uint32_t control = 0;  // dwControlKeyState
};

// dwControlKeyState's bits.
namespace control {
inline constexpr std::uint32_t rightAlt = 0x01, leftAlt = 0x02, rightCtrl = 0x04, leftCtrl = 0x08,
                               shift = 0x10, enhanced = 0x100;
}  // namespace control

// The keys of each console key event in turn. Nothing for a key-up, a lone
// modifier, or a character code page 437 lacks. Ctrl and Alt together with a
// character is AltGr: the character. Alt with a character reads as Esc and the
// character, as a Linux terminal sends it; Alt with a cursor or function key
// is that key's Alt code. Digits typed on the keypad while Alt is held give
// nothing: the character they make comes with Alt's release, which is taken
// only then (a console may repeat the last character on any Alt release).
class ConsoleKeys {
 public:
  std::vector<Key> keysOf(const ConsoleKeyEvent& event);

 private:
  bool altCode_ = false;  // keypad digits typed since Alt went down
};

// Ctrl-Break as a console sends it when it does not make it a control event.
bool isCtrlBreakKey(const ConsoleKeyEvent& event);

}  // namespace zanto
