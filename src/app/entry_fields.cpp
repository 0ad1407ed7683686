/*
 * Asks for the load, the atmosphere, the range and the velocity on the console and stores what is
 * accepted in CalculatorState. readField repeats one field until acceptEntry takes it, with
 * rejectEntry clearing the line between tries. Temperature, pressure and altitude are also judged
 * together, and refuseAtmosphere sends all three back. enterLoad must come before enterAtmosphere,
 * which reads the entered coefficient.
 */
#include "app/entry_fields.h"

#include <string>

#include "ballistics/atmosphere.h"
#include "console/console.h"
#include "console/text_functions.h"
#include "report/number_format.h"

namespace zanto {
namespace {

// The temperature's row is looked up rather than remembered: long entries may have
// scrolled the window since it was asked.
int temperatureRowAbove(const Screen& screen, int messageRow) {
  const std::string_view prompt = entryFields[temperatureField].prompt;
  // Searches upwards from the row above the message, so the latest temperature prompt is found
  // even if an earlier one is still on the screen.
  for (int row = messageRow - 1; row >= screen.windowTop(); --row) {
    if (screen.rowText(row).starts_with(prompt)) return row;
  }
  // With the prompt scrolled out of the window, only the message row is cleared and the questions
  // start again there.
  return messageRow;
}

}  // namespace

const std::string_view standardPrompt = "Standard metro conditions? ......[Y]/N  ";
const std::string_view correctedPrompt = "\xAF[ Corrected ballistic coefficient....  ";
// Only a pressure at or above twice the standard pressure at the altitude gives no
// positive correction factor, so the message names the pressure and the altitude: the
// two values the user can change. "none" answers the line's own label.
const std::string_view unusableAtmosphereMessage = " none: pressure too high for altitude ";

void rejectEntry(Console& console, int promptRow) {
  console.setColor(0, 7);
  console.writeLine(" oops! ");
  console.setColor(7, 0);
  console.pause(1, PauseBefore::entry);
  console.locate(promptRow, 1);
  console.writeLine(std::string(60, ' '));
  // Writing the blanks moved the cursor on, so it is put back for the prompt to appear on the same
  // row.
  console.locate(promptRow, 1);
}

void refuseAtmosphere(Console& console) {
  const int messageRow = console.cursorRow();
  console.writeText(correctedPrompt);
  console.setColor(0, 7);
  console.writeText(unusableAtmosphereMessage);
  console.setColor(7, 0);
  console.pause(1, PauseBefore::entry);
  const int firstRow = temperatureRowAbove(console.screen(), messageRow);
  // The answers go with the message, since all three are asked again from firstRow.
  for (int row = firstRow; row <= messageRow; ++row) {
    console.locate(row, 1);
    console.writeText(std::string(kScreenColumns, ' '));
  }
  console.locate(firstRow, 1);
}

Entry readField(Console& console, const EntryField& field) {
  const int promptRow = console.cursorRow();
  for (;;) {
    const std::string typed = console.lineInput(field.prompt);
    const bool defaulted = typed.empty() && !field.defaultText.empty();
    // An empty entry leaves nothing behind the prompt, so the default is written there as if
    // typed.
    if (defaulted) console.writeText(field.defaultText);
    if (const auto entry = acceptEntry(field, typed)) {
      // The filler zeros go out one at a time, each under the fit rule.
      const std::size_t given = defaulted ? field.defaultText.size() : typed.size();
      // A coefficient typed as ".5" gets two zeros on the screen, as many as acceptEntry added to
      // the text.
      for (std::size_t i = given; i < entry->text.size(); ++i) console.writeText("0");
      console.writeLine(field.echo);
      return *entry;
    }
    rejectEntry(console, promptRow);
  }
}

float enterLoad(Console& console, CalculatorState& state) {
  state.identifier = readField(console, entryFields[identifierField]).text;
  const Entry coefficient = readField(console, entryFields[coefficientField]);
  state.bcText = coefficient.text;
  // Kept apart from ballisticCoefficient, so enterAtmosphere can test against the value as
  // entered.
  state.enteredCoefficient = coefficient.value;
  state.ballisticCoefficient = coefficient.value;
  const float grains = readField(console, entryFields[weightField]).value;
  state.bulletWeightLb = static_cast<float>(static_cast<double>(grains) / 7000);
  return grains;
}

// Gives true when the atmosphere still has to be asked for. Any key but N or n means yes, and
// standardAnswer then keeps the key pressed, which need not be Y.
bool askStandardConditions(Console& console, CalculatorState& state) {
  console.writeText(standardPrompt);
  const std::string key = toUpper(std::string(1, static_cast<char>(console.waitKey())));
  if (key == "N") {
    console.writeLine("No");
    state.standardAnswer = key;
    return true;
  }
  console.writeLine("Yes");
  state.standardAnswer = key;
  state.temperatureF = 60;
  state.pressureInHg = 30;
  state.altitudeFt = 0;
  return false;
}

// The three values stay local until they are usable together, so a refused set leaves the state as
// it was.
void enterAtmosphere(Console& console, CalculatorState& state) {
  for (;;) {
    const float temperature = readField(console, entryFields[temperatureField]).value;
    const float pressure = readField(console, entryFields[pressureField]).value;
    const float altitude = readField(console, entryFields[altitudeField]).value;
    if (isUsableAtmosphere(state.enteredCoefficient, temperature, pressure, altitude)) {
      state.temperatureF = temperature;
      state.pressureInHg = pressure;
      state.altitudeFt = altitude;
      return;
    }
    refuseAtmosphere(console);
  }
}

void applyMetroCorrection(Console& console, CalculatorState& state) {
  correctCoefficient(state);
  console.writeText(correctedPrompt);
  console.writeText(formatPicture(".###", state.ballisticCoefficient), false);
  console.writeLine(" ]");
}

void enterMaxRange(Console& console, CalculatorState& state) {
  state.maxRangeYards = readField(console, entryFields[maxRangeField]).value;
  // A range of 500 gives 1 and 1000 gives 2; an accepted 499.6 gives a scale just below 1.
  state.rangeScale = static_cast<float>(static_cast<double>(state.maxRangeYards) / 500);
}

void enterMuzzleVelocity(Console& console, CalculatorState& state) {
  state.muzzleVelocity = readField(console, entryFields[muzzleVelocityField]).value;
}

}  // namespace zanto
