/*
 * Checks the code page 437 conversions: byte to Unicode glyph, byte to plain ASCII fallback, glyph
 * back to byte, and whole strings to UTF-8. Single bytes are tested first, then strings built from
 * them. The two string functions differ in control bytes: one keeps them as controls, the other
 * draws their glyphs.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace zanto {
namespace {

struct GlyphCase {
  std::uint8_t byte;
  char32_t unicode;
  char ascii;
};

// The bytes the program writes besides ASCII, and a few landmarks of the table.
const GlyphCase kGlyphs[] = {
    {0xC4, U'\u2500', '-'}, {0xB3, U'\u2502', '|'}, {0xDA, U'\u250C', '+'}, {0xBF, U'\u2510', '+'},
    {0xC0, U'\u2514', '+'}, {0xD9, U'\u2518', '+'}, {0xCD, U'\u2550', '='}, {0xBA, U'\u2551', '|'},
    {0xC9, U'\u2554', '+'}, {0xBB, U'\u2557', '+'}, {0xC8, U'\u255A', '+'}, {0xBC, U'\u255D', '+'},
    {0xCC, U'\u2560', '+'}, {0xB9, U'\u2563', '+'}, {0xCB, U'\u2566', '+'}, {0xCA, U'\u2569', '+'},
    {0xCE, U'\u256C', '+'}, {0xFE, U'\u25A0', '#'}, {0xAF, U'\u00BB', '>'}, {0xF8, U'\u00B0', 'o'},
    {0xF1, U'\u00B1', '+'}, {'A', U'A', 'A'},       {' ', U' ', ' '},       {0x00, U' ', ' '},
    {0x01, U'\u263A', 'o'}, {0x7F, U'\u2302', '^'}, {0x80, U'\u00C7', 'C'}, {0xE1, U'\u00DF', 'B'},
    {0xFF, U'\u00A0', ' '},
};

TEST(Cp437Test, GlyphsAndFallbacks) {
  for (const auto& c : kGlyphs) {
    // The braces turn the byte into an int so that a failure prints a number, not a raw character.
    EXPECT_EQ(cp437ToUnicode(c.byte), c.unicode) << int{c.byte};
    EXPECT_EQ(cp437ToAscii(c.byte), c.ascii) << int{c.byte};
  }
}

TEST(Cp437Test, EveryByteHasItsOwnGlyphAndAPrintableFallback) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const char a = cp437ToAscii(byte);
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << b;
    if (b != 0) {  // 0 and 0x20 are both blank
      // insert reports false for a glyph already seen, which would make the way back to a byte
      // ambiguous.
      EXPECT_TRUE(seen.insert(cp437ToUnicode(byte)).second) << b;
    }
  }
}

TEST(Cp437Test, GlyphsMapBackToTheirBytes) {
  for (int b = 0x20; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    // 0x7F is left out here, as are the control bytes below 0x20.
    if (b == 0x7F) continue;
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(byte)), byte) << b;
  }
  EXPECT_EQ(unicodeToCp437(U'\r'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\u263A'), std::nullopt);  // the glyph of a control byte
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);
}

TEST(Cp437Test, PrintedTextKeepsControlsAndTurnsEveryOtherByteIntoItsGlyph) {
  // The literal is split after \xF8 because the F would otherwise be read as another hex digit.
  EXPECT_EQ(cp437ToUtf8Text("60\xF8"
                            "F\r\n\xC4\xCD\f\r\n"),
            "60°F\r\n─═\f\r\n");
  std::string glyphs;
  for (int b = 0x20; b < 256; ++b) {
    if (b != 0x7F) glyphs += static_cast<char>(b);
  }
  // Back through the decoder the program uses for its own texts: no byte lost.
  EXPECT_EQ(cp437FromUtf8(cp437ToUtf8Text(glyphs)), glyphs);
  std::string controls;
  // Appending one character at a time keeps the zero byte inside the string, so it is tested as
  // well.
  for (int b = 0; b < 0x20; ++b) controls += static_cast<char>(b);
  EXPECT_EQ(cp437ToUtf8Text(controls), controls);
}

TEST(Cp437Test, GlyphsOfControlBytesAndBoxDrawing) {
  // Byte 0x01 becomes a visible glyph here, while cp437ToUtf8Text leaves it alone. The blank after
  // \xB3 also stops the hex escape from taking in the a.
  EXPECT_EQ(cp437ToUtf8Glyphs("\x01\xC4\xB3 a"), "\u263A\u2500\u2502 a");
}

}  // namespace
}  // namespace zanto
