/*
 * Turns a zero range into a row of the drop table and the bullet's path about the line of sight.
 * zeroRowReached and computePath both find the row through zeroRowIndex. computePath does not test
 * that the zero row was reached, so callers check first.
 */
#include "ballistics/sight_in.h"

#include <cmath>
#include <cstdint>

namespace zanto {

float defaultZeroRange(const CalculatorState& state) {
  if (state.lastZeroYards != 0) return state.lastZeroYards;
  return static_cast<float>(250.0 * double{state.rangeScale});
}

int zeroRowIndex(const CalculatorState& state, float zeroYards) {
  const double index = std::nearbyint(double{zeroYards} / (50.0 * double{state.rangeScale}));
  // The negated test catches NaN as well as negatives, so neither gets to the cast.
  return !(index >= 0) ? 0 : index > kTableRows - 1 ? kTableRows - 1 : static_cast<int>(index);
}

bool zeroRowReached(const CalculatorState& state, const RowTable& rows, float zeroYards) {
  return zeroRowIndex(state, zeroYards) < rows.reachedRows;
}

void computePath(const CalculatorState& state, RowTable& rows, float zeroYards) {
  rows.pathInches.fill(0.0f);
  if (!(zeroYards > 0)) return;  // no line of sight; never accepted as a zero range
  const auto j = static_cast<std::size_t>(zeroRowIndex(state, zeroYards));
  const double zeroDrop = rows.dropInches[j];
  for (std::size_t i = 0; i < static_cast<std::size_t>(rows.reachedRows) && i < kTableRows; ++i) {
    // With drops of 12 in at a 200-yard zero and 3 in at 100 yards, the path at 100 is 12 * 100 /
    // 200 - 3 = 3 in.
    rows.pathInches[i] = static_cast<float>(
        zeroDrop * double{rows.rangeYards[i]} / double{zeroYards} - double{rows.dropInches[i]});
  }
}

ZeroVerdict checkZeroEntry(float typed, float lastRowRange) {
  const double n = std::nearbyint(double{typed});
  if (n >= double{INT32_MIN} && n <= double{INT32_MAX}) {
    // Listed ranges are every 100 yards in a 1000-yard table, every 50 in a 500-yard one.
    const std::int64_t spacing = lastRowRange > 750 ? 100 : 50;
    // Spacing is tested before the limit: in a 1000-yard table 1250 gives notListed, 1200
    // cannotUse.
    if (static_cast<std::int64_t>(n) % spacing != 0) return ZeroVerdict::notListed;
  }
  if (!(typed > 0 && typed <= lastRowRange)) return ZeroVerdict::cannotUse;
  return ZeroVerdict::accepted;
}

}  // namespace zanto
