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

std::optional<char> lineDrawingCharacter(std::string_view acsc, char vt100Key) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == vt100Key) return acsc[i + 1];
  }
  return std::nullopt;
}

}  // namespace zanto
