// The eleven rows of a trajectory table, integrated in fixed velocity steps.
#pragma once

#include <array>
#include <optional>

#include "state/calculator_state.h"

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

// The running values at the muzzle (V = V0 + h, R = 0, x = t = 0) and K fixed, so a
// table never depends on what an earlier one left behind.
void startTable(CalculatorState& state);

// One table from its start: the rows come one at a time, nearest first, for
// whoever writes each as it is produced.
//   TableRun run(state, rows);
//   while (const auto row = run.next()) write(*row);
class TableRun {
 public:
  TableRun(CalculatorState& state, RowTable& rows);
  // The next row, or none once row 10 has been given.
  std::optional<RowResult> next();

 private:
  CalculatorState& state_;
  RowTable& rows_;
  int given_ = 0;
  bool complete_ = false;
};

}  // namespace zanto
