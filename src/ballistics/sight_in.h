// The zero range and the path of the bullet relative to the line of sight.
#pragma once

#include "ballistics/trajectory.h"
#include "state/calculator_state.h"

namespace zanto {

float defaultZeroRange(const CalculatorState& state);
// Rows the bullet did not reach (rows.reachedRows onwards) get a path of 0.
void computePath(const CalculatorState& state, RowTable& rows, float zeroYards);
// The row of the table for a zero range: the nearest, a half going to the even one,
// kept within rows 0 to 10.
int zeroRowIndex(const CalculatorState& state, float zeroYards);
// Whether the path can be drawn for this zero range: its row was reached.
bool zeroRowReached(const CalculatorState& state, const RowTable& rows, float zeroYards);

// The Zero command's tests of a typed zero range against the latest table:
// notListed for " Use listed Rg ", cannotUse for " Cannot use" and the value.
enum class ZeroVerdict { accepted, notListed, cannotUse };
ZeroVerdict checkZeroEntry(float typed, float lastRowRange);

}  // namespace zanto
