/*
 * Turns a typed text into an accepted entry for one field. entryFields pairs each prompt with its
 * default, check and echo, and acceptEntry applies them in turn: default, number, check, then
 * padding. The identifier's check looks at the text, the others at the number. Nothing here keeps
 * state between calls.
 */
#include "app/entry_checks.h"

#include <cfloat>
#include <cmath>

#include "console/text_functions.h"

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
// The value is tested, not rounded, so 499.6 passes as 500 and stays 499.6. The second test keeps
// out 1000.4, which also rounds to 1000.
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
  // The size is tested before the cast, because a finite double outside float's range has no
  // defined conversion.
  if (std::fabs(value) > static_cast<double>(FLT_MAX)) return value < 0 ? -INFINITY : INFINITY;
  return static_cast<float>(value);
}

}  // namespace

// The order must match FieldIndex, which indexes the table. The temperature prompt's literal is
// split before F because F is a hex digit and would join the escape.
const std::array<EntryField, fieldCount> entryFields{{
    {"Identifier...........[Typical Firearm]  ", "Typical Firearm", noDoubleQuote, 0, "",
     "must hold no double quote"},
    {"Ballistic coefficient.................  ", "", coefficientInRange, 4, "",
     "must be above 0 and below 1"},
    {"Bullet weight, grains.................  ", "", weightInRange, 0, " grains",
     "must be from 20 to 600"},
    {"\xAF Temperature, \xF8"
     "F ................[60]  ",
     "60", temperatureInRange, 0, "\xF8 F", "must be from -40 to 125"},
    {"\xAF Pressure, inches Hg.............[30]  ", "30", pressureInRange, 0, "\" Hg",
     "must be from 25 to 35"},
    {"\xAF Gun altitude, feet \xF1 sea level...[0]  ", "0", altitudeInRange, 0, " feet",
     "must be from -1000 to 29028"},
    {"Maximum range in yards,  1000 or [500]  ", "500", rangeIsListed, 0, " yards",
     "must be 500 or 1000"},
    {"Muzzle velocity, feet per second......  ", "", velocityInRange, 0, " FPS",
     "must be above 300 and at most 4000"},
}};

std::optional<Entry> acceptEntry(const EntryField& field, std::string_view typed) {
  Entry entry{std::string(typed), 0};
  if (entry.text.empty() && !field.defaultText.empty()) entry.text = field.defaultText;
  entry.value = toSingle(parseNumber(entry.text));
  // The check sees the text before padding: ".5" is read as 0.5, accepted, and then becomes
  // ".500".
  if (!field.check(entry)) return std::nullopt;
  while (entry.text.size() < static_cast<std::size_t>(field.padTo)) entry.text += '0';
  return entry;
}

}  // namespace zanto
