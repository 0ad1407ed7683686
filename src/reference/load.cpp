#include "load.h"

namespace zanto {

ComputedTable computeTable(const Load& load) {
  ComputedTable t;
  CalculatorState& s = t.state;
  s.ballisticCoefficient = load.coefficient;
  s.enteredCoefficient = load.coefficient;
  s.bulletWeightLb = static_cast<float>(double{load.grains} / 7000.0);
  s.rangeScale = load.rangeScale;
  s.maxRangeYards = static_cast<float>(500.0 * double{load.rangeScale});
  s.muzzleVelocity = load.muzzleVelocity;
  s.currentVelocity = static_cast<float>(double{load.muzzleVelocity} + double{s.velocityHalfStep});
  s.nextRowFt = 0;
  startTrajectory(s);
  for (RowResult& row : t.rows) {
    row = nextTrajectoryRow(s, t.table);
    ++t.calls;
    if (row.complete) break;
  }
  return t;
}

}  // namespace zanto
