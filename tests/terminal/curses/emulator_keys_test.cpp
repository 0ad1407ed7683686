// The keys of the common terminal emulators, as their installed terminfo
// entries describe them and as they were seen to send them (under Xvfb, keys
// pressed with xdotool): each physical key must give the program key it gives
// in xterm.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/key_names.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_traits.h"

namespace zanto {
namespace {

using std::chrono::milliseconds;

// Loads a terminfo entry for the lifetime of the object.
class Terminfo {
 public:
  explicit Terminfo(const char* term) {
    int error = 0;
    loaded_ = setupterm(term, -1, &error) == OK;
  }
  ~Terminfo() {
    if (loaded_) del_curterm(cur_term);
  }
  Terminfo(const Terminfo&) = delete;
  Terminfo& operator=(const Terminfo&) = delete;
  bool loaded() const { return loaded_; }

  std::vector<KeyString> keyStrings(const char* term) const {
    return terminalKeyStrings(term, [](const char* name) {
      char* value = tigetstr(name);
      if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::string();
      return std::string(value);
    });
  }

 private:
  bool loaded_ = false;
};

std::vector<Key> decodeAll(std::string_view bytes, const std::vector<KeyString>& keyStrings) {
  KeyDecoder decoder(true, keyStrings);
  decoder.feed(bytes, milliseconds(0));
  std::vector<Key> keys;
  while (auto key = decoder.take(milliseconds(1000))) keys.push_back(*key);
  return keys;
}

constexpr KeyModifiers kPlain{}, kShift{true, false, false}, kAlt{false, true, false},
    kCtrl{false, false, true}, kCtrlShift{true, false, true}, kCtrlAlt{false, true, true};

struct EmulatorKey {
  const char* term;
  const char* key;    // the physical key pressed
  const char* bytes;  // what the emulator sends for it
  NamedKey name;      // what xterm's sequence for that key decodes to
  KeyModifiers modifiers;
};
void PrintTo(const EmulatorKey& c, std::ostream* os) {
  *os << c.term << " " << c.key;
}

// clang-format off
const EmulatorKey kEmulatorKeys[] = {
    {"xterm-256color", "Left", "\x1bOD", NamedKey::left, kPlain},
    {"xterm-256color", "Home", "\x1bOH", NamedKey::home, kPlain},
    {"xterm-256color", "Del", "\x1b[3~", NamedKey::del, kPlain},
    {"xterm-256color", "Ctrl-End", "\x1b[1;5F", NamedKey::end, kCtrl},
    {"xterm-256color", "Ctrl-Left", "\x1b[1;5D", NamedKey::left, kCtrl},
    {"xterm-256color", "Shift-Home", "\x1b[1;2H", NamedKey::home, kShift},
    {"xterm-256color", "Alt-Left", "\x1b[1;3D", NamedKey::left, kAlt},
    {"xterm-256color", "Shift-F1", "\x1b[1;2P", NamedKey::f1, kShift},
    // st with keypad transmit on sends its terminfo's strings ...
    {"st-256color", "Del", "\x1b[3~", NamedKey::del, kPlain},
    {"st-256color", "Ins", "\x1b[2~", NamedKey::insert, kPlain},
    {"st-256color", "Home", "\x1b[1~", NamedKey::home, kPlain},
    {"st-256color", "End", "\x1b[4~", NamedKey::end, kPlain},
    {"st-256color", "Ctrl-End", "\x1b[1;5F", NamedKey::end, kCtrl},
    {"st-256color", "Shift-Del", "\x1b[3;2~", NamedKey::del, kShift},
    // ... and without it others, not listed anywhere.
    {"st-256color", "Del, local", "\x1b[P", NamedKey::del, kPlain},
    {"st-256color", "Ins, local", "\x1b[4h", NamedKey::insert, kPlain},
    {"st-256color", "Ctrl-End, local", "\x1b[J", NamedKey::end, kCtrl},
    {"st-256color", "Ctrl-Ins, local", "\x1b[L", NamedKey::insert, kCtrl},
    {"st-256color", "Shift-Del, local", "\x1b[2K", NamedKey::del, kShift},
    {"st-256color", "Shift-Ins, local", "\x1b[4l", NamedKey::insert, kShift},
    {"st-256color", "Shift-End, local", "\x1b[K", NamedKey::end, kShift},
    {"st-256color", "Shift-Home, local", "\x1b[2J", NamedKey::home, kShift},
    {"st-256color", "Home, local", "\x1b[H", NamedKey::home, kPlain},
    {"st", "Del, local", "\x1b[P", NamedKey::del, kPlain},
    // rxvt-unicode: Shift $, Ctrl ^, Ctrl-Shift @, Alt an Esc before the key.
    {"rxvt-unicode-256color", "Home", "\x1b[7~", NamedKey::home, kPlain},
    {"rxvt-unicode-256color", "End", "\x1b[8~", NamedKey::end, kPlain},
    {"rxvt-unicode-256color", "Shift-Home", "\x1b[7$", NamedKey::home, kShift},
    {"rxvt-unicode-256color", "Shift-End", "\x1b[8$", NamedKey::end, kShift},
    {"rxvt-unicode-256color", "Shift-Del", "\x1b[3$", NamedKey::del, kShift},
    {"rxvt-unicode-256color", "Shift-Ins", "\x1b[2$", NamedKey::insert, kShift},
    {"rxvt-unicode-256color", "Ctrl-End", "\x1b[8^", NamedKey::end, kCtrl},
    {"rxvt-unicode-256color", "Ctrl-Home", "\x1b[7^", NamedKey::home, kCtrl},
    {"rxvt-unicode-256color", "Ctrl-Shift-End", "\x1b[8@", NamedKey::end, kCtrlShift},
    {"rxvt-unicode-256color", "Shift-Left", "\x1b[d", NamedKey::left, kShift},
    {"rxvt-unicode-256color", "Shift-Up", "\x1b[a", NamedKey::up, kShift},
    {"rxvt-unicode-256color", "Ctrl-Left", "\x1bOd", NamedKey::left, kCtrl},
    {"rxvt-unicode-256color", "Ctrl-Right", "\x1bOc", NamedKey::right, kCtrl},
    {"rxvt-unicode-256color", "Alt-Left", "\x1b\x1b[D", NamedKey::left, kAlt},
    {"rxvt-unicode-256color", "Alt-Left, application", "\x1b\x1bOD", NamedKey::left, kAlt},
    {"rxvt-unicode-256color", "Alt-F4", "\x1b\x1b[14~", NamedKey::f4, kAlt},
    {"rxvt-unicode-256color", "Alt-Shift-Home", "\x1b\x1b[7$", NamedKey::home, kAlt},
    {"rxvt-unicode-256color", "Ctrl-Alt-Left", "\x1b\x1bOd", NamedKey::left, kCtrlAlt},
    // Its keypad, with keypad transmit on and Num Lock off.
    {"rxvt-unicode-256color", "keypad Home", "\x1bOw", NamedKey::home, kPlain},
    {"rxvt-unicode-256color", "keypad Del", "\x1bOn", NamedKey::del, kPlain},
    {"rxvt-unicode-256color", "keypad Left", "\x1bOt", NamedKey::left, kPlain},
    {"rxvt-unicode-256color", "keypad Ins", "\x1bOp", NamedKey::insert, kPlain},
    {"rxvt-unicode-256color", "keypad Home, local", "\x1b[7~", NamedKey::home, kPlain},
    {"xterm-256color", "keypad Home", "\x1bOH", NamedKey::home, kPlain},
    {"st-256color", "keypad Home", "\x1b[1~", NamedKey::home, kPlain},
    {"st-256color", "keypad Left", "\x1bOt", NamedKey::left, kPlain},
    {"mlterm", "keypad Home", "\x1bOw", NamedKey::home, kPlain},
    {"mlterm", "keypad PgDn", "\x1bOs", NamedKey::pageDown, kPlain},
    // mlterm's keypad with a modifier: SS3 with the modifier as the second parameter.
    {"mlterm", "Shift-keypad Home", "\x1bO0;2w", NamedKey::home, kShift},
    {"mlterm", "Shift-keypad Del", "\x1bO0;2n", NamedKey::del, kShift},
    {"mlterm", "Shift-keypad Ins", "\x1bO0;2p", NamedKey::insert, kShift},
    {"mlterm", "Ctrl-keypad End", "\x1bO0;5q", NamedKey::end, kCtrl},
    {"mlterm", "Ctrl-keypad Left", "\x1bO0;5t", NamedKey::left, kCtrl},
    {"mlterm", "Ctrl-keypad Right", "\x1bO0;5v", NamedKey::right, kCtrl},
    {"mlterm", "Ctrl-keypad Del", "\x1bO0;5n", NamedKey::del, kCtrl},
    {"mlterm", "Alt-keypad Home", "\x1bO0;3w", NamedKey::home, kAlt},
    {"mlterm", "Alt-keypad Del", "\x1bO0;3n", NamedKey::del, kAlt},
    {"kitty", "Home", "\x1bOH", NamedKey::home, kPlain},
    {"kitty", "Ctrl-Del", "\x1b[3;5~", NamedKey::del, kCtrl},
    {"kitty", "Ctrl-Alt-End", "\x1b[1;7F", NamedKey::end, kCtrlAlt},
    {"alacritty", "End", "\x1bOF", NamedKey::end, kPlain},
    {"alacritty", "Shift-End", "\x1b[1;2F", NamedKey::end, kShift},
    {"vte-256color", "Ctrl-Right", "\x1b[1;5C", NamedKey::right, kCtrl},
    {"vte-256color", "Shift-Ins", "\x1b[2;2~", NamedKey::insert, kShift},
    // konsole puts the modifier of F1-F4 in SS3.
    {"konsole", "Shift-F1", "\x1bO2P", NamedKey::f1, kShift},
    {"konsole", "Ctrl-F4", "\x1bO5S", NamedKey::f4, kCtrl},
    {"konsole", "Alt-Home", "\x1b[1;3H", NamedKey::home, kAlt},
    {"mlterm", "Ctrl-Shift-Left", "\x1b[1;6D", NamedKey::left, kCtrlShift},
    {"mlterm", "Del", "\x1b[3~", NamedKey::del, kPlain},
    {"linux", "F1", "\x1b[[A", NamedKey::f1, kPlain},
    {"linux", "Home", "\x1b[1~", NamedKey::home, kPlain},
};
// clang-format on

class EmulatorKeyTest : public testing::TestWithParam<EmulatorKey> {};

TEST_P(EmulatorKeyTest, GivesTheKeyItGivesInXterm) {
  const EmulatorKey& c = GetParam();
  const Terminfo entry(c.term);
  ASSERT_TRUE(entry.loaded()) << "no terminfo entry for " << c.term;
  // Followed by a letter, which must be typed: no key may swallow the next.
  const std::string bytes = std::string(c.bytes) + "z";
  EXPECT_EQ(decodeAll(bytes, entry.keyStrings(c.term)),
            (std::vector<Key>{namedKey(c.name, c.modifiers), charKey('z')}));
}

INSTANTIATE_TEST_SUITE_P(Emulators, EmulatorKeyTest, testing::ValuesIn(kEmulatorKeys),
                         [](const auto& param) {
                           std::string name = std::string(param.param.term) + "_" + param.param.key;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Every key string the entries list decodes, by the common forms alone, to the
// key the capability names: the table read from terminfo only matters for
// terminals unlike these.
TEST(EmulatorKeyStrings, CommonFormsCoverEveryListedKeyString) {
  const char* const terms[] = {"xterm-256color", "st-256color", "rxvt-unicode-256color",
                               "kitty",          "alacritty",   "vte-256color",
                               "konsole",        "mlterm",      "linux"};
  for (const char* term : terms) {
    const Terminfo entry(term);
    ASSERT_TRUE(entry.loaded()) << "no terminfo entry for " << term;
    const auto strings = entry.keyStrings("");  // the entry's alone, no family extras
    EXPECT_GE(strings.size(), 20u) << term;
    for (const KeyString& k : strings) {
      ASSERT_TRUE(k.name) << term;
      EXPECT_EQ(decodeAll(k.bytes + "z", {}),
                (std::vector<Key>{namedKey(*k.name, k.modifiers), charKey('z')}))
          << term << " " << testing::PrintToString(k.bytes);
    }
  }
}

// A terminal unlike any of those: its entry's strings are its keys, also
// where the common forms would read them otherwise or wait for more.
TEST(EmulatorKeyStrings, AnEntrysOwnStringsWin) {
  const std::vector<KeyString> strings =
      terminalKeyStrings("odd", [](const char* name) -> std::string {
        if (std::string(name) == "kdch1") return "\x1b[P";   // would be F1
        if (std::string(name) == "kEND5") return "\x1b[9q";  // would be dropped
        if (std::string(name) == "kbs") return "\x7f";       // not read: a single byte
        return {};
      });
  ASSERT_EQ(strings.size(), 2u);
  EXPECT_EQ(decodeAll("\x1b[P\x1b[9qz", strings),
            (std::vector<Key>{extendedKey(scan::del), extendedKey(scan::ctrlEnd), charKey('z')}));
  // The local forms of st are read only where TERM says st.
  EXPECT_EQ(decodeAll("\x1b[4hz", {}), (std::vector<Key>{charKey('z')}));
}

// The keypad's middle key without Num Lock gives nothing in xterm (ESC O E);
// urxvt sends ESC O u for it, and so do others whatever TERM says.
TEST(EmulatorKeyStrings, KeypadMiddleKeyGivesNothing) {
  const Terminfo entry("rxvt-unicode-256color");
  ASSERT_TRUE(entry.loaded());
  EXPECT_EQ(decodeAll("\x1bOuz", entry.keyStrings("rxvt-unicode-256color")),
            (std::vector<Key>{charKey('z')}));
  EXPECT_EQ(decodeAll("\x1bOuz", {}), (std::vector<Key>{charKey('z')}));
}

// The keypad under the TERM each emulator is run with, as seen under Xvfb with
// xdotool: with Num Lock off a key does what its label says, with it on it
// types its digit. pterm sends its codes whatever Num Lock's state (Num Lock
// itself is PF1), so its keypad always moves.
struct KeypadKey {
  const char* emulator;
  const char* term;
  const char* key;  // the X key pressed
  const char* bytes;
  std::optional<Key> gives;  // none: the key does nothing
};

TEST(EmulatorKeypad, EachKeyDoesWhatItsLabelSays) {
  const Key home = extendedKey(scan::home), up = extendedKey(scan::up),
            pageUp = extendedKey(scan::pageUp), left = extendedKey(scan::left),
            right = extendedKey(scan::right), end = extendedKey(scan::end),
            down = extendedKey(scan::down), pageDown = extendedKey(scan::pageDown),
            ins = extendedKey(scan::insert), del = extendedKey(scan::del);
  const std::optional<Key> nothing;
  // clang-format off
  const KeypadKey cases[] = {
      {"zutty", "xterm-256color", "KP_Home", "\x1bOw", home},
      {"zutty", "xterm-256color", "KP_Up", "\x1bOx", up},
      {"zutty", "xterm-256color", "KP_Prior", "\x1bOy", pageUp},
      {"zutty", "xterm-256color", "KP_Left", "\x1bOt", left},
      {"zutty", "xterm-256color", "KP_Begin", "\x1bOu", nothing},
      {"zutty", "xterm-256color", "KP_Right", "\x1bOv", right},
      {"zutty", "xterm-256color", "KP_End", "\x1bOq", end},
      {"zutty", "xterm-256color", "KP_Down", "\x1bOr", down},
      {"zutty", "xterm-256color", "KP_Next", "\x1bOs", pageDown},
      {"zutty", "xterm-256color", "KP_Insert", "\x1bOp", ins},
      {"zutty", "xterm-256color", "KP_Delete", "\x1bOn", del},
      // With Num Lock on the digits come plain, the operators still in SS3.
      {"zutty", "xterm-256color", "KP_7", "7", charKey('7')},
      {"zutty", "xterm-256color", "KP_Decimal", ".", charKey('.')},
      {"zutty", "xterm-256color", "KP_Multiply", "\x1bOj", charKey('*')},
      {"zutty", "xterm-256color", "KP_Add", "\x1bOk", charKey('+')},
      {"zutty", "xterm-256color", "KP_Subtract", "\x1bOm", charKey('-')},
      {"zutty", "xterm-256color", "KP_Divide", "\x1bOo", charKey('/')},
      {"zutty", "xterm-256color", "KP_Enter", "\x1bOM", charKey(kEnter)},
      {"urxvt", "xterm", "KP_Home", "\x1bOw", home},
      {"urxvt", "xterm", "KP_Begin", "\x1bOu", nothing},
      {"urxvt", "xterm", "KP_Next", "\x1bOs", pageDown},
      {"urxvt", "xterm", "KP_Insert", "\x1bOp", ins},
      {"urxvt", "xterm", "KP_Delete", "\x1bOn", del},
      {"urxvt", "xterm", "KP_7", "7", charKey('7')},
      {"urxvt", "xterm", "KP_Multiply", "*", charKey('*')},
      {"urxvt", "xterm", "KP_Enter", "\r", charKey(kEnter)},
      // Eterm's keypad transmit mode is off: its cursor and editing keys, but
      // for the middle key.
      {"Eterm", "Eterm", "KP_Home", "\x1b[7~", home},
      {"Eterm", "Eterm", "KP_Up", "\x1b[A", up},
      {"Eterm", "Eterm", "KP_Begin", "\x1bOu", nothing},
      {"Eterm", "Eterm", "KP_Delete", "\x1b[3~", del},
      {"Eterm", "Eterm", "KP_7", "7", charKey('7')},
      {"pterm", "xterm", "KP_7", "\x1bOw", home},
      {"pterm", "xterm", "KP_5", "\x1bOu", nothing},
      {"pterm", "xterm", "KP_0", "\x1bOp", ins},
      {"pterm", "xterm", "KP_Decimal", "\x1bOn", del},
      {"pterm", "xterm", "Num_Lock", "\x1bOP", extendedKey(scan::f1)},
      {"pterm", "xterm", "KP_Multiply", "\x1bOR", extendedKey(scan::f3)},
      {"pterm", "xterm", "KP_Add", "\x1bOl", charKey(',')},
      {"pterm", "xterm", "KP_Enter", "\x1bOM", charKey(kEnter)},
  };
  // clang-format on
  for (const KeypadKey& c : cases) {
    SCOPED_TRACE(std::string(c.emulator) + " " + c.key);
    const Terminfo entry(c.term);
    ASSERT_TRUE(entry.loaded()) << "no terminfo entry for " << c.term;
    std::vector<Key> expected;
    if (c.gives) expected.push_back(*c.gives);
    expected.push_back(charKey('z'));
    EXPECT_EQ(decodeAll(std::string(c.bytes) + "z", entry.keyStrings(c.term)), expected);
  }
}

}  // namespace
}  // namespace zanto
