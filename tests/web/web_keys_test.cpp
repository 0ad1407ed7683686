#include "web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder.h"

namespace zanto {
namespace {

struct BrowserCase {
  const char* key;
  KeyModifiers modifiers;
  bool meta;
  std::vector<Key> expected;
};

constexpr KeyModifiers kPlain{}, kShift{true, false, false}, kAlt{false, true, false},
    kCtrl{false, false, true}, kCtrlShift{true, false, true}, kAltGr{false, true, true};

class BrowserKeyTest : public testing::TestWithParam<BrowserCase> {};

TEST_P(BrowserKeyTest, GivesTheTerminalsPairs) {
  const BrowserCase& c = GetParam();
  EXPECT_EQ(keysForBrowserEvent(c.key, c.modifiers, c.meta), c.expected) << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BrowserKeyTest,
    testing::Values(BrowserCase{"a", kPlain, false, {charKey('a')}},
                    BrowserCase{"A", kShift, false, {charKey('A')}},
                    BrowserCase{"°", kPlain, false, {charKey(0xF8)}},
                    BrowserCase{"é", kPlain, false, {charKey(0x82)}},
                    BrowserCase{"€", kPlain, false, {}},  // not in code page 437
                    BrowserCase{"Enter", kPlain, false, {charKey(kEnter)}},
                    BrowserCase{"Escape", kPlain, false, {charKey(kEscape)}},
                    BrowserCase{"Backspace", kPlain, false, {charKey(kBackspace)}},
                    BrowserCase{"Tab", kPlain, false, {charKey(kTab)}},
                    BrowserCase{"Tab", kShift, false, {extendedKey(kShiftTabScan)}},
                    BrowserCase{"Tab", kCtrl, false, {}},
                    BrowserCase{"ArrowLeft", kPlain, false, {extendedKey(scan::left)}},
                    BrowserCase{"ArrowLeft", kCtrl, false, {extendedKey(scan::ctrlLeft)}},
                    BrowserCase{"ArrowRight", kCtrl, false, {extendedKey(scan::ctrlRight)}},
                    BrowserCase{"ArrowLeft", kAlt, false, {extendedKey(0x9B)}},
                    BrowserCase{"End", kCtrl, false, {extendedKey(scan::ctrlEnd)}},
                    BrowserCase{"Insert", kPlain, false, {extendedKey(scan::insert)}},
                    BrowserCase{"Delete", kPlain, false, {extendedKey(scan::del)}},
                    BrowserCase{"F1", kPlain, false, {extendedKey(scan::f1)}},
                    BrowserCase{"F12", kShift, false, {extendedKey(0x88)}},
                    BrowserCase{"c", kCtrl, false, {charKey(kCtrlC)}},
                    BrowserCase{"f", kCtrl, false, {charKey(6)}},  // the editor's word right
                    BrowserCase{"p", kCtrl, false, {}},            // the browser's print
                    BrowserCase{"l", kCtrl, false, {}},            // the editor only beeps
                    BrowserCase{"C", kCtrlShift, false, {}},       // developer tools and the like
                    BrowserCase{"x", kAlt, false, {charKey(kEscape), charKey('x')}},
                    BrowserCase{"Q", kAlt, false, {charKey(kEscape), charKey('Q')}},
                    BrowserCase{"é", kAlt, false, {charKey(kEscape), charKey(0x82)}},
                    BrowserCase{"@", kAltGr, false, {charKey('@')}},
                    BrowserCase{"a", kPlain, true, {}}, BrowserCase{"ArrowLeft", kPlain, true, {}},
                    BrowserCase{"Shift", kShift, false, {}},
                    BrowserCase{"Unidentified", kPlain, false, {}},
                    BrowserCase{"Dead", kPlain, false, {}}));

// Every named key gives the pair the terminal decoder gives for its xterm
// sequence with the same modifiers, so the program cannot tell the builds apart.
TEST(BrowserKeys, NamedKeysMatchTheTerminalDecoder) {
  struct Named {
    const char* browser;
    const char* xterm;  // CSI sequence with a modifier placeholder: %d
  };
  const Named named[] = {
      {"ArrowUp", "\x1b[1;%dA"},   {"ArrowDown", "\x1b[1;%dB"}, {"ArrowRight", "\x1b[1;%dC"},
      {"ArrowLeft", "\x1b[1;%dD"}, {"Home", "\x1b[1;%dH"},      {"End", "\x1b[1;%dF"},
      {"Insert", "\x1b[2;%d~"},    {"Delete", "\x1b[3;%d~"},    {"PageUp", "\x1b[5;%d~"},
      {"PageDown", "\x1b[6;%d~"},  {"F1", "\x1b[1;%dP"},        {"F5", "\x1b[15;%d~"},
      {"F10", "\x1b[21;%d~"},      {"F12", "\x1b[24;%d~"}};
  const KeyModifiers modifiers[] = {kPlain, kShift, kAlt, kCtrl};
  const int xtermModifier[] = {1, 2, 3, 5};
  for (const Named& n : named) {
    for (int m = 0; m < 4; ++m) {
      char sequence[16];
      std::snprintf(sequence, sizeof sequence, n.xterm, xtermModifier[m]);
      const DecodeStep step = decodeKey(sequence, false, true);
      ASSERT_TRUE(step.key) << sequence;
      EXPECT_EQ(keysForBrowserEvent(n.browser, modifiers[m], false), std::vector<Key>{*step.key})
          << n.browser << " modifier " << xtermModifier[m];
    }
  }
}

}  // namespace
}  // namespace zanto
