/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8, with one table serving both
 * directions. Text from the source is decoded to code points and looked up backwards in the table;
 * text for output is looked up forwards and encoded by appendUtf8. The two output functions differ
 * only in how they treat bytes below 0x20.
 */
#include "console/cp437.h"

#include <algorithm>

namespace zanto {

// Indexed by the byte. Entries 0x20 to 0x7E must equal their index, because unicodeToCp437 returns
// those codes without a search, and each entry must stay below 0x10000, because appendUtf8 writes
// three bytes at most.
const std::array<char32_t, 256> kCp437Unicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Box drawing becomes + - = |, shades and blocks #, letters lose their accents.
const std::array<char, 256> kCp437Ascii = {
    ' ', 'o', 'o', '*', '*', '*', '*', '*',  '#', 'o', '#', 'o', 'o',  'd', 'd', '*',  // 00
    '>', '<', '|', '!', 'P', 'S', '-', '|',  '^', 'v', '>', '<', 'L',  '-', '^', 'v',  // 10
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',',  '-', '.', '/',  // 20
    '0', '1', '2', '3', '4', '5', '6', '7',  '8', '9', ':', ';', '<',  '=', '>', '?',  // 30
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G',  'H', 'I', 'J', 'K', 'L',  'M', 'N', 'O',  // 40
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W',  'X', 'Y', 'Z', '[', '\\', ']', '^', '_',  // 50
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g',  'h', 'i', 'j', 'k', 'l',  'm', 'n', 'o',  // 60
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w',  'x', 'y', 'z', '{', '|',  '}', '~', '^',  // 70
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c',  'e', 'e', 'e', 'i', 'i',  'i', 'A', 'A',  // 80
    'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u',  'y', 'O', 'U', 'c', 'L',  'Y', 'P', 'f',  // 90
    'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o',  '?', '-', '-', '%', '%',  '!', '<', '>',  // A0
    '#', '#', '#', '|', '+', '+', '+', '+',  '+', '+', '|', '+', '+',  '+', '+', '+',  // B0
    '+', '+', '+', '+', '-', '+', '+', '+',  '+', '+', '+', '+', '+',  '=', '+', '+',  // C0
    '+', '+', '+', '+', '+', '+', '+', '+',  '+', '+', '+', '#', '#',  '#', '#', '#',  // D0
    'a', 'B', 'G', 'p', 'S', 's', 'u', 't',  'F', 'O', 'O', 'd', '8',  'f', 'e', 'n',  // E0
    '=', '+', '>', '<', '|', '|', '/', '~',  'o', '.', '.', 'v', 'n',  '2', '#', ' ',  // F0
};

// Printable ASCII is answered directly and the rest by a linear search of the upper half, so
// U+00E9 gives 0x82. A glyph found only in the lower rows, such as U+00A7 at 0x15, gives nothing.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
  if (codePoint < 0x20 || codePoint == 0x7F) return std::nullopt;
  if (codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  // Bytes 0x00-0x1F show glyphs too, but as input they are control keys.
  const auto* first = kCp437Unicode.begin() + 0x80;
  const auto* found = std::find(first, kCp437Unicode.end(), codePoint);
  if (found == kCp437Unicode.end()) return std::nullopt;
  // Counted from the start of the table, not from where the search began, so that the offset is
  // the byte itself.
  return static_cast<std::uint8_t>(found - kCp437Unicode.begin());
}

// Expects well-formed UTF-8, since continuation bytes are masked but not checked. The result is
// never longer than the input, as each sequence shrinks to one byte, so the reserve is enough.
std::string cp437FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // Plain char may be signed; without the cast a lead byte such as 0xC3 could be negative and
    // pass for ASCII.
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 the lead leaves 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9.
    char32_t code = lead & (0x3Fu >> (length - 1));
    // The second bound stops a sequence cut short by the end of the text from being read past it;
    // adding length to i then ends the outer loop.
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    out += static_cast<char>(unicodeToCp437(code).value_or('?'));
    i += length;
  }
  return out;
}

// Picks the shortest form by range, six bits to each continuation byte. U+00E9 becomes C3 A9, and
// U+2551 becomes E2 95 91.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string cp437ToUtf8Text(std::string_view bytes) {
  std::string out;
  // The extra eighth is only an estimate, as a box-drawing byte grows to three; the string grows
  // further if needed.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // A control byte is passed on as its own code, which appendUtf8 writes as one unchanged byte:
    // 0x0D stays 0x0D here, while cp437ToUtf8Glyphs turns it into U+266A.
    appendUtf8(out, byte < 0x20 ? byte : cp437ToUnicode(byte));
  }
  return out;
}

// Byte 0x00 comes out as a blank, because its table entry is 0x20, so no NUL gets into the result.
std::string cp437ToUtf8Glyphs(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace zanto
