#include "terminal/key_decoder.h"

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
    // Older forms: the modifier alone, in CSI or SS3.
    {"CtrlLeftModifierOnly", "\x1b[5D", extendedKey(scan::ctrlLeft)},
    {"CtrlEndSs3Modifier", "\x1bO5F", extendedKey(scan::ctrlEnd)},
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
    {"KeypadHome", "\x1bOw", extendedKey(scan::home)},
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
    {"StrayContinuation", "\x80x", {charKey('x')}},
    {"NoCp437Glyph",
     "\xe2\x82\xac"
     "x",
     {charKey('x')}},  // the euro sign
    {"CutUtf8", "\xc3x", {charKey('x')}},
    {"TwoKeys", "\x1b[A\x1b[15~", {extendedKey(scan::up), extendedKey(scan::f5)}},
    // Reports and strings a terminal sends, dropped whole, whatever they hold.
    {"X10Mouse", "\x1b[M !!a", {charKey('a')}},
    {"X10MouseHighBytes",
     "\x1b[M\xff\x1b\x7f"
     "a",
     {charKey('a')}},
    {"SgrMousePress", "\x1b[<0;120;45Ma", {charKey('a')}},
    {"SgrMouseRelease", "\x1b[<0;1;1ma", {charKey('a')}},
    {"FocusOut", "\x1b[Oa", {charKey('a')}},
    {"LateCursorReport", "\x1b[12;40Ra", {charKey('a')}},
    {"ModeReport", "\x1b[?2026;2$ya", {charKey('a')}},
    {"OscBel", "\x1b]0;title\aa", {charKey('a')}},
    {"OscSt", "\x1b]11;rgb:0000/0000/0000\x1b\\a", {charKey('a')}},
    {"Dcs", "\x1bP1$r2 q\x1b\\a", {charKey('a')}},
    {"Apc", "\x1b_Gi=1;OK\x1b\\a", {charKey('a')}},
    {"Pm", "\x1b^private\x1b\\a", {charKey('a')}},
    {"Sos", "\x1bXstring\aa", {charKey('a')}},
    {"StringHoldingKeys", "\x1b]2;\x03q\r\xc3\xa9\aa", {charKey('a')}},
    // Any other Esc ends a string and is what it begins.
    {"StringEndedByAKey", "\x1b]0;ti\x1b[Da", {extendedKey(scan::left), charKey('a')}},
    // Alt with an unknown key or a report: dropped with its Esc.
    {"AltUnknownTilde", "\x1b\x1b[99~a", {charKey('a')}},
    // UTF-8 that is no character: overlong, surrogate halves, beyond Unicode.
    {"OverlongQ",
     "\xe0\x81\x91"
     "a",
     {charKey('a')}},  // would be Q (Quit)
    {"OverlongDigit",
     "\xe0\x80\xb1"
     "a",
     {charKey('a')}},
    {"OverlongTwoBytes",
     "\xc0\xb1"
     "a",
     {charKey('a')}},
    {"OverlongFourBytes",
     "\xf0\x80\x80\xb1"
     "a",
     {charKey('a')}},
    {"Surrogate",
     "\xed\xa0\x80"
     "a",
     {charKey('a')}},
    {"BeyondUnicode",
     "\xf4\x90\x80\x80"
     "a",
     {charKey('a')}},
    {"LeadBeyondF4",
     "\xf5\x80\x80\x80"
     "a",
     {charKey('a')}},
    {"LargestThreeBytes",
     "\xef\xbf\xbd"
     "a",
     {charKey('a')}},  // no glyph: dropped
};

INSTANTIATE_TEST_SUITE_P(Keys, SwallowTest, testing::ValuesIn(kSwallowed),
                         [](const auto& param) { return std::string(param.param.name); });

// Esc and a key arrive in one read when a multiplexer held the Esc for its
// escape time or a slow link merged them: Esc is still Esc, and the key is typed.
class EscTest : public testing::TestWithParam<SwallowCase> {};

TEST_P(EscTest, EscBeforeBytesThatAreNoSequenceIsEscThenThoseKeys) {
  const auto& c = GetParam();
  EXPECT_EQ(decodeAll(c.bytes), c.keys);
}

