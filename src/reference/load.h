// Runs one whole table for a load, as the report drives the computation.
#pragma once

#include <array>

#include "calculator_state.h"
#include "trajectory.h"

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
  int calls = 0;  // nextTrajectoryRow calls until complete
};

ComputedTable computeTable(const Load& load);

}  // namespace zanto
