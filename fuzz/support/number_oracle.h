// What reading a number from a text must give, worked out on its own: the
// characters of the number are gathered into a C number text and the value
// comes from strtod and strtof, which round correctly.
#pragma once

#include <string_view>

namespace zanto::fuzz {

// unsure: the rules leave this reading open (a sign or an exponent letter
// with no digits after it, a radix form beyond 16 bits, a text where the
// 128-character cut would change the answer); only its sanity is checked.
enum class Outcome { value, redo, overflow, unsure };

struct Expected {
  Outcome outcome = Outcome::unsure;
  double value = 0;  // parseNumber: the nearest double
  float single = 0;  // number entry: the nearest float
};

Expected expectParse(std::string_view text);
Expected expectEntry(std::string_view text);

}  // namespace zanto::fuzz
