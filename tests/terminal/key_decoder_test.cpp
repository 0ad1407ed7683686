#include "key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zanto {
namespace {

using std::chrono::milliseconds;

// Every key the bytes make when nothing more follows them.
std::vector<Key> decodeAll(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  decoder.feed(bytes, milliseconds(0));
  std::vector<Key> keys;
  while (auto key = decoder.take(milliseconds(1000))) keys.push_back(*key);
  return keys;
}

struct SequenceCase {
  const char* name;
  std::string bytes;
  Key key;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.name;
}

class SequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTest, DecodesToOneKey) {
  const auto& c = GetParam();
  const auto keys = decodeAll(c.bytes);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].ch, c.key.ch);
  EXPECT_EQ(keys[0].scan, c.key.scan);
}

const SequenceCase kSequences[] = {
    // Cursor keys, normal (CSI) and application (SS3) modes.
    {"Up", "\x1b[A", extendedKey(scan::up)},
    {"Down", "\x1b[B", extendedKey(scan::down)},
    {"Right", "\x1b[C", extendedKey(scan::right)},
    {"Left", "\x1b[D", extendedKey(scan::left)},
    {"UpSs3", "\x1bOA", extendedKey(scan::up)},
    {"LeftSs3", "\x1bOD", extendedKey(scan::left)},
    // Home and End in every form terminals send.
    {"HomeCsi", "\x1b[H", extendedKey(scan::home)},
    {"EndCsi", "\x1b[F", extendedKey(scan::end)},
    {"HomeSs3", "\x1bOH", extendedKey(scan::home)},
    {"EndSs3", "\x1bOF", extendedKey(scan::end)},
    {"Home1", "\x1b[1~", extendedKey(scan::home)},
    {"End4", "\x1b[4~", extendedKey(scan::end)},
    {"Home7", "\x1b[7~", extendedKey(scan::home)},
    {"End8", "\x1b[8~", extendedKey(scan::end)},
    {"Insert", "\x1b[2~", extendedKey(scan::insert)},
    {"Delete", "\x1b[3~", extendedKey(scan::del)},
    {"PageUp", "\x1b[5~", extendedKey(scan::pageUp)},
    {"PageDown", "\x1b[6~", extendedKey(scan::pageDown)},
    // Ctrl with the editing keys (xterm's modifier 5, rxvt's ^ and SS3 a-d).
    {"CtrlLeft", "\x1b[1;5D", extendedKey(scan::ctrlLeft)},
    {"CtrlRight", "\x1b[1;5C", extendedKey(scan::ctrlRight)},
    {"CtrlEnd", "\x1b[1;5F", extendedKey(scan::ctrlEnd)},
    {"CtrlHome", "\x1b[1;5H", extendedKey(scan::ctrlHome)},
    {"CtrlEndTilde", "\x1b[4;5~", extendedKey(scan::ctrlEnd)},
    {"CtrlEndRxvt", "\x1b[8^", extendedKey(scan::ctrlEnd)},
    {"CtrlPageDown", "\x1b[6;5~", extendedKey(scan::ctrlPageDown)},
    {"CtrlPageUp", "\x1b[5;5~", extendedKey(scan::ctrlPageUp)},
    {"CtrlLeftRxvt", "\x1bOd", extendedKey(scan::ctrlLeft)},
    {"CtrlShiftLeft", "\x1b[1;6D", extendedKey(scan::ctrlLeft)},
    {"ShiftLeftIsLeft", "\x1b[1;2D", extendedKey(scan::left)},
    {"AltLeft", "\x1b[1;3D", extendedKey(0x9B)},
    {"CtrlUp", "\x1b[1;5A", extendedKey(0x8D)},
    // Function keys: SS3 P-S, CSI n~, the Linux console's [[A-E, with modifiers.
    {"F1Ss3", "\x1bOP", extendedKey(scan::f1)},
    {"F4Ss3", "\x1bOS", extendedKey(scan::f4)},
    {"F1Tilde", "\x1b[11~", extendedKey(scan::f1)},
    {"F5", "\x1b[15~", extendedKey(scan::f5)},
    {"F6", "\x1b[17~", extendedKey(scan::f6)},
    {"F10", "\x1b[21~", extendedKey(scan::f10)},
    {"F11", "\x1b[23~", extendedKey(scan::f11)},
    {"F12", "\x1b[24~", extendedKey(scan::f12)},
    {"F1Linux", "\x1b[[A", extendedKey(scan::f1)},
    {"F5Linux", "\x1b[[E", extendedKey(scan::f5)},
    {"ShiftF1", "\x1b[1;2P", extendedKey(0x54)},
    {"CtrlF5", "\x1b[15;5~", extendedKey(0x62)},
    {"ShiftTab", "\x1b[Z", extendedKey(0x0F)},
    // Single bytes.
    {"Delete7F", "\x7f", charKey(kBackspace)},
    {"CtrlH", "\x08", charKey(kBackspace)},
    {"Enter", "\r", charKey(kEnter)},
    {"CtrlJ", "\n", charKey(10)},
    {"CtrlC", "\x03", charKey(kCtrlC)},
    {"CtrlS", "\x13", charKey(19)},
    {"Tab", "\t", charKey(kTab)},
    {"CtrlAt", std::string(1, '\0'), extendedKey(0x03)},
    {"Letter", "a", charKey('a')},
    {"KeypadEnter", "\x1bOM", charKey(kEnter)},
    {"Keypad7", "\x1bOw", charKey('7')},
    // UTF-8 of code page 437 glyphs types their bytes.
    {"Degree", "\xc2\xb0", charKey(0xF8)},
    {"PlusMinus", "\xc2\xb1", charKey(0xF1)},
    {"Guillemet", "\xc2\xbb", charKey(0xAF)},
    {"EAcute", "\xc3\xa9", charKey(0x82)},
    {"BoxHorizontal", "\xe2\x94\x80", charKey(0xC4)},
};

