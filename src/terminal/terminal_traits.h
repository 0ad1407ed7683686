// What a terminal can do beyond what its terminfo entry says.
#pragma once

#include <string_view>

namespace zanto {

// Whether terminals of this TERM set the cursor's shape with DECSCUSR
// (CSI n SP q) even where their terminfo has no Ss. TERM=screen counts only
// inside tmux, which uses that name too; GNU screen ignores the sequence.
bool understandsDecscusr(std::string_view term, bool insideTmux);

}  // namespace zanto
