#include "web_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "console.h"
#include "cp437.h"

namespace zanto {
namespace {

constexpr std::array<std::pair<std::string_view, NamedKey>, 22> kNamedKeys{{
    {"ArrowUp", NamedKey::up},     {"ArrowDown", NamedKey::down},
    {"ArrowLeft", NamedKey::left}, {"ArrowRight", NamedKey::right},
    {"Home", NamedKey::home},      {"End", NamedKey::end},
    {"PageUp", NamedKey::pageUp},  {"PageDown", NamedKey::pageDown},
    {"Insert", NamedKey::insert},  {"Delete", NamedKey::del},
    {"F1", NamedKey::f1},          {"F2", NamedKey::f2},
    {"F3", NamedKey::f3},          {"F4", NamedKey::f4},
    {"F5", NamedKey::f5},          {"F6", NamedKey::f6},
    {"F7", NamedKey::f7},          {"F8", NamedKey::f8},
    {"F9", NamedKey::f9},          {"F10", NamedKey::f10},
    {"F11", NamedKey::f11},        {"F12", NamedKey::f12},
}};

// The one code point of a key value; nothing for a name or a cluster.
std::optional<char32_t> singleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t code = lead;
  if (lead >= 0xF0) length = 4, code = lead & 0x07u;
  else if (lead >= 0xE0) length = 3, code = lead & 0x0Fu;
  else if (lead >= 0xC0) length = 2, code = lead & 0x1Fu;
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  return code;
}

std::optional<Key> characterKey(char32_t code) {
  const auto byte = unicodeToCp437(code);
  if (!byte) return std::nullopt;
  return charKey(*byte);
}

// Ctrl with a letter or one of @ [ \ ] ^ _ is a control character, as a
// terminal sends it.
std::optional<Key> controlKey(char32_t code) {
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  if (code < '@' || code > '_') return std::nullopt;
  if (code == '@') return extendedKey(kCtrlAtScan);
  return charKey(static_cast<std::uint8_t>(code - '@'));
}

bool isLetter(char32_t code) {
  return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

}  // namespace

std::vector<Key> keysForBrowserEvent(std::string_view key, KeyModifiers modifiers, bool meta) {
  if (meta) return {};
  for (const auto& [name, named] : kNamedKeys) {
    if (key == name) return {namedKey(named, modifiers)};
  }
  if (key == "Enter") return {charKey(kEnter)};
  if (key == "Escape") return {charKey(kEscape)};
  if (key == "Backspace") return {charKey(kBackspace)};
  if (key == "Tab") {
    if (modifiers.ctrl || modifiers.alt) return {};  // the browser's tab switching
    return {modifiers.shift ? extendedKey(kShiftTabScan) : charKey(kTab)};
  }
  const auto code = singleCodePoint(key);
  if (!code) return {};
  // Ctrl and Alt together on a character other than a letter is AltGr.
  const bool altGr = modifiers.ctrl && modifiers.alt && !isLetter(*code);
  if (modifiers.ctrl && !altGr) {
    if (modifiers.shift || modifiers.alt) return {};
    const auto control = controlKey(*code);
    if (!control || !editorActsOn(*control)) return {};
    return {*control};
  }
  const auto typed = characterKey(*code);
  if (!typed) return {};
  // A terminal sends Alt and a character as Esc and the character: both are keys.
  if (modifiers.alt && !altGr) return {charKey(kEscape), *typed};
  return {*typed};
}

}  // namespace zanto
