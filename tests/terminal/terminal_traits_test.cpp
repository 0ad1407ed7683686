#include "terminal_traits.h"

#include <gtest/gtest.h>

#include <string>

namespace zanto {
namespace {

struct TermCase {
  const char* term;
  bool insideTmux;
  bool decscusr;
};

TEST(TerminalTraitsTest, DecscusrByTerminalFamily) {
  const TermCase cases[] = {
      {"xterm", false, true},
      {"xterm-256color", false, true},
      {"xterm-kitty", false, true},
      {"kitty", false, true},
      {"alacritty", false, true},
      {"foot-extra", false, true},
      {"tmux-256color", false, true},
      {"rxvt-unicode-256color", false, true},
      {"screen", true, true},  // tmux's own default TERM
      {"screen-256color", true, true},
      {"screen", false, false},  // GNU screen
      {"screen-256color", false, false},
      {"linux", false, false},  // the console has a cursor sequence of its own
      {"vt100", false, false},
      {"xtermish", false, false},
      {"", false, false},
  };
  for (const TermCase& c : cases) {
    EXPECT_EQ(understandsDecscusr(c.term, c.insideTmux), c.decscusr)
        << "TERM=" << c.term << (c.insideTmux ? " in tmux" : "");
  }
}

TEST(TerminalTraitsTest, PlusMinusFromTheLineDrawingSet) {
  const std::string vt100 = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  EXPECT_EQ(lineDrawingCharacter(vt100, kPlusMinusKey), 'g');
  EXPECT_EQ(lineDrawingCharacter("+\x10,\x11g\xF1q\xC4", kPlusMinusKey), '\xF1');
  EXPECT_EQ(lineDrawingCharacter("``aaffjjkkqq", kPlusMinusKey), std::nullopt);
  EXPECT_EQ(lineDrawingCharacter("", kPlusMinusKey), std::nullopt);
  EXPECT_EQ(lineDrawingCharacter("agg ", kPlusMinusKey), ' ');  // read in pairs: a g, then g blank
  EXPECT_EQ(lineDrawingCharacter("qqg", kPlusMinusKey),
            std::nullopt);  // a key without its character
}

}  // namespace
}  // namespace zanto
