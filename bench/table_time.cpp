// One whole table of each load, timed with the steady clock: the same code
// built natively and as WebAssembly (run by node), so the two can be set side
// by side. Prints one JSON object of nanoseconds per table.
#include <chrono>
#include <cstdio>

#include "table_load.h"

namespace {

volatile float gSink;  // keeps the rows from being optimised away

double nanosecondsPerTable(const zanto::Load& load) {
  using Clock = std::chrono::steady_clock;
  zanto::CalculatorState s = zanto::stateFor(load);
  zanto::RowTable rows;
  const auto keep = [](const auto& result) { gSink = result.row.velocityFps; };
  // Long enough runs that the clock's resolution does not matter; the best of five.
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    int tables = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (elapsed < std::chrono::milliseconds(200)) {
      for (int i = 0; i < 100; ++i) zanto::bench::runTable(s, rows, keep);
      tables += 100;
      elapsed = Clock::now() - start;
    }
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count() / tables;
    if (ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main() {
  std::printf("{\"worked_example\": %.1f, \"slow_load\": %.1f, \"most_steps\": %.1f}\n",
              nanosecondsPerTable(zanto::bench::kWorkedExample),
              nanosecondsPerTable(zanto::bench::kSlowLoad),
              nanosecondsPerTable(zanto::bench::kMostSteps));
}