const SwallowCase kEscThenKeys[] = {
    {"Letter", "\x1bx", {charKey(kEscape), charKey('x')}},
    {"CapitalM", "\x1bM", {charKey(kEscape), charKey('M')}},
    {"Digits",
     "\x1b"
     "2800",
     {charKey(kEscape), charKey('2'), charKey('8'), charKey('0'), charKey('0')}},
    {"AfterLetters", "ab\x1bx", {charKey('a'), charKey('b'), charKey(kEscape), charKey('x')}},
    {"Esc", "\x1b\x1b", {charKey(kEscape), charKey(kEscape)}},
    {"ThreeEscAndLeft",
     "\x1b\x1b\x1b[D",
     {charKey(kEscape), extendedKey(0x9B)}},  // the last Esc is Alt
    {"AltKeypad", "\x1b\x1bOw", {namedKey(NamedKey::home, {false, true, false})}},
    {"AltShiftTab", "\x1b\x1b[Z", {charKey(kEscape), extendedKey(0x0F)}},
    // A string's start typed as Alt with a key: Esc and the key.
    {"AltShiftP", "\x1bP", {charKey(kEscape), charKey('P')}},
    {"AltRightBracket", "\x1b]", {charKey(kEscape), charKey(']')}},
    {"CtrlC", "\x1b\x03", {charKey(kEscape), charKey(kCtrlC)}},
    {"Backspace", "\x1b\x7f", {charKey(kEscape), charKey(kBackspace)}},
    {"Enter", "\x1b\r", {charKey(kEscape), charKey(kEnter)}},
    {"Space", "\x1b ", {charKey(kEscape), charKey(' ')}},
    {"EAcute", "\x1b\xc3\xa9", {charKey(kEscape), charKey(0x82)}},
    // ESC O is also Esc and a capital O: only the keys SS3 names are sequences.
    {"CapitalOAndLetter", "\x1bOLd", {charKey(kEscape), charKey('O'), charKey('L'), charKey('d')}},
    {"CapitalOAtTimeout", "\x1bO", {charKey(kEscape), charKey('O')}},
    // A sequence broken off or never finished was no key: its bytes are typed.
    {"BrokenByControl",
     "\x1b[1;\x03",
     {charKey(kEscape), charKey('['), charKey('1'), charKey(';'), charKey(kCtrlC)}},
    {"BrokenByEsc",
     "\x1b[1\x1b[D",
     {charKey(kEscape), charKey('['), charKey('1'), extendedKey(scan::left)}},
    {"LinuxUnknown",
     "\x1b[[Za",
     {charKey(kEscape), charKey('['), charKey('['), charKey('Z'), charKey('a')}},
    {"IncompleteAtTimeout",
     "\x1b[1;5",
     {charKey(kEscape), charKey('['), charKey('1'), charKey(';'), charKey('5')}},
};

