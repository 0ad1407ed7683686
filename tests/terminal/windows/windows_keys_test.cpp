/*
 * Checks how Windows console key events become the program's keys. One table hands a single event
 * to a fresh reader; a second table sends a run of events through one reader, because the outcome
 * of an Alt release depends on earlier events. Results are compared as lists, since an event may
 * give no key, one key or several. The Ctrl-Break check stands apart: it judges one event without
 * a reader.
 */
#include "terminal/windows/windows_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/key_names.h"

namespace zanto {
namespace {

using control::enhanced;
using control::leftAlt;
using control::leftCtrl;
using control::rightAlt;
using control::shift;

// The event's values run: key down, repeat count, virtual-key code, UTF-16 character, modifier
// flags. The character is 0 for keys that have none, such as the arrows.
struct EventCase {
  // Becomes part of the test's name through the lambda at the end of the table, so it must be
  // unique there and hold only letters, digits or underscores.
  const char* name;
  ConsoleKeyEvent event;
  // Order and number both count: '7' with a repeat count of 3 expects three keys, and Alt with X
  // expects Esc before x. An empty list means the event must give nothing.
  std::vector<Key> keys;
};
// googletest finds this by argument-dependent lookup and prints the name when a case fails, rather
// than the bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) {
  *os << c.name;
}

// Windows virtual-key codes. Letters and digits need no constant, as their code is the ASCII value
// of the capital or digit. A keypad digit with Num Lock is 0x60 plus the digit, so keypad 2 is
// 0x62; without Num Lock the same key arrives as Down, 0x28.
constexpr std::uint16_t kVkLeft = 0x25, kVkHome = 0x24, kVkDelete = 0x2E, kVkEnd = 0x23,
                        kVkInsert = 0x2D, kVkF5 = 0x74, kVkReturn = 0x0D, kVkEscape = 0x1B,
                        kVkBack = 0x08, kVkTab = 0x09, kVkShift = 0x10, kVkMenu = 0x12,
                        kVkNumpad2 = 0x62, kVkNumpad4 = 0x64, kVkNumpad8 = 0x68, kVkDown = 0x28,
                        kVkCancel = 0x03;

class ConsoleKeyTest : public testing::TestWithParam<EventCase> {};

TEST_P(ConsoleKeyTest, Keys) {
  // The reader is a temporary, so nothing remembered about a held Alt passes from one case to the
  // next.
  EXPECT_EQ(ConsoleKeys{}.keysOf(GetParam().event), GetParam().keys);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Events, ConsoleKeyTest, testing::Values(
    EventCase{"Letter", {true, 1, 'A', u'a', 0}, {charKey('a')}},
    EventCase{"ShiftedLetter", {true, 1, 'A', u'A', shift}, {charKey('A')}},
    EventCase{"RepeatCount", {true, 3, '7', u'7', 0}, {charKey('7'), charKey('7'), charKey('7')}},
    EventCase{"KeyUpIgnored", {false, 1, 'A', u'a', 0}, {}},
    EventCase{"LoneModifier", {true, 1, kVkShift, 0, shift}, {}},
    EventCase{"Enter", {true, 1, kVkReturn, u'\r', 0}, {charKey(kEnter)}},
    EventCase{"Esc", {true, 1, kVkEscape, 0x1B, 0}, {charKey(kEscape)}},
    EventCase{"Backspace", {true, 1, kVkBack, 0x08, 0}, {charKey(kBackspace)}},
    EventCase{"CtrlBackspace", {true, 1, kVkBack, 0x7F, leftCtrl}, {charKey(kBackspace)}},
    EventCase{"CtrlCIsAKey", {true, 1, 'C', 0x03, leftCtrl}, {charKey(kCtrlC)}},
    EventCase{"CtrlAt", {true, 1, '2', 0, leftCtrl | shift}, {extendedKey(kCtrlAtScan)}},
    EventCase{"Tab", {true, 1, kVkTab, u'\t', 0}, {charKey(kTab)}},
    EventCase{"ShiftTab", {true, 1, kVkTab, u'\t', shift}, {extendedKey(kShiftTabScan)}},
    EventCase{"Left", {true, 1, kVkLeft, 0, enhanced}, {extendedKey(scan::left)}},
    EventCase{"KeypadHomeWithoutNumLock", {true, 1, kVkHome, 0, 0}, {extendedKey(scan::home)}},
    EventCase{"End", {true, 1, kVkEnd, 0, enhanced}, {extendedKey(scan::end)}},
    EventCase{"Delete", {true, 1, kVkDelete, 0, enhanced}, {extendedKey(scan::del)}},
    EventCase{"Insert", {true, 1, kVkInsert, 0, enhanced}, {extendedKey(scan::insert)}},
    EventCase{"CtrlLeft", {true, 1, kVkLeft, 0, enhanced | leftCtrl}, {extendedKey(scan::ctrlLeft)}},
    EventCase{"CtrlEnd", {true, 1, kVkEnd, 0, enhanced | leftCtrl}, {extendedKey(scan::ctrlEnd)}},
    EventCase{"AltLeft", {true, 1, kVkLeft, 0, enhanced | leftAlt}, {namedKey(NamedKey::left, {false, true, false})}},
    EventCase{"F5", {true, 1, kVkF5, 0, 0}, {extendedKey(scan::f5)}},
    EventCase{"AltLetterIsEscThenLetter", {true, 1, 'X', u'x', leftAlt}, {charKey(kEscape), charKey('x')}},
    EventCase{"AltGrCharacter", {true, 1, 'Q', u'@', leftCtrl | rightAlt}, {charKey('@')}},
    EventCase{"AltGrBrace", {true, 1, '7', u'{', leftCtrl | rightAlt}, {charKey('{')}},
    EventCase{"Cp437Letter", {true, 1, 0xDE, u'\u00e4', 0}, {charKey(0x84)}},
    EventCase{"NotInCp437", {true, 1, 'E', u'\u20ac', leftCtrl | rightAlt}, {}}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

// A run of events through one reader: what an Alt release gives depends on
// what came while Alt was held.
struct SequenceCase {
  const char* name;
  // In order of arrival. An Alt release is a key-up of kVkMenu that may carry a character, and
  // whether that character counts depends on the events before it.
  std::vector<ConsoleKeyEvent> events;
  // The keys of all events joined, so a case does not fix which event gave which key.
  std::vector<Key> keys;
};
void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.name;
}

class ConsoleKeySequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(ConsoleKeySequenceTest, Keys) {
  // One reader must see the whole run. In AltLetterOnce both the Q press and the Alt release carry
  // 'q', yet the expected total is Esc and a single q, which a fresh reader for each event could
  // not tell from a typed keypad code.
  ConsoleKeys reader;
  std::vector<Key> keys;
  for (const ConsoleKeyEvent& event : GetParam().events) {
    const std::vector<Key> some = reader.keysOf(event);
    keys.insert(keys.end(), some.begin(), some.end());
  }
  EXPECT_EQ(keys, GetParam().keys);
}

// Opens each sequence. Its own key-down already has the Alt flag set, while the releases in the
// table carry no flags. CodeTakenOnce uses it twice: both releases carry the degree sign, but the
// second hold has no keypad digit, so only one 0xF8 is expected.
const ConsoleKeyEvent kAltDown{true, 1, kVkMenu, 0, leftAlt};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Events, ConsoleKeySequenceTest, testing::Values(
    // A console that repeats the letter on Alt's release must not type it twice.
    SequenceCase{"AltLetterOnce",
                 {kAltDown, {true, 1, 'Q', u'q', leftAlt}, {false, 1, 'Q', u'q', leftAlt},
                  {false, 1, kVkMenu, u'q', 0}},
                 {charKey(kEscape), charKey('q')}},
    SequenceCase{"AltKeypadCode",
                 {kAltDown, {true, 1, kVkNumpad2, u'2', leftAlt}, {false, 1, kVkNumpad2, u'2', leftAlt},
                  {true, 1, kVkNumpad4, 0, leftAlt}, {false, 1, kVkNumpad4, 0, leftAlt},
                  {true, 1, kVkNumpad8, u'8', leftAlt}, {false, 1, kVkNumpad8, u'8', leftAlt},
                  {false, 1, kVkMenu, u'\u00b0', 0}},
                 {charKey(0xF8)}},
    // Without Num Lock the digits come as the keypad's cursor keys.
    SequenceCase{"AltKeypadCodeWithoutNumLock",
                 {kAltDown, {true, 1, kVkDown, 0, leftAlt}, {false, 1, kVkDown, 0, leftAlt},
                  {false, 1, kVkMenu, u'\u00b0', 0}},
                 {charKey(0xF8)}},
    SequenceCase{"AltCursorBlockDownIsAltDown",
                 {kAltDown, {true, 1, kVkDown, 0, leftAlt | enhanced}, {false, 1, kVkMenu, u'x', 0}},
                 {namedKey(NamedKey::down, {false, true, false})}},
    SequenceCase{"LetterAfterCodeEndsIt",
                 {kAltDown, {true, 1, kVkNumpad2, 0, leftAlt}, {true, 1, 'X', u'x', leftAlt},
                  {false, 1, kVkMenu, u'x', 0}},
                 {charKey(kEscape), charKey('x')}},
    SequenceCase{"CodeTakenOnce",
                 {kAltDown, {true, 1, kVkNumpad2, 0, leftAlt}, {false, 1, kVkMenu, u'\u00b0', 0},
                  kAltDown, {false, 1, kVkMenu, u'\u00b0', 0}},
                 {charKey(0xF8)}}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

TEST(CtrlBreakKey, OnlyTheKeyDownWithCtrlAndNoCharacter) {
  EXPECT_TRUE(isCtrlBreakKey({true, 1, kVkCancel, 0, leftCtrl}));
  // The release has the same code and Ctrl flag as the press; accepting it would report one press
  // twice.
  EXPECT_FALSE(isCtrlBreakKey({false, 1, kVkCancel, 0, leftCtrl}));
  EXPECT_FALSE(isCtrlBreakKey({true, 1, kVkCancel, 0, 0}));
  // Here 3 is the character and not the virtual-key code. Ctrl-C has to stay an ordinary key, as
  // the CtrlCIsAKey case expects.
  EXPECT_FALSE(isCtrlBreakKey({true, 1, 'C', 0x03, leftCtrl}));
}

}  // namespace
}  // namespace zanto
