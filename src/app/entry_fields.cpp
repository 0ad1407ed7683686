#include "app/entry_fields.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "ballistics/atmosphere.h"
#include "console/console.h"
#include "console/text_functions.h"
#include "report/number_format.h"

namespace zanto {
namespace {

bool between(float value, float low, float high) {
  return low <= value && value <= high;
}

bool noDoubleQuote(const Entry& entry) {
  return entry.text.find('"') == std::string::npos;
}
bool coefficientInRange(const Entry& entry) {
  return 0 < entry.value && entry.value < 1;
}
bool weightInRange(const Entry& entry) {
  return between(entry.value, 20, 600);
}
bool temperatureInRange(const Entry& entry) {
  return between(entry.value, -40, 125);
}
bool pressureInRange(const Entry& entry) {
  return between(entry.value, 25, 35);
}
bool altitudeInRange(const Entry& entry) {
  return between(entry.value, -1000, 29028);
}
bool rangeIsListed(const Entry& entry) {
  const float nearest = std::nearbyint(entry.value);
  return (nearest == 500 || nearest == 1000) && entry.value <= 1000;
}
bool velocityInRange(const Entry& entry) {
  return 300 < entry.value && entry.value <= 4000;
}

// A number beyond single precision becomes infinite, which every bound rejects.
float toSingle(double value) {
  if (std::isnan(value)) return 0;
  if (std::fabs(value) > static_cast<double>(FLT_MAX)) return value < 0 ? -INFINITY : INFINITY;
  return static_cast<float>(value);
}

// The temperature's row is looked up rather than remembered: long entries may have
// scrolled the window since it was asked.
int temperatureRowAbove(const Screen& screen, int messageRow) {
  const std::string_view prompt = entryFields[temperatureField].prompt;
  for (int row = messageRow - 1; row >= screen.windowTop(); --row) {
    if (screen.rowText(row).starts_with(prompt)) return row;
  }
  return messageRow;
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
    {"\xAF Gun altitude, feet \xF1 sea level...[0]  ", "0", altitudeInRange, 0, " feet"},
    {"Maximum range in yards,  1000 or [500]  ", "500", rangeIsListed, 0, " yards"},
    {"Muzzle velocity, feet per second......  ", "", velocityInRange, 0, " FPS"},
}};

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
  console.pause(1);
  console.locate(promptRow, 1);
  console.writeLine(std::string(60, ' '));
  console.locate(promptRow, 1);
}

void refuseAtmosphere(Console& console) {
  const int messageRow = console.cursorRow();
  console.writeText(correctedPrompt);
  console.setColor(0, 7);
  console.writeText(unusableAtmosphereMessage);
  console.setColor(7, 0);
  console.pause(1);
  const int firstRow = temperatureRowAbove(console.screen(), messageRow);
  for (int row = firstRow; row <= messageRow; ++row) {
    console.locate(row, 1);
    console.writeText(std::string(kScreenColumns, ' '));
  }
  console.locate(firstRow, 1);
}

Entry readField(Console& console, const EntryField& field) {
  const int promptRow = console.cursorRow();
  for (;;) {
    Entry entry{console.lineInput(field.prompt), 0};
    if (entry.text.empty() && !field.defaultText.empty()) {
      entry.text = field.defaultText;
      console.writeText(field.defaultText);
    }
    entry.value = toSingle(parseNumber(entry.text));
    if (field.check(entry)) {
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
  state.identifier = readField(console, entryFields[identifierField]).text;
  const Entry coefficient = readField(console, entryFields[coefficientField]);
  state.bcText = coefficient.text;
  state.enteredCoefficient = coefficient.value;
  state.ballisticCoefficient = coefficient.value;
  const float grains = readField(console, entryFields[weightField]).value;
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
  state.rangeScale = static_cast<float>(static_cast<double>(state.maxRangeYards) / 500);
}

void enterMuzzleVelocity(Console& console, CalculatorState& state) {
  state.muzzleVelocity = readField(console, entryFields[muzzleVelocityField]).value;
}

}  // namespace zanto
