// Correction of the ballistic coefficient for the atmosphere.
#pragma once

#include "state/calculator_state.h"

namespace zanto {

// The standard conditions at the gun altitude and the factor they give.
struct MetroCorrection {
  float standardTemperatureF = 0;  // Ts
  float standardPressureInHg = 0;  // Ps
  float altitudeFactor = 0;        // F
  float factor = 0;                // k
};

MetroCorrection metroCorrection(float temperatureF, float pressureInHg, float altitudeFt);
float metroCorrectionFactor(float temperatureF, float pressureInHg, float altitudeFt);
// False for conditions that give no usable coefficient: a factor at or below 0
// (pressure at or above twice the standard pressure at the altitude), or a
// corrected coefficient that is not a positive finite single. The entry layer
// asks before it accepts the conditions.
bool isUsableAtmosphere(float enteredCoefficient, float temperatureF, float pressureInHg,
                        float altitudeFt);
// Sets correctionFactor and ballisticCoefficient for the conditions in the state.
void correctCoefficient(CalculatorState& state);

}  // namespace zanto
