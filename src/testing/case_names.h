// Names for parameterised test cases, built from the case's own values: letters,
// digits and underscores only, and the same on every run, so that a case a log
// names can be run again with ctest -R.
#pragma once

#include <string>
#include <string_view>

#include "console/keys.h"

namespace zanto {

// The shortest text that reads back as the same single, with "." as p and "-" as m:
// 29.53 -> 29p53, -0.25 -> m0p25, 1e+10 -> 1e10, 1e-45 -> 1em45.
std::string nameOf(float value);
// Letters and digits as they are; "." p, "-" m, "#" H, '"' q, every other byte _,
// trailing _ dropped; "empty" for nothing.
std::string nameOf(std::string_view text);
// An atmosphere as T80_P29_h5000: temperature, pressure and altitude.
std::string conditionsName(float temperatureF, float pressureInHg, float altitudeFt);
// Enter, Esc, Tab, the letter or digit itself, F1, Up, ...; others by their code.
std::string nameOf(Key key);

}  // namespace zanto
