/*
 * Builds test names out of values, with the text overload of nameOf as the one place where
 * characters are replaced. Floats are first written as short text and then passed through it, and
 * conditionsName joins three such results. Keys are looked up by scan code or character; one
 * without a listed name is its own letter if the text overload leaves that unchanged, and
 * otherwise a hexadecimal code.
 */
#include "testing/case_names.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zanto {

namespace {

// The shortest text that reads back as the same float.
const char* shortestText(std::array<char, 32>& text, float value) {
#if defined(__EMSCRIPTEN__)
  // The browser build's C++ library has no floating-point to_chars: the
  // fewest decimals that read back as the value give the same text for the
  // values the cases use.
  int written = 0;
  // For 29.53 the tries are "30", "29.5" and "29.53", and the third reads back as the same float,
  // so the loop stops at two decimals.
  for (int decimals = 0; decimals <= 9; ++decimals) {
    written = std::snprintf(text.data(), text.size(), "%.*f", decimals, double{value});
    if (std::strtof(text.data(), nullptr) == value) break;
  }
  return text.data() + written;
#else
  // to_chars writes no terminating zero, so the returned end is what bounds the text for the
  // caller.
  return std::to_chars(text.data(), text.data() + text.size(), value).ptr;
#endif
}

}  // namespace

std::string nameOf(float value) {
  std::array<char, 32> text{};
  const char* end = shortestText(text, value);
  std::string name;
  // The exponent's plus sign has to go before the replacement below, which would turn "1e+10" into
  // "1e_10".
  for (const char* c = text.data(); c != end; ++c) {
    if (*c != '+') name += *c;
  }
  return nameOf(std::string_view(name));
}

std::string nameOf(std::string_view text) {
  std::string name;
  for (const char c : text) {
    // Plain ASCII ranges keep the result independent of the locale; each byte of a UTF-8 sequence
    // becomes its own underscore.
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    switch (c) {
      case '.': name += 'p'; break;
      case '-': name += 'm'; break;
      case '#': name += 'H'; break;
      case '"': name += 'q'; break;
      default: name += alnum ? c : '_'; break;
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  // "a b!" becomes "a_b_" and then "a_b"; "!!" loses everything and is named "empty".
  return name.empty() ? "empty" : name;
}

// For example -10, 29.92 and 0 give Tm10_P29p92_h0.
std::string conditionsName(float temperatureF, float pressureInHg, float altitudeFt) {
  // Appended piece by piece: "T" + std::string draws a false -Wrestrict from GCC 12.
  std::string name = "T";
  name += nameOf(temperatureF);
  name += "_P";
  name += nameOf(pressureInHg);
  name += "_h";
  name += nameOf(altitudeFt);
  return name;
}

std::string nameOf(Key key) {
  // clang-format off
  static constexpr std::array<std::pair<std::uint8_t, const char*>, 28> kScanNames{{
      {scan::f1, "F1"}, {scan::f2, "F2"}, {scan::f3, "F3"}, {scan::f4, "F4"}, {scan::f5, "F5"},
      {scan::f6, "F6"}, {scan::f7, "F7"}, {scan::f8, "F8"}, {scan::f9, "F9"}, {scan::f10, "F10"},
      {scan::f11, "F11"}, {scan::f12, "F12"},
      {scan::home, "Home"}, {scan::up, "Up"}, {scan::pageUp, "PageUp"}, {scan::left, "Left"},
      {scan::right, "Right"}, {scan::end, "End"}, {scan::down, "Down"},
      {scan::pageDown, "PageDown"}, {scan::insert, "Insert"}, {scan::del, "Delete"},
      {scan::ctrlLeft, "CtrlLeft"}, {scan::ctrlRight, "CtrlRight"}, {scan::ctrlEnd, "CtrlEnd"},
      {scan::ctrlPageDown, "CtrlPageDown"}, {scan::ctrlHome, "CtrlHome"},
      {scan::ctrlPageUp, "CtrlPageUp"},
  }};
  static constexpr std::array<std::pair<std::uint8_t, const char*>, 5> kCharNames{{
      {kEnter, "Enter"}, {kEscape, "Esc"}, {kBackspace, "Backspace"}, {kTab, "Tab"},
      {kCtrlC, "CtrlC"},
  }};
  // clang-format on
  char code[16];
  if (key.ch == 0) {
    for (const auto& [scanCode, name] : kScanNames) {
      if (scanCode == key.scan) return name;
    }
    std::snprintf(code, sizeof code, "Scan%02X", key.scan);
    return code;
  }
  for (const auto& [ch, name] : kCharNames) {
    if (ch == key.ch) return name;
  }
  const std::string letter(1, static_cast<char>(key.ch));
  // Only a character that maps to itself may stand as its own name. '.' maps to "p", which would
  // pass for the letter, so it becomes Char2E; '_' is dropped as trailing, comes back as "empty",
  // and becomes Char5F.
  if (nameOf(std::string_view(letter)) == letter) return letter;
  std::snprintf(code, sizeof code, "Char%02X", key.ch);
  return code;
}

}  // namespace zanto