INSTANTIATE_TEST_SUITE_P(Keys, EscTest, testing::ValuesIn(kEscThenKeys),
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

TEST(KeyDecoderTest, EscInAReadOfItsOwnOrWithTheNextKeyIsEsc) {
  // 3, Esc, 2800 typed 150 ms apart through a multiplexer: Esc comes with the 2.
  KeyDecoder decoder(true);
  decoder.feed("3", milliseconds(0));
  decoder.feed(
      "\x1b"
      "2",
      milliseconds(150));
  decoder.feed("8", milliseconds(300));
  decoder.feed("0", milliseconds(450));
  decoder.feed("0", milliseconds(600));
  std::vector<Key> keys;
  while (auto key = decoder.take(milliseconds(600))) keys.push_back(*key);
  EXPECT_EQ(keys, (std::vector<Key>{charKey('3'), charKey(kEscape), charKey('2'), charKey('8'),
                                    charKey('0'), charKey('0')}));
  // An Esc that ends one read and a letter that begins the next, within the time-out.
  decoder.feed("\x1b", milliseconds(1000));
  decoder.feed("q", milliseconds(1010));
  EXPECT_EQ(decoder.take(milliseconds(1010)), charKey(kEscape));
  EXPECT_EQ(decoder.take(milliseconds(1010)), charKey('q'));
  EXPECT_EQ(decoder.decideAt(), std::nullopt);
}

TEST(KeyDecoderTest, AnUnfinishedSequenceLongerThanAnyKeyIsGivenUpAtOnce) {
  // 64 KB of ESC [ 1 ; 1 ; ... in reads of 256 bytes, as the terminal reads
  // them: no key, and nothing waits for more bytes to decide.
  std::string bytes = "\x1b[";
  while (bytes.size() < 64 * 1024) bytes += "1;";
  KeyDecoder decoder(true);
  for (std::size_t at = 0; at < bytes.size(); at += 256) {
    decoder.feed(std::string_view(bytes).substr(at, 256), milliseconds(0));
    EXPECT_EQ(decoder.take(milliseconds(0)), std::nullopt) << "after " << at << " bytes";
    EXPECT_EQ(decoder.decideAt(), std::nullopt) << "after " << at << " bytes";
  }
  // Its final byte ends it; what follows is typed.
  decoder.feed("~x\x1b[A", milliseconds(1));
  EXPECT_EQ(decoder.take(milliseconds(1)), charKey('x'));
  EXPECT_EQ(decoder.take(milliseconds(1)), extendedKey(scan::up));
  // Ended by a byte that cannot be in a sequence, that byte is a key of its own.
  decoder.feed(bytes + "\r", milliseconds(2));
  EXPECT_EQ(decoder.take(milliseconds(2)), charKey(kEnter));
  EXPECT_EQ(decoder.take(milliseconds(2)), std::nullopt);
  // A run one byte short of the bound still waits for its final byte.
  KeyDecoder shorter(true);
  shorter.feed("\x1b[" + std::string(kLongestSequence - 3, '1'), milliseconds(0));
  EXPECT_EQ(shorter.take(milliseconds(0)), std::nullopt);
  EXPECT_NE(shorter.decideAt(), std::nullopt);
  shorter.feed("~x", milliseconds(1));
  EXPECT_EQ(shorter.take(milliseconds(1)), charKey('x'));  // the sequence names no key: dropped
}

// Everything read from feeds at the given times, taken a second after the last.
std::vector<Key> keysOfFeeds(const std::vector<std::pair<std::string, milliseconds>>& feeds) {
  KeyDecoder decoder(true);
  std::vector<Key> keys;
  for (const auto& [bytes, at] : feeds) {
    decoder.feed(bytes, at);
    while (auto key = decoder.take(at)) keys.push_back(*key);
  }
  while (auto key = decoder.take(feeds.back().second + milliseconds(1000))) keys.push_back(*key);
  return keys;
}

const std::vector<Key> k123ABC = {charKey('1'), charKey('2'), charKey('3'),
                                  charKey('A'), charKey('B'), charKey('C')};

TEST(KeyDecoderTest, AnUnfinishedSequenceOfAnyLengthEndsAtTheTimeout) {
  // Just under the bound its bytes are typed at the time-out; at it and
  // beyond it is dropped. Either way the keys after the pause are all typed.
  for (const std::size_t ones :
       {kLongestSequence - 3, kLongestSequence - 2, std::size_t{39}, std::size_t{5000}}) {
    const auto keys = keysOfFeeds(
        {{"\x1b[" + std::string(ones, '1'), milliseconds(0)}, {"123ABC", milliseconds(5000)}});
    ASSERT_GE(keys.size(), k123ABC.size()) << ones;
    EXPECT_EQ(std::vector<Key>(keys.end() - 6, keys.end()), k123ABC) << ones << " ones";
    if (ones + 2 >= kLongestSequence) {
      EXPECT_EQ(keys.size(), k123ABC.size()) << ones;
    }
  }
}

TEST(KeyDecoderTest, AStringOrReportCutShortEndsAtItsTimeout) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, milliseconds>> feeds;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"UnterminatedOsc",
       {{"\x1b]0;title", milliseconds(0)}, {"123ABC", milliseconds(1000)}},
       k123ABC},
      {"OscEndingInEsc",
       {{"\x1b]0;title\x1b", milliseconds(0)}, {"123ABC", milliseconds(1000)}},
       k123ABC},
      {"X10Cut",
       {{"\x1b[M ", milliseconds(0)}, {"123ABC", kEscTimeout + milliseconds(1)}},
       k123ABC},
      // Within the time-out what follows still belongs to them.
      {"OscInThreeReads",
       {{"\x1b]0;ti", milliseconds(0)},
        {"tle\x1b", milliseconds(100)},
        {"\\123ABC", milliseconds(200)}},
       k123ABC},
      {"X10InTwoReads", {{"\x1b[M", milliseconds(0)}, {" !!123ABC", milliseconds(10)}}, k123ABC},
      // Alt with P typed, and the next keys after a human pause: no string.
      {"AltShiftPThenKeys",
       {{"\x1bP", milliseconds(0)}, {"123", milliseconds(100)}},
       {charKey(kEscape), charKey('P'), charKey('1'), charKey('2'), charKey('3')}},
      {"AltLeftInTwoReads",
       {{"\x1b\x1b", milliseconds(0)}, {"[D", milliseconds(10)}},
       {extendedKey(0x9B)}},
  };
  for (const Case& c : cases) EXPECT_EQ(keysOfFeeds(c.feeds), c.keys) << c.name;
}

TEST(KeyDecoderTest, Utf8SplitAcrossReadsIsOneCharacter) {
  KeyDecoder decoder(true);
  decoder.feed("\xc2", milliseconds(0));
  EXPECT_EQ(decoder.take(milliseconds(1)), std::nullopt);
  decoder.feed("\xb0", milliseconds(2));
  EXPECT_EQ(decoder.take(milliseconds(2)), charKey(0xF8));
}

TEST(KeyDecoderTest, Latin1InputWithoutUtf8) {
  EXPECT_EQ(decodeAll("\xb0\xe9", false), (std::vector<Key>{charKey(0xF8), charKey(0x82)}));
}

}  // namespace
}  // namespace zanto
