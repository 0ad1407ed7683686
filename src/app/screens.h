// The title, restart and exit screens that frame a run.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "state/calculator_state.h"

namespace zanto {

class Console;

// The product name in block letters (rows 2 to 5) and its base rule (row 6).
const std::array<std::string, 5>& logoLines();
const std::string& titleNotice();
// The exit screen's four contact lines: where to read about the keys, the
// menus and printing, in the manual this build ships. The page, whose
// visitors have no manual, gives runProgram its own.
using ContactLines = std::array<std::string, 4>;
const ContactLines& contactLines();

// Both leave the scrolling window at rows 8 to 23, the cursor at (8, 1), colours 7 on 0.
void showTitleScreen(Console& console);
void showRestartScreen(Console& console);
// Clears the window, draws the exit screen and waits for any key.
void showExitScreen(Console& console, const ContactLines& contact = contactLines());
// Writes the text on row 25, centred by the integer rule, without a line end.
void centreFooter(Console& console, std::string_view text);

// The row of the command menus and of the messages beside them: three below
// the start of the zero-data block.
inline int menuRow(const CalculatorState& state) {
  return state.zeroBlockRow + 3;
}

}  // namespace zanto