INSTANTIATE_TEST_SUITE_P(Keys, SequenceTest, testing::ValuesIn(kSequences),
                         [](const auto& param) { return std::string(param.param.name); });

struct SwallowCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;  // what is left once the unknown part is dropped
};
void PrintTo(const SwallowCase& c, std::ostream* os) {
  *os << c.name;
}

class SwallowTest : public testing::TestWithParam<SwallowCase> {};

TEST_P(SwallowTest, DropsUnknownBytesWhole) {
  const auto& c = GetParam();
  EXPECT_EQ(decodeAll(c.bytes), c.keys);
}

const SwallowCase kSwallowed[] = {
    {"UnknownFinal", "\x1b[1;5Xa", {charKey('a')}},
    {"UnknownTilde", "\x1b[99~a", {charKey('a')}},
    {"PrivateReply", "\x1b[?1;2ca", {charKey('a')}},
    {"FocusIn", "\x1b[Ia", {charKey('a')}},
    {"BrokenByControl", "\x1b[1;\x03", {charKey(kCtrlC)}},
    {"BrokenByEsc", "\x1b[1\x1b[D", {extendedKey(scan::left)}},
    {"LinuxUnknown", "\x1b[[Za", {charKey('a')}},
    {"StrayContinuation", "\x80x", {charKey('x')}},
    {"NoCp437Glyph",
     "\xe2\x82\xac"
     "x",
     {charKey('x')}},  // the euro sign
    {"CutUtf8", "\xc3x", {charKey('x')}},
    {"TwoKeys", "\x1b[A\x1b[15~", {extendedKey(scan::up), extendedKey(scan::f5)}},
    {"EscThenLetter", "\x1bx", {charKey(kEscape), charKey('x')}},
    {"EscEsc", "\x1b\x1b", {charKey(kEscape), charKey(kEscape)}},
    {"IncompleteAtTimeout", "\x1b[1;5", {}},
};

INSTANTIATE_TEST_SUITE_P(Keys, SwallowTest, testing::ValuesIn(kSwallowed),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(KeyDecoderTest, LoneEscWaitsForItsTimeout) {
  KeyDecoder decoder(true);
  decoder.feed("\x1b", milliseconds(100));
  EXPECT_EQ(decoder.take(milliseconds(100) + kEscTimeout - milliseconds(1)), std::nullopt);
  ASSERT_TRUE(decoder.decideAt());
  EXPECT_EQ(*decoder.decideAt(), milliseconds(100) + kEscTimeout);
  EXPECT_EQ(decoder.take(milliseconds(100) + kEscTimeout), charKey(kEscape));
  EXPECT_EQ(decoder.decideAt(), std::nullopt);
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder(true);
  decoder.feed("\x1b", milliseconds(0));
  decoder.feed("[1;", milliseconds(10));
  EXPECT_EQ(decoder.take(milliseconds(20)), std::nullopt);
  decoder.feed("5D", milliseconds(100));  // a begun sequence may take longer than a lone Esc
  EXPECT_EQ(decoder.take(milliseconds(100)), extendedKey(scan::ctrlLeft));
  EXPECT_EQ(decoder.take(milliseconds(500)), std::nullopt);
}

TEST(KeyDecoderTest, EscFollowedLateIsEscThenTheKey) {
  KeyDecoder decoder(true);
  decoder.feed("\x1b", milliseconds(0));
  decoder.feed("[A", kEscTimeout + milliseconds(5));
  EXPECT_EQ(decoder.take(kEscTimeout + milliseconds(5)), charKey(kEscape));
  EXPECT_EQ(decoder.take(kEscTimeout + milliseconds(5)), charKey('['));
  EXPECT_EQ(decoder.take(kEscTimeout + milliseconds(5)), charKey('A'));
}

TEST(KeyDecoderTest, Utf8SplitAcrossReadsIsOneCharacter) {
  KeyDecoder decoder(true);
  decoder.feed("\xc2", milliseconds(0));
  EXPECT_EQ(decoder.take(milliseconds(1)), std::nullopt);
  decoder.feed("\xb0", milliseconds(2));
  EXPECT_EQ(decoder.take(milliseconds(2)), charKey(0xF8));
}

// What the bytes make when they came in one read while the program waited.
std::vector<Key> decodeBurst(std::string_view bytes) {
  KeyDecoder decoder(true);
  decoder.feed(bytes, milliseconds(0), Arrival::burst);
  std::vector<Key> keys;
  while (auto key = decoder.take(milliseconds(1000))) keys.push_back(*key);
  return keys;
}

struct BurstCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};
void PrintTo(const BurstCase& c, std::ostream* os) {
  *os << c.name;
}

