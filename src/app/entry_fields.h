// The data-entry fields: a fixed 40-character prompt, the typed text, and an
// echo written behind it once the entry passes its check.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "state/calculator_state.h"

namespace zanto {

class Console;

struct Entry {
  std::string text;  // as typed, or the default; the coefficient padded with zeros
  float value = 0;   // the number read from the text, as a single
};

using EntryCheck = bool (*)(const Entry& entry);

struct EntryField {
  std::string_view prompt;       // exactly 40 characters
  std::string_view defaultText;  // taken for an empty entry; empty: none
  EntryCheck check;
  int padTo;              // filler zeros up to this many characters (0: none)
  std::string_view echo;  // written behind the accepted entry, then the line end
};

enum FieldIndex : std::size_t {
  identifierField,
  coefficientField,
  weightField,
  temperatureField,
  pressureField,
  altitudeField,
  maxRangeField,
  muzzleVelocityField,
  fieldCount
};

extern const std::array<EntryField, fieldCount> entryFields;
extern const std::string_view standardPrompt;
extern const std::string_view correctedPrompt;
extern const std::string_view unusableAtmosphereMessage;

// Asks until the entry passes; the rejected tries leave nothing on the row.
Entry readField(Console& console, const EntryField& field);
void rejectEntry(Console& console, int promptRow);

void enterLoad(Console& console, CalculatorState& state);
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
