#include "ballistics/trajectory.h"

#include <cmath>

#include "ballistics/drag_model.h"

namespace zanto {
namespace {

constexpr float kTwiceGravity = 64.3446f;  // ft/s^2
constexpr float kDropSlope = 82.7f;        // in/s^2 per unit of Vr / V0
constexpr float kDropBase = 110.3f;        // in/s^2; with the slope, half of gravity at the muzzle
constexpr float kMaxHeightFactor = 48.0f;  // in/s^2

float rowSpacingFt(const CalculatorState& state) {
  return static_cast<float>(150.0 * double{state.rangeScale});
}

// One velocity step; false, with nothing changed, when the step's mean
// velocity would not be above 0 and the law no longer applies.
bool takeStep(CalculatorState& state) {
  const float v =
      static_cast<float>(double{state.currentVelocity} - 2.0 * double{state.velocityHalfStep});
  const DragZone* zone = selectDragZone(v);
  if (zone == nullptr) return false;
  state.currentVelocity = v;
  state.currentZone = static_cast<int>(zone - dragZoneTable.data());
  const double k = state.stepFactor;
  const double a = zone->coefficientA;
  const double n = zone->exponentN;
  state.prevDistanceFt = state.distanceFt;
  state.distanceFt =
      static_cast<float>(k / (std::pow(double{v}, n - 1.0) * a) + double{state.distanceFt});
  state.prevTimeSec = state.flightTimeSec;
  state.flightTimeSec =
      static_cast<float>(k / (std::pow(double{v}, n) * a) + double{state.flightTimeSec});
  return true;
}

// Steps until the latest step reaches R; false when the velocity runs out first.
bool integrateTo(CalculatorState& state) {
  while (state.currentZone < 0 || state.distanceFt < state.nextRowFt) {
    if (!takeStep(state)) return false;
  }
  return true;
}

// The row at R, interpolated within the latest step; false when the bullet
// comes to rest before R inside the last step the velocity allows, whose end
// velocity V - h may lie below 0.
bool interpolateRow(const CalculatorState& state, TrajectoryRow& row) {
  const double r = state.nextRowFt;
  const double x0 = state.prevDistanceFt;
  const double span = double{state.distanceFt} - x0;
  const double h = state.velocityHalfStep;
  const double v0 = state.muzzleVelocity;
  // Only a coefficient of 0, which entry refuses, gives a step that does not
  // advance x; the row then lies at its start.
  const float f = span > 0 ? static_cast<float>((r - x0) / span) : 0.0f;
  // Row 0 is the muzzle. V0 + h, stored as a single, can lose V0's last bit
  // (2047.1 + 5 crosses 2048), so the start of the first step is not used there.
  const float vr =
      r == 0 ? state.muzzleVelocity
             : static_cast<float>((double{state.currentVelocity} + h) - (double{f} * h) * 2.0);
  if (vr < 0) return false;
  const double t0 = state.prevTimeSec;
  const float tr =
      span > 0 ? static_cast<float>((double{state.flightTimeSec} - t0) * (r - x0) / span + t0)
               : state.prevTimeSec;
  const double trSquared = double{tr} * double{tr};
  const float w = static_cast<float>(std::sin(double{state.windAngleRad}) *
                                     double{state.windSpeedMph} * 88.0 / 60.0);
  row.velocityFps = vr;
  row.energyFtLb = static_cast<float>(double{vr} * double{vr} * double{state.bulletWeightLb} /
                                      double{kTwiceGravity});
  row.timeSec = tr;
  row.dropIn =
      static_cast<float>((double{vr} / v0 * double{kDropSlope} + double{kDropBase}) * trSquared);
  row.deflectionIn = static_cast<float>((double{tr} - r / v0) * double{w} * 12.0);
  row.maxHeightIn = static_cast<float>(double{kMaxHeightFactor} * trSquared);
  return true;
}

}  // namespace

void startTrajectory(CalculatorState& state) {
  state.stepFactor = static_cast<float>(
      (double{state.velocityHalfStep} * double{state.ballisticCoefficient}) * 2.0);
  state.currentZone = -1;
  state.prevDistanceFt = state.distanceFt;
  state.prevTimeSec = state.flightTimeSec;
}

RowResult nextTrajectoryRow(CalculatorState& state, RowTable& rows) {
  const float spacing = rowSpacingFt(state);
  RowResult result;
  const double index = std::nearbyint(double{state.nextRowFt} / double{spacing});
  result.rowIndex = !(index >= 0)            ? 0
                    : index > kTableRows - 1 ? kTableRows - 1
                                             : static_cast<int>(index);
  const auto i = static_cast<std::size_t>(result.rowIndex);
  if (result.rowIndex == 0) rows.reachedRows = 0;

  result.row.rangeYd = static_cast<float>(double{state.nextRowFt} / 3.0);
  result.reached = integrateTo(state) && interpolateRow(state, result.row);
  rows.rangeYards[i] = result.row.rangeYd;
  // An unreached row keeps a drop of 0 so that the path stays finite; its
  // place at or beyond reachedRows tells readers it is no value.
  rows.dropInches[i] = result.reached ? result.row.dropIn : 0.0f;
  if (result.reached) rows.reachedRows = result.rowIndex + 1;

  state.nextRowFt = static_cast<float>(double{spacing} + double{state.nextRowFt});
  result.complete = result.rowIndex >= kTableRows - 1;
  return result;
}

void startTable(CalculatorState& state) {
  state.currentVelocity =
      static_cast<float>(double{state.muzzleVelocity} + double{state.velocityHalfStep});
  state.nextRowFt = 0;
  state.distanceFt = 0;
  state.flightTimeSec = 0;
  startTrajectory(state);
}

TableRun::TableRun(CalculatorState& state, RowTable& rows) : state_(state), rows_(rows) {
  startTable(state_);
}

std::optional<RowResult> TableRun::next() {
  if (complete_ || given_ == kTableRows) return std::nullopt;
  const RowResult result = nextTrajectoryRow(state_, rows_);
  ++given_;
  complete_ = result.complete;
  return result;
}

}  // namespace zanto
