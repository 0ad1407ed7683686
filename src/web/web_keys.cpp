#include "web/web_keys.h"

#include <array>
#include <optional>
#include <utility>

#include "console/console.h"
#include "console/cp437.h"
#include "console/line_editor.h"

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

bool isLetter(char32_t code) {
  return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

}  // namespace

std::vector<Key> keysForBrowserEvent(std::string_view key, KeyModifiers modifiers, bool meta) {
  // Meta and Alt combinations belong to the system and the browser (Alt+Left
  // goes back, Alt+F opens its menu); at an entry the program would only beep.
  if (meta) return {};
  const auto code = singleCodePoint(key);
  // Ctrl and Alt together on a character other than a letter is AltGr.
  const bool altGr = code && modifiers.ctrl && modifiers.alt && !isLetter(*code);
  if (modifiers.alt && !altGr) return {};
  for (const auto& [name, named] : kNamedKeys) {
    if (key != name) continue;
    // The function keys are the browser's (help, find, reload, the address
    // bar, full screen, its tools): the program ignores them.
    if (named >= NamedKey::f1) return {};
    // Shift+Insert pastes, Shift+Delete cuts, Ctrl+Insert copies.
    if ((modifiers.shift || modifiers.ctrl) &&
        (named == NamedKey::insert || named == NamedKey::del))
      return {};
    const Key pc = namedKey(named, modifiers);
    // Ctrl+PageUp and the like switch tabs; only the editor's own Ctrl keys are taken.
    if (modifiers.ctrl && !editorActsOn(pc)) return {};
    return {pc};
  }
  if (key == "Enter") return {charKey(kEnter)};
  if (key == "Escape") return {charKey(kEscape)};
  if (key == "Backspace") return {charKey(kBackspace)};
  if (key == "Tab") {
    if (modifiers.ctrl) return {};  // the browser's tab switching
    return {modifiers.shift ? extendedKey(kShiftTabScan) : charKey(kTab)};
  }
  if (!code) return {};
  // Of Ctrl with a character only Ctrl-C, *Break*, is the program's: the
  // editor's other control keys all have a named key, and the browser's
  // shortcuts (find, reload, the address bar, new tab) stay with it.
  if (modifiers.ctrl && !altGr) {
    if (modifiers.shift || (*code != 'c' && *code != 'C')) return {};
    return {charKey(kCtrlC)};
  }
  const auto typed = characterKey(*code);
  if (!typed) return {};
  return {*typed};
}

}  // namespace zanto
