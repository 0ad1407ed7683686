#include "key_names.h"

#include <array>
#include <string_view>
#include <utility>

namespace zanto {
namespace {

struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// In NamedKey's order.
constexpr std::array<ScanCodes, 22> kScanCodes = {{
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4B, 0x4B, 0x73, 0x9B},
    {0x4D, 0x4D, 0x74, 0x9D}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3}, {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A}, {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D}, {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70}, {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B},
    {0x86, 0x88, 0x8A, 0x8C},
}};

// The PC keyboard's rows whose Alt scan codes run on from the first key's, as
// typed plain and with Shift (Alt takes no notice of Shift).
struct AltRow {
  std::string_view plain, shifted;
  std::uint8_t firstScan;
};
constexpr std::array<AltRow, 4> kAltRows = {{
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
    {"1234567890-=", "!@#$%^&*()_+", 0x78},
}};
// Alt with Backspace (both bytes terminals send for it), Enter and Tab.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 4> kAltControls = {
    {{0x7F, 0x0E}, {0x08, 0x0E}, {0x0D, 0x1C}, {0x09, 0xA5}}};

}  // namespace

Key namedKey(NamedKey name, KeyModifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(name)];
  if (modifiers.ctrl) return extendedKey(codes.ctrl);
  if (modifiers.alt) return extendedKey(codes.alt);
  if (modifiers.shift) return extendedKey(codes.shift);
  return extendedKey(codes.plain);
}

std::optional<std::uint8_t> altScanCode(std::uint8_t ch) {
  for (const AltRow& row : kAltRows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      if (const auto at = keys.find(static_cast<char>(ch)); at != std::string_view::npos)
        return static_cast<std::uint8_t>(row.firstScan + at);
    }
  }
  for (const auto& [control, scanCode] : kAltControls) {
    if (control == ch) return scanCode;
  }
  return std::nullopt;
}

}  // namespace zanto
