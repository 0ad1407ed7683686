// The zero range and the path of the bullet relative to the line of sight.
#pragma once

#include "calculator_state.h"
#include "trajectory.h"

namespace zanto {

float defaultZeroRange(const CalculatorState& state);
void computePath(const CalculatorState& state, RowTable& rows, float zeroYards);

}  // namespace zanto
