#include "web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.h"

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
    testing::Values(
        BrowserCase{"a", kPlain, false, {charKey('a')}},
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
        BrowserCase{"ArrowLeft", kAlt, false, {}},  // the browser's back
        BrowserCase{"PageDown", kCtrl, false, {}},  // the browser's next tab
        BrowserCase{"End", kCtrl, false, {extendedKey(scan::ctrlEnd)}},
        BrowserCase{"Insert", kPlain, false, {extendedKey(scan::insert)}},
        BrowserCase{"Insert", kShift, false, {}},  // paste
        BrowserCase{"Insert", kCtrl, false, {}},   // copy
        BrowserCase{"Delete", kPlain, false, {extendedKey(scan::del)}},
        BrowserCase{"F5", kPlain, false, {}},  // reload
        BrowserCase{"F6", kPlain, false, {}},  // the way out to the address bar
        BrowserCase{"F12", kShift, false, {}}, BrowserCase{"c", kCtrl, false, {charKey(kCtrlC)}},
        BrowserCase{"C", kCtrl, false, {charKey(kCtrlC)}},  // with Caps Lock
        BrowserCase{"f", kCtrl, false, {}},       // find, though the editor has it as word right
        BrowserCase{"r", kCtrl, false, {}},       // reload
        BrowserCase{"p", kCtrl, false, {}},       // the browser's print
        BrowserCase{"l", kCtrl, false, {}},       // the editor only beeps
        BrowserCase{"C", kCtrlShift, false, {}},  // developer tools and the like
        BrowserCase{"x", kAlt, false, {}},        // the browser's menus
        BrowserCase{"é", kAlt, false, {}}, BrowserCase{"@", kAltGr, false, {charKey('@')}},
        BrowserCase{"a", kPlain, true, {}}, BrowserCase{"ArrowLeft", kPlain, true, {}},
        BrowserCase{"Shift", kShift, false, {}}, BrowserCase{"Unidentified", kPlain, false, {}},
        BrowserCase{"Dead", kPlain, false, {}}));

// Every named key the page takes gives the pair the terminal decoder gives for
// its xterm sequence with the same modifiers, so the program cannot tell the
// builds apart; the keys it leaves to the browser are listed above.
TEST(BrowserKeys, NamedKeysMatchTheTerminalDecoder) {
  struct Named {
    const char* browser;
    const char* xterm;  // CSI sequence with a modifier placeholder: %d
  };
  const Named named[] = {{"ArrowUp", "\x1b[1;%dA"},    {"ArrowDown", "\x1b[1;%dB"},
                         {"ArrowRight", "\x1b[1;%dC"}, {"ArrowLeft", "\x1b[1;%dD"},
                         {"Home", "\x1b[1;%dH"},       {"End", "\x1b[1;%dF"},
                         {"Insert", "\x1b[2;%d~"},     {"Delete", "\x1b[3;%d~"},
                         {"PageUp", "\x1b[5;%d~"},     {"PageDown", "\x1b[6;%d~"}};
  const KeyModifiers modifiers[] = {kPlain, kShift, kCtrl};
  const int xtermModifier[] = {1, 2, 5};
  int taken = 0;
  for (const Named& n : named) {
    for (int m = 0; m < 3; ++m) {
      const auto keys = keysForBrowserEvent(n.browser, modifiers[m], false);
      if (keys.empty()) continue;
      ++taken;
      char sequence[16];
      std::snprintf(sequence, sizeof sequence, n.xterm, xtermModifier[m]);
      const DecodeStep step = decodeKey(sequence, false, true);
      ASSERT_TRUE(step.key) << sequence;
      EXPECT_EQ(keys, std::vector<Key>{*step.key}) << n.browser << " modifier " << xtermModifier[m];
    }
  }
  // Plain and shifted, all ten; with Ctrl, the editor's Ctrl-Left, Ctrl-Right and Ctrl-End.
  EXPECT_EQ(taken, 10 + 8 + 3);
}

}  // namespace
}  // namespace zanto
