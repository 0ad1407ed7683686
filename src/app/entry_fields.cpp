#include "entry_fields.h"

#include <cfloat>
#include <cmath>

#include "atmosphere.h"
#include "console.h"
#include "number_format.h"

namespace zanto {
namespace {

bool between(float value, float low, float high) {
  return low <= value && value <= high;
}

bool noDoubleQuote(const Entry& entry, const CalculatorState&) {
  return entry.text.find('"') == std::string::npos;
}
bool coefficientInRange(const Entry& entry, const CalculatorState&) {
  return 0 < entry.value && entry.value < 1;
}
bool weightInRange(const Entry& entry, const CalculatorState&) {
  return between(entry.value, 20, 600);
}
bool temperatureInRange(const Entry& entry, const CalculatorState&) {
  return between(entry.value, -40, 125);
}
bool pressureInRange(const Entry& entry, const CalculatorState&) {
  return between(entry.value, 25, 35);
}
// High pressure at a high altitude gives no positive correction factor, so no
// usable coefficient: such an altitude is refused for the pressure just entered.
bool altitudeUsable(const Entry& entry, const CalculatorState& state) {
  return between(entry.value, -1000, 29028) &&
         isUsableAtmosphere(state.enteredCoefficient, state.temperatureF, state.pressureInHg,
                            entry.value);
}
bool rangeIsListed(const Entry& entry, const CalculatorState&) {
  const float nearest = std::nearbyint(entry.value);
  return (nearest == 500 || nearest == 1000) && entry.value <= 1000;
}
bool velocityInRange(const Entry& entry, const CalculatorState&) {
  return 300 < entry.value && entry.value <= 4000;
}

// A number beyond single precision becomes infinite, which every bound rejects.
float toSingle(double value) {
  if (std::isnan(value)) return 0;
  if (std::fabs(value) > static_cast<double>(FLT_MAX)) return value < 0 ? -INFINITY : INFINITY;
  return static_cast<float>(value);
}

}  // namespace

const std::array<EntryField, fieldCount> entryFields{{
    {"Identifier...........[Typical Firearm]  ", "Typical Firearm", noDoubleQuote, 0, ""},
    {"Ballistic coefficient.................  ", "", coefficientInRange, 4, ""},
    {"Bullet weight, grains.................  ", "", weightInRange, 0, " grains"},
    {"\xAF Temperature, \xF8"
     "F ................[60]  ",
     "60", temperatureInRange, 0, "\xF8 F"},
    {"\xAF Pressure, inches Hg.............[30]  ", "30", pressureInRange, 0, "\" Hg"},
    {"\xAF Gun altitude, feet \xF1 sea level...[0]  ", "0", altitudeUsable, 0, " feet"},
    {"Maximum range in yards,  1000 or [500]  ", "500", rangeIsListed, 0, " yards"},
    {"Muzzle velocity, feet per second......  ", "", velocityInRange, 0, " FPS"},
}};

const std::string_view standardPrompt = "Standard metro conditions? ......[Y]/N  ";
const std::string_view correctedPrompt = "\xAF[ Corrected ballistic coefficient....  ";

void rejectEntry(Console& console, int promptRow) {
  console.setColor(0, 7);
  console.writeLine(" oops! ");
  console.setColor(7, 0);
  console.pause(1);
  console.locate(promptRow, 1);
  console.writeLine(std::string(60, ' '));
  console.locate(promptRow, 1);
}

Entry readField(Console& console, const CalculatorState& state, const EntryField& field) {
  const int promptRow = console.cursorRow();
  for (;;) {
    Entry entry{console.lineInput(field.prompt), 0};
    if (entry.text.empty() && !field.defaultText.empty()) {
      entry.text = field.defaultText;
      console.writeText(field.defaultText);
    }
    entry.value = toSingle(parseNumber(entry.text));
    if (field.check(entry, state)) {
      while (entry.text.size() < static_cast<std::size_t>(field.padTo)) {
        console.writeText("0");
        entry.text += '0';
      }
      console.writeLine(field.echo);
      return entry;
    }
    rejectEntry(console, promptRow);
  }
}

void enterLoad(Console& console, CalculatorState& state) {
  state.identifier = readField(console, state, entryFields[identifierField]).text;
  const Entry coefficient = readField(console, state, entryFields[coefficientField]);
  state.bcText = coefficient.text;
  state.enteredCoefficient = coefficient.value;
  state.ballisticCoefficient = coefficient.value;
  const float grains = readField(console, state, entryFields[weightField]).value;
  state.bulletWeightLb = static_cast<float>(static_cast<double>(grains) / 7000);
}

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

void enterAtmosphere(Console& console, CalculatorState& state) {
  state.temperatureF = readField(console, state, entryFields[temperatureField]).value;
  state.pressureInHg = readField(console, state, entryFields[pressureField]).value;
  state.altitudeFt = readField(console, state, entryFields[altitudeField]).value;
}

void applyMetroCorrection(Console& console, CalculatorState& state) {
  correctCoefficient(state);
  console.writeText(correctedPrompt);
  console.writeText(formatPicture(".###", state.ballisticCoefficient), false);
  console.writeLine(" ]");
}

void enterMaxRange(Console& console, CalculatorState& state) {
  state.maxRangeYards = readField(console, state, entryFields[maxRangeField]).value;
  state.rangeScale = static_cast<float>(static_cast<double>(state.maxRangeYards) / 500);
}

void enterMuzzleVelocity(Console& console, CalculatorState& state) {
  state.muzzleVelocity = readField(console, state, entryFields[muzzleVelocityField]).value;
}

}  // namespace zanto
