// The data-entry fields: a fixed 40-character prompt, the typed text, and an
// echo written behind it once the entry passes its check.
#pragma once

#include <string>
#include <string_view>

#include "app/entry_checks.h"
#include "state/calculator_state.h"

namespace zanto {

class Console;

extern const std::string_view standardPrompt;
extern const std::string_view correctedPrompt;
extern const std::string_view unusableAtmosphereMessage;

// Asks until the entry passes; the rejected tries leave nothing on the row.
Entry readField(Console& console, const EntryField& field);
void rejectEntry(Console& console, int promptRow);

// Returns the bullet weight in grains as entered; the record keeps it in pounds.
float enterLoad(Console& console, CalculatorState& state);
// True when the answer was "N"; any other key sets the standard atmosphere.
bool askStandardConditions(Console& console, CalculatorState& state);
// Asks the three conditions until they leave a usable coefficient; only those are stored.
void enterAtmosphere(Console& console, CalculatorState& state);
// Says on the corrected-coefficient line, for a second, that the conditions just
// entered give no coefficient, then clears their rows and puts the cursor back on
// the temperature's row.
void refuseAtmosphere(Console& console);
// Corrects the coefficient for the conditions just entered and writes the corrected line.
void applyMetroCorrection(Console& console, CalculatorState& state);
void enterMaxRange(Console& console, CalculatorState& state);
void enterMuzzleVelocity(Console& console, CalculatorState& state);

}  // namespace zanto
