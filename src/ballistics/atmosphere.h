// Correction of the ballistic coefficient for the atmosphere.
#pragma once

#include "calculator_state.h"

namespace zanto {

float metroCorrectionFactor(float temperatureF, float pressureInHg, float altitudeFt);
// Sets correctionFactor and ballisticCoefficient for the conditions in the state.
void correctCoefficient(CalculatorState& state);

}  // namespace zanto
