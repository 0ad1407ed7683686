// A load as the tools, the tests and the benchmark give it, and one whole table
// for it, computed as the report computes it.
#pragma once

#include <array>

#include "ballistics/trajectory.h"
#include "state/calculator_state.h"

namespace zanto {

struct Load {
  float coefficient;
  float muzzleVelocity;
  float grains;
  float rangeScale;
};

struct ComputedTable {
  CalculatorState state;
  RowTable table;
  std::array<RowResult, kTableRows> rows;
  int calls = 0;  // rows the run gave until it was complete
};

// The state record as entry leaves it for the load, at standard conditions.
CalculatorState stateFor(const Load& load);
ComputedTable computeTable(const Load& load);

}  // namespace zanto
