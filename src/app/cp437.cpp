/*
 * Decodes UTF-8 one character at a time and replaces each non-ASCII one by its byte from a small
 * table, searched from front to back.
 */
#include "cp437.h"

#include <array>
#include <cstdint>

namespace zanto {
namespace {

struct Glyph {
  char32_t code;
  std::uint8_t byte;
};

constexpr std::array<Glyph, 22> kGlyphs{{
    {U'─', 0xC4}, {U'│', 0xB3}, {U'┌', 0xDA}, {U'┐', 0xBF}, {U'└', 0xC0}, {U'┘', 0xD9},
    {U'═', 0xCD}, {U'║', 0xBA}, {U'╔', 0xC9}, {U'╗', 0xBB}, {U'╚', 0xC8}, {U'╝', 0xBC},
    {U'╠', 0xCC}, {U'╣', 0xB9}, {U'╦', 0xCB}, {U'╩', 0xCA}, {U'╬', 0xCE}, {U'■', 0xFE},
    {U'»', 0xAF}, {U'°', 0xF8}, {U'±', 0xF1}, {U'é', 0x82},
}};

char byteFor(char32_t code) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.code == code) return static_cast<char>(glyph.byte);
  }
  return '?';
}

}  // namespace

std::string cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask keeps the payload bits of the lead byte, 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For » (C2 BB) that leaves 2, and the next byte makes it 0xBB.
    char32_t code = lead & (0x3Fu >> (length - 1));
    // A sequence cut off by the end of the text is decoded from the bytes present, without reading
    // past them.
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    out += byteFor(code);
    i += length;
  }
  return out;
}

}  // namespace zanto