class BurstTest : public testing::TestWithParam<BurstCase> {};

TEST_P(BurstTest, EscAndAKeyInOneBurstIsAltKey) {
  const auto& c = GetParam();
  EXPECT_EQ(decodeBurst(c.bytes), c.keys);
}

const BurstCase kBursts[] = {
    {"AltX", "\x1bx", {extendedKey(0x2D)}},
    {"AltShiftQ", "\x1bQ", {extendedKey(0x10)}},
    {"AltA",
     "\x1b"
     "a",
     {extendedKey(0x1E)}},
    {"AltM", "\x1bm", {extendedKey(0x32)}},
    {"Alt1",
     "\x1b"
     "1",
     {extendedKey(0x78)}},
    {"Alt0",
     "\x1b"
     "0",
     {extendedKey(0x81)}},
    {"AltShift1", "\x1b!", {extendedKey(0x78)}},
    {"AltEquals", "\x1b=", {extendedKey(0x83)}},
    {"AltSlash", "\x1b/", {extendedKey(0x35)}},
    {"AltBackspace", "\x1b\x7f", {extendedKey(0x0E)}},
    {"AltEnter", "\x1b\r", {extendedKey(0x1C)}},
    {"LettersThenAlt", "ab\x1bx", {charKey('a'), charKey('b'), extendedKey(0x2D)}},
    // Sequences are not Alt keys, and characters without a PC Alt key stay two keys.
    {"CursorKey", "\x1b[A", {extendedKey(scan::up)}},
    {"Ss3Key", "\x1bOP", {extendedKey(scan::f1)}},
    {"EscEsc", "\x1b\x1b", {charKey(kEscape), charKey(kEscape)}},
    {"EscCtrlC", "\x1b\x03", {charKey(kEscape), charKey(kCtrlC)}},
    {"EscSpace", "\x1b ", {charKey(kEscape), charKey(' ')}},
    {"EscEAcute", "\x1b\xc3\xa9", {charKey(kEscape), charKey(0x82)}},
};

INSTANTIATE_TEST_SUITE_P(Keys, BurstTest, testing::ValuesIn(kBursts),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(KeyDecoderTest, EscTypedAheadThenLetterStaysTwoKeys) {
  // Both piled up while the program was busy: one read, but typed apart.
  EXPECT_EQ(decodeAll("\x1bq"), (std::vector<Key>{charKey(kEscape), charKey('q')}));
  // An Esc that ends one read and a letter that begins the next were two presses.
  KeyDecoder decoder(true);
  decoder.feed("\x1b", milliseconds(0), Arrival::burst);
  decoder.feed("q", milliseconds(10), Arrival::burst);
  EXPECT_EQ(decoder.take(milliseconds(10)), charKey(kEscape));
  EXPECT_EQ(decoder.take(milliseconds(10)), charKey('q'));
  // A typed-ahead Esc before a burst that is itself Alt and a letter.
  decoder.feed("\x1b", milliseconds(20), Arrival::typedAhead);
  decoder.feed("\x1bq", milliseconds(30), Arrival::burst);
  EXPECT_EQ(decoder.take(milliseconds(30)), charKey(kEscape));
  EXPECT_EQ(decoder.take(milliseconds(30)), extendedKey(0x10));
  EXPECT_EQ(decoder.take(milliseconds(1000)), std::nullopt);
}

TEST(KeyDecoderTest, Latin1InputWithoutUtf8) {
  EXPECT_EQ(decodeAll("\xb0\xe9", false), (std::vector<Key>{charKey(0xF8), charKey(0x82)}));
}

}  // namespace
}  // namespace zanto
