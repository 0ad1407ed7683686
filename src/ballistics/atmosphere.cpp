#include "ballistics/atmosphere.h"

#include <cmath>

namespace zanto {
namespace {

constexpr float kStandardTemperatureBase = 59.0f;  // deg F
constexpr float kTemperatureLapse = 0.003566f;     // deg F per foot
constexpr float kStandardPressureBase = 29.53f;    // inHg
constexpr float kPressureLapse = 0.0008581f;       // inHg per foot
constexpr float kPressureSquareTerm = 8.602e-09f;  // inHg per square foot
constexpr float kPressureOffset = 0.47f;           // inHg
constexpr float kAltitudeTerm = 3.073e-05f;        // per foot
constexpr float kAltitudeSquareTerm = 6.371e-10f;  // per square foot
constexpr float kRankineOffset = 459.4f;           // deg F

}  // namespace

MetroCorrection metroCorrection(float temperatureF, float pressureInHg, float altitudeFt) {
  const double h = altitudeFt;
  const double hSquared = h * h;
  MetroCorrection m;
  // The lapse at the altitude is held as a single: with it kept in double,
  // 5000 ft would give a standard temperature of 42.170002 instead of 42.17.
  const auto lapse = static_cast<float>(h * double{kTemperatureLapse});
  const float ts = static_cast<float>((double{kStandardTemperatureBase} - double{lapse}) + 1.0);
  const float ps =
      static_cast<float>(((double{kStandardPressureBase} - h * double{kPressureLapse}) +
                          hSquared * double{kPressureSquareTerm}) +
                         1.0 * double{kPressureOffset});
  const float f = static_cast<float>((h * double{kAltitudeTerm} + 1.0) +
                                     hSquared * double{kAltitudeSquareTerm});
  m.standardTemperatureF = ts;
  m.standardPressureInHg = ps;
  m.altitudeFactor = f;
  m.factor = static_cast<float>((2.0 - double{pressureInHg} / double{ps}) *
                                (double{temperatureF} + double{kRankineOffset}) /
                                (double{ts} + double{kRankineOffset}) * double{f});
  return m;
}

float metroCorrectionFactor(float temperatureF, float pressureInHg, float altitudeFt) {
  return metroCorrection(temperatureF, pressureInHg, altitudeFt).factor;
}

bool isUsableAtmosphere(float enteredCoefficient, float temperatureF, float pressureInHg,
                        float altitudeFt) {
  const float k = metroCorrectionFactor(temperatureF, pressureInHg, altitudeFt);
  const float c = static_cast<float>(double{enteredCoefficient} * double{k});
  return k > 0 && std::isfinite(k) && c > 0 && std::isfinite(c);
}

void correctCoefficient(CalculatorState& state) {
  state.correctionFactor =
      metroCorrectionFactor(state.temperatureF, state.pressureInHg, state.altitudeFt);
  state.ballisticCoefficient =
      static_cast<float>(double{state.enteredCoefficient} * double{state.correctionFactor});
}

}  // namespace zanto
