/*
 * Fills a calculator state from a load, then collects the run's rows in order until it yields no
 * more.
 */
#include "reference/load.h"

namespace zanto {

CalculatorState stateFor(const Load& load) {
  CalculatorState s;
  s.ballisticCoefficient = load.coefficient;
  s.enteredCoefficient = load.coefficient;
  // 150 grains become about 0.0214 lb; range scale 2 below gives 1000 yards.
  s.bulletWeightLb = static_cast<float>(double{load.grains} / 7000.0);
  s.rangeScale = load.rangeScale;
  s.maxRangeYards = static_cast<float>(500.0 * double{load.rangeScale});
  s.muzzleVelocity = load.muzzleVelocity;
  return s;
}

ComputedTable computeTable(const Load& load) {
  ComputedTable t;
  t.state = stateFor(load);
  TableRun run(t.state, t.table);
  while (const auto row = run.next()) t.rows[static_cast<std::size_t>(t.calls++)] = *row;
  return t;
}

}  // namespace zanto
