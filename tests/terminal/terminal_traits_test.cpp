/*
 * Checks what is worked out about a terminal from its name and its line-drawing string.
 * understandsDecscusr judges from TERM and the presence of tmux whether the cursor-shape sequence
 * can be used. lineDrawingKey turns a CP437 byte into a VT100 key, and lineDrawingCharacter looks
 * such a key up in a string of key and character pairs.
 */
#include "terminal/terminal_traits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zanto {
namespace {

struct TermCase {
  const char* term;
  bool insideTmux;
  bool decscusr;
};

TEST(TerminalTraitsTest, DecscusrByTerminalFamily) {
  // A family name counts alone or before a hyphen, so xterm-kitty passes and xtermish does not.
  // For the screen names insideTmux alone decides.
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
  const char plusMinus = 'g';
  const std::string vt100 = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  EXPECT_EQ(lineDrawingCharacter(vt100, plusMinus), 'g');
  // The character may differ from its key, here g giving F1. In such literals a hex escape
  // swallows any hex digits that follow it.
  EXPECT_EQ(lineDrawingCharacter("+\x10,\x11g\xF1q\xC4", plusMinus), '\xF1');
  EXPECT_EQ(lineDrawingCharacter("``aaffjjkkqq", plusMinus), std::nullopt);
  EXPECT_EQ(lineDrawingCharacter("", plusMinus), std::nullopt);
  EXPECT_EQ(lineDrawingCharacter("agg ", plusMinus), ' ');  // read in pairs: a g, then g blank
  EXPECT_EQ(lineDrawingCharacter("qqg", plusMinus), std::nullopt);  // a key without its character
}

TEST(TerminalTraitsTest, GlyphsOfTheLineDrawingSet) {
  struct GlyphCase {
    std::uint8_t cp437;
    std::optional<char> key;
  };
  // Double lines share the keys of single ones, CD and C4 both giving q, as the VT100 set has
  // single lines only.
  const GlyphCase cases[] = {
      {0xF8, 'f'},          {0xF1, 'g'},                                             // ° ±
      {0xC4, 'q'},          {0xB3, 'x'},          {0xDA, 'l'},         {0xD9, 'j'},  // ─ │ ┌ ┘
      {0xCD, 'q'},          {0xBA, 'x'},          {0xC9, 'l'},         {0xBB, 'k'},  // ═ ║ ╔ ╗
      {0xC8, 'm'},          {0xBC, 'j'},          {0xCC, 't'},         {0xB9, 'u'},  // ╚ ╝ ╠ ╣
      {0xCB, 'w'},          {0xCA, 'v'},          {0xCE, 'n'},                       // ╦ ╩ ╬
      {0xFE, std::nullopt}, {0xAF, std::nullopt}, {'A', std::nullopt},  // ■ » and a letter
  };
  for (const GlyphCase& c : cases) {
    // Made an int because a stream would print the byte as a character.
    EXPECT_EQ(lineDrawingKey(c.cp437), c.key) << "byte " << int{c.cp437};
  }
}

}  // namespace
}  // namespace zanto
