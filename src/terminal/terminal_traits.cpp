#include "terminal/terminal_traits.h"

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

struct KeyCapability {
  const char* name;
  NamedKey key;
};
constexpr KeyModifiers kPlain{}, kShift{true, false, false};

// The terminfo keys the program reads, unmodified.
// clang-format off
constexpr std::array<KeyCapability, 22> kPlainKeyCapabilities = {{
    {"kcuu1", NamedKey::up}, {"kcud1", NamedKey::down}, {"kcub1", NamedKey::left},
    {"kcuf1", NamedKey::right}, {"khome", NamedKey::home}, {"kend", NamedKey::end},
    {"kpp", NamedKey::pageUp}, {"knp", NamedKey::pageDown}, {"kich1", NamedKey::insert},
    {"kdch1", NamedKey::del}, {"kf1", NamedKey::f1}, {"kf2", NamedKey::f2}, {"kf3", NamedKey::f3},
    {"kf4", NamedKey::f4}, {"kf5", NamedKey::f5}, {"kf6", NamedKey::f6}, {"kf7", NamedKey::f7},
    {"kf8", NamedKey::f8}, {"kf9", NamedKey::f9}, {"kf10", NamedKey::f10},
    {"kf11", NamedKey::f11}, {"kf12", NamedKey::f12},
}};
// The extended names of the modified cursor and editing keys: the name alone
// is Shift, and a digit after it the modifier in xterm's numbering.
constexpr std::array<KeyCapability, 10> kModifiedKeyCapabilities = {{
    {"kUP", NamedKey::up}, {"kDN", NamedKey::down}, {"kLFT", NamedKey::left},
    {"kRIT", NamedKey::right}, {"kHOM", NamedKey::home}, {"kEND", NamedKey::end},
    {"kPRV", NamedKey::pageUp}, {"kNXT", NamedKey::pageDown}, {"kIC", NamedKey::insert},
    {"kDC", NamedKey::del},
}};
// clang-format on
struct ModifierSuffix {
  const char* suffix;
  KeyModifiers modifiers;  // shift, alt, ctrl
};
constexpr std::array<ModifierSuffix, 6> kModifierSuffixes = {{
    {"", kShift},
    {"3", {false, true, false}},
    {"4", {true, true, false}},
    {"5", {false, false, true}},
    {"6", {true, false, true}},
    {"7", {false, true, true}},
}};

// What st sends without keypad transmit mode, which its terminfo entry leaves
// out (its entry lists the transmit forms). Its Ctrl-Del there, ESC [ M, is
// left to the mouse report it also begins.
struct FamilyKeyString {
  const char* bytes;
  std::optional<NamedKey> key;  // none: dropped
  KeyModifiers modifiers;
};
// clang-format off
constexpr std::array<FamilyKeyString, 8> kStLocalKeys = {{
    {"\x1b[P", NamedKey::del, kPlain}, {"\x1b[4h", NamedKey::insert, kPlain},
    {"\x1b[J", NamedKey::end, {false, false, true}}, {"\x1b[L", NamedKey::insert, {false, false, true}},
    {"\x1b[2K", NamedKey::del, kShift}, {"\x1b[4l", NamedKey::insert, kShift},
    {"\x1b[K", NamedKey::end, kShift}, {"\x1b[2J", NamedKey::home, kShift},
}};
// clang-format on

}  // namespace

bool understandsDecscusr(std::string_view term, bool insideTmux) {
  for (std::string_view family : kDecscusrFamilies) {
    if (inFamily(term, family)) return true;
  }
  return insideTmux && inFamily(term, "screen");
}

std::vector<KeyString> terminalKeyStrings(
    std::string_view term, const std::function<std::string(const char*)>& capability) {
  std::vector<KeyString> strings;
  const auto add = [&](std::string bytes, std::optional<NamedKey> key, KeyModifiers modifiers) {
    // Only sequences: a single byte (Backspace's ^? or ^H) is a key already,
    // and ESC [ or ESC O alone would cut every sequence short.
    if (bytes.size() < 2 || bytes[0] != '\x1b' || bytes == "\x1b[" || bytes == "\x1bO") return;
    if (bytes.size() >= kLongestSequence) return;
    strings.push_back({std::move(bytes), key, modifiers});
  };
  for (const KeyCapability& c : kPlainKeyCapabilities) add(capability(c.name), c.key, kPlain);
  for (const KeyCapability& c : kModifiedKeyCapabilities) {
    for (const ModifierSuffix& m : kModifierSuffixes)
      add(capability((std::string(c.name) + m.suffix).c_str()), c.key, m.modifiers);
  }
  if (inFamily(term, "st") || inFamily(term, "stterm")) {
    for (const FamilyKeyString& k : kStLocalKeys) add(k.bytes, k.key, k.modifiers);
  }
  return strings;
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
