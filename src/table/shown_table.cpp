#include "table/shown_table.h"

#include "ballistics/sight_in.h"

namespace zanto {

ComputedTable computeShownTable(const CalculatorState& shown, float enteredGrains) {
  ComputedTable out;
  out.enteredGrains = enteredGrains;
  // Only the answers and what was derived from them: a fresh record otherwise,
  // as zanto-table's, so that the running values of the screen's last table
  // cannot reach this one.
  CalculatorState& state = out.state;
  state.identifier = shown.identifier;
  state.bcText = shown.bcText;
  state.enteredCoefficient = shown.enteredCoefficient;
  state.ballisticCoefficient = shown.ballisticCoefficient;
  state.bulletWeightLb = shown.bulletWeightLb;
  state.temperatureF = shown.temperatureF;
  state.pressureInHg = shown.pressureInHg;
  state.altitudeFt = shown.altitudeFt;
  state.correctionFactor = shown.correctionFactor;
  state.maxRangeYards = shown.maxRangeYards;
  state.rangeScale = shown.rangeScale;
  state.muzzleVelocity = shown.muzzleVelocity;
  state.lastZeroYards = shown.lastZeroYards;
  // Change M corrects the coefficient without asking the question again, so
  // the answer on record does not tell whether it was corrected.
  out.standardAtmosphere = shown.correctionFactor == 1 && shown.standardAnswer != "N";
  state.standardAnswer.assign(1, out.standardAtmosphere ? 'Y' : 'N');

  TableRun run(state, out.table.rows);
  while (const auto result = run.next()) {
    out.rows[static_cast<std::size_t>(result->rowIndex)] = *result;
  }
  state.zeroRangeYards = shown.zeroRangeYards;
  out.table.pathShown = zeroRowReached(state, out.table.rows, state.zeroRangeYards);
  if (out.table.pathShown) computePath(state, out.table.rows, state.zeroRangeYards);
  return out;
}

}  // namespace zanto
