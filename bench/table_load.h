// The loads the table benchmarks run, and one whole table of one of them:
// shared by the Google Benchmark suite and the plain timer that also runs as
// WebAssembly.
#pragma once

#include "ballistics/trajectory.h"
#include "reference/load.h"
#include "state/calculator_state.h"

namespace zanto::bench {

inline constexpr Load kWorkedExample{0.5f, 2800, 150, 1};
inline constexpr Load kSlowLoad{0.9f, 500, 150, 1};
// Steps are bounded by V0 / 10; at 4000 ft/s a small coefficient over
// 1000 yards takes all 400 of them (the last ends at 3044 ft).
inline constexpr Load kMostSteps{0.02f, 4000, 150, 2};

// keep(row) stops the compiler from dropping the rows.
template <typename Keep>
void runTable(CalculatorState& s, RowTable& rows, Keep keep) {
  TableRun run(s, rows);
  while (const auto row = run.next()) keep(*row);
}

}  // namespace zanto::bench
