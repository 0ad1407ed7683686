#include "terminal_traits.h"

#include <array>
#include <cstddef>

namespace zanto {
namespace {

// Terminal families that have understood DECSCUSR for years; a TERM belongs
// to one when it is the name or the name and a suffix ("xterm-256color").
constexpr std::array<std::string_view, 13> kDecscusrFamilies = {
    "xterm", "kitty",   "alacritty", "foot",    "wezterm", "tmux",        "st",
    "vte",   "konsole", "mintty",    "contour", "iterm2",  "rxvt-unicode"};

// Code page 437 bytes and the VT100 line-drawing keys of their glyphs. The
// box pieces go by shape: corners l k m j, tees t u w v, cross n, lines q x.
struct LineDrawingGlyph {
  std::uint8_t cp437;
  char key;
};
// clang-format off
constexpr std::array<LineDrawingGlyph, 48> kLineDrawing = {{
    {0xC4, 'q'}, {0xCD, 'q'},  // ─ ═
    {0xB3, 'x'}, {0xBA, 'x'},  // │ ║
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},  // ┌ ╔ ╒ ╓
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},  // ┐ ╗ ╕ ╖
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},  // └ ╚ ╘ ╙
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},  // ┘ ╝ ╛ ╜
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},  // ├ ╠ ╞ ╟
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},  // ┤ ╣ ╡ ╢
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},  // ┬ ╦ ╤ ╥
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},  // ┴ ╩ ╧ ╨
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},  // ┼ ╬ ╪ ╫
    {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'},  // ° ± ≤ ≥
    {0xE3, '{'}, {0x9C, '}'}, {0xFA, '~'}, {0xB1, 'a'},  // π £ · ▒
}};
// clang-format on

// The code page 437 bytes whose glyph is of East Asian Width "A" (Unicode 14),
// as ranges from-to: most symbols, the accented letters of Latin-1, the box
// pieces, the Greek letters, ° ± ·.
struct ByteRange {
  std::uint8_t from, to;
};
// clang-format off
constexpr std::array<ByteRange, 23> kAmbiguousWidth = {{
    {0x03, 0x03}, {0x05, 0x07}, {0x09, 0x09}, {0x0B, 0x0D}, {0x12, 0x12}, {0x14, 0x15},
    {0x18, 0x1F}, {0x81, 0x82}, {0x85, 0x85}, {0x88, 0x88}, {0x8A, 0x8A}, {0x8D, 0x8D},
    {0x91, 0x92}, {0x95, 0x95}, {0x97, 0x97}, {0xA0, 0xA3}, {0xA6, 0xA8}, {0xAB, 0xAD},
    {0xB1, 0xDD}, {0xDF, 0xE5}, {0xE7, 0xF3}, {0xF6, 0xF8}, {0xFA, 0xFE},
}};
// clang-format on

bool inFamily(std::string_view term, std::string_view family) {
  if (term.substr(0, family.size()) != family) return false;
  return term.size() == family.size() || term[family.size()] == '-';
}

}  // namespace

bool understandsDecscusr(std::string_view term, bool insideTmux) {
  for (std::string_view family : kDecscusrFamilies) {
    if (inFamily(term, family)) return true;
  }
  return insideTmux && inFamily(term, "screen");
}

std::optional<char> lineDrawingKey(std::uint8_t cp437) {
  for (const LineDrawingGlyph& glyph : kLineDrawing) {
    if (glyph.cp437 == cp437) return glyph.key;
  }
  return std::nullopt;
}

bool ambiguousWidth(std::uint8_t cp437) {
  for (const ByteRange& range : kAmbiguousWidth) {
    if (cp437 >= range.from && cp437 <= range.to) return true;
  }
  return false;
}

std::optional<char> lineDrawingCharacter(std::string_view acsc, char vt100Key) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == vt100Key) return acsc[i + 1];
  }
  return std::nullopt;
}

}  // namespace zanto
