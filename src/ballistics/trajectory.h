// The eleven rows of a trajectory table, integrated in fixed velocity steps.
#pragma once

#include <array>

#include "calculator_state.h"

namespace zanto {

inline constexpr int kTableRows = 11;

struct TrajectoryRow {
  float rangeYd = 0;
  float velocityFps = 0;
  float energyFtLb = 0;
  float maxHeightIn = 0;
  float dropIn = 0;
  float deflectionIn = 0;
  float timeSec = 0;
};

// The latest table's ranges and drops, and the path for the current zero.
struct RowTable {
  std::array<float, kTableRows> rangeYards{};
  std::array<float, kTableRows> dropInches{};
  std::array<float, kTableRows> pathInches{};
  // Rows 0 to reachedRows - 1 hold values; the bullet came to rest before the
  // others, which keep their range and a drop and path of 0.
  int reachedRows = 0;
};

struct RowResult {
  TrajectoryRow row;
  int rowIndex = 0;
  bool complete = false;  // true after row 10
  bool reached = true;    // false: the velocity ran out before this row; row holds only rangeYd
};

void startTrajectory(CalculatorState& state);
RowResult nextTrajectoryRow(CalculatorState& state, RowTable& rows);

}  // namespace zanto
