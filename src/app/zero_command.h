// The Zero command: another zero range among the listed ranges, the zero-data
// block rewritten in place.
#pragma once

#include <functional>

#include "ballistics/sight_in.h"
#include "report/report.h"
#include "state/calculator_state.h"

namespace zanto {

class Console;
class Channels;

// The listed-range and range tests, and a range the bullet does not reach is refused
// like one beyond the table: it has no drop to sight in on.
ZeroVerdict checkZeroRange(const CalculatorState& state, const TableRows& table, float typed);

// Returns whether the typed range was accepted. When the entry or the message runs off
// the menu row (a long entry, "Redo from start", a long number), the screen may have
// scrolled under the block: redrawScreen then draws the whole table and the Change
// menu again, so that a refusal is shown beside the menu it answers.
bool zeroCommand(Console& console, Channels& channels, CalculatorState& state, TableRows& table,
                 const std::function<void()>& redrawScreen);

}  // namespace zanto
