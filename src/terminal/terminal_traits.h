// What a terminal can do beyond what its terminfo entry says.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace zanto {

// Whether terminals of this TERM set the cursor's shape with DECSCUSR
// (CSI n SP q) even where their terminfo has no Ss. TERM=screen counts only
// inside tmux, which uses that name too; GNU screen ignores the sequence.
bool understandsDecscusr(std::string_view term, bool insideTmux);

// The character that draws the VT100 line-drawing glyph of vt100Key in a
// terminal's alternate character set, from its terminfo acsc (pairs of the
// VT100 key and the terminal's own character), if it has that glyph.
std::optional<char> lineDrawingCharacter(std::string_view acsc, char vt100Key);
// The VT100 line-drawing key that draws the code page 437 byte's glyph, if
// one does: where a terminal cannot be sent UTF-8 its line-drawing set still
// has °, ± and the box pieces ("+" alone would say "above", "o" is a letter).
// The set has single lines only, so a double or mixed piece is drawn with the
// single piece of its shape.
std::optional<char> lineDrawingKey(std::uint8_t cp437);
// Whether the code page 437 byte's glyph is of East Asian ambiguous width:
// drawn in two cells by terminals set up for Chinese, Japanese or Korean.
bool ambiguousWidth(std::uint8_t cp437);

// The key strings to decode for a terminal, beyond the common forms: those its
// terminfo entry lists (capability gives a capability's string, empty when
// the entry lacks it) and those its family sends without listing them.
std::vector<KeyString> terminalKeyStrings(
    std::string_view term, const std::function<std::string(const char*)>& capability);

}  // namespace zanto
