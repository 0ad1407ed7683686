// What a terminal can do beyond what its terminfo entry says.
#pragma once

#include <optional>
#include <string_view>

namespace zanto {

// Whether terminals of this TERM set the cursor's shape with DECSCUSR
// (CSI n SP q) even where their terminfo has no Ss. TERM=screen counts only
// inside tmux, which uses that name too; GNU screen ignores the sequence.
bool understandsDecscusr(std::string_view term, bool insideTmux);

// The character that draws the VT100 line-drawing glyph of vt100Key in a
// terminal's alternate character set, from its terminfo acsc (pairs of the
// VT100 key and the terminal's own character), if it has that glyph.
std::optional<char> lineDrawingCharacter(std::string_view acsc, char vt100Key);
// The VT100 key of ±: where a terminal cannot be sent UTF-8, its line-drawing
// set still has the glyph, and "+" would say "above" alone.
inline constexpr char kPlusMinusKey = 'g';

}  // namespace zanto
