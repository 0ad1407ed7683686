// Code page 437 as the terminal shows it: each byte's Unicode glyph, and a
// one-character ASCII stand-in for terminals without UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

// The glyph of every byte, control bytes included (0x01 is the smiling face).
extern const std::array<char32_t, 256> kCp437Unicode;
// A readable ASCII character for every byte, so that a cell stays one column.
extern const std::array<char, 256> kCp437Ascii;

inline char32_t cp437ToUnicode(std::uint8_t byte) {
  return kCp437Unicode[byte];
}
inline char cp437ToAscii(std::uint8_t byte) {
  return kCp437Ascii[byte];
}
// The byte whose glyph is the code point; printable ASCII maps to itself.
// Control code points give nothing (they are keys, not glyphs).
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);
// The program's texts are kept readable in the source as UTF-8: ASCII passes
// through, every other character becomes its byte, or '?' when it has none.
std::string cp437FromUtf8(std::string_view utf8);
// Printed text for a spooler that renders UTF-8: every byte becomes its glyph,
// but the bytes below 0x20 stay themselves, since on paper CR, LF and FF move
// the paper rather than show a glyph.
std::string cp437ToUtf8Text(std::string_view bytes);
// Every byte as its glyph in UTF-8, control bytes included, as the screen shows them.
std::string cp437ToUtf8Glyphs(std::string_view bytes);
// A code point of the Basic Multilingual Plane (every glyph of the table) as UTF-8.
void appendUtf8(std::string& out, char32_t code);

}  // namespace zanto
