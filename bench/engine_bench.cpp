// The cost of one whole table, of one integration step against the two
// powers every step must take, and of one picture.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "ballistics/drag_model.h"
#include "ballistics/trajectory.h"
#include "reference/load.h"
#include "report/number_format.h"
#include "table_load.h"

namespace zanto {
namespace {

using bench::kMostSteps;
using bench::kSlowLoad;
using bench::kWorkedExample;

void runTable(CalculatorState& s, RowTable& rows) {
  bench::runTable(s, rows, [](const auto& row) { benchmark::DoNotOptimize(row); });
}

void tableBenchmark(benchmark::State& bench, Load load) {
  CalculatorState s = stateFor(load);
  RowTable rows;
  for (auto _ : bench) {
    runTable(s, rows);
    benchmark::ClobberMemory();
  }
  const double steps =
      (double{s.muzzleVelocity} + double{s.velocityHalfStep} - double{s.currentVelocity}) / 10.0;
  bench.counters["steps"] = steps;
  bench.counters["per_step"] = benchmark::Counter(
      steps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(tableBenchmark, worked_example, kWorkedExample);
BENCHMARK_CAPTURE(tableBenchmark, slow_load, kSlowLoad);
BENCHMARK_CAPTURE(tableBenchmark, most_steps, kMostSteps);

// The floor of a step: V^(N-1) and V^N at a fresh velocity each time.
void powPair(benchmark::State& bench) {
  const DragZone& zone = dragZoneTable[1];
  double v = 2795;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(std::pow(v, double{zone.exponentN} - 1.0));
    benchmark::DoNotOptimize(std::pow(v, double{zone.exponentN}));
    v = v > 2610 ? v - 10 : 2795;
  }
}
BENCHMARK(powPair);

void formatPictureCall(benchmark::State& bench) {
  constexpr std::array<float, 8> values{0.0f,      0.5651f,    15.3959f,  69.6264f,
                                        -38.8345f, 2610.9419f, 0.644333f, 19.1170f};
  std::size_t i = 0;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(formatPicture("###.##", values[i]));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(formatPictureCall);

}  // namespace
}  // namespace zanto

BENCHMARK_MAIN();
