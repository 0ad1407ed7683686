// Reading a number from the start of a text: what parseNumber and number
// entry share. Internal to the console.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zanto {

struct ScannedNumber {
  bool found = false;    // false: no number at the start, the value is 0
  std::size_t end = 0;   // index of the first character that is not part of the number
  bool integer = false;  // &H, &O or & form: `text` holds its hexadecimal digits
  std::string text;      // for from_chars: the digits of an integer, or the decimal
                         // form cleaned of blanks ("-2700.5e3")
};

// Skips blanks, tabs and line feeds from `from`.
std::size_t skipLeadingBlanks(std::string_view text, std::size_t from);
// Reads a number starting exactly at `from` (no leading blanks skipped).
ScannedNumber scanNumber(std::string_view text, std::size_t from);
// The nearest double; +/-HUGE_VAL beyond the double range, +/-0 below it.
double toDouble(const ScannedNumber& number);
// The nearest float; false when the number lies beyond the float range.
bool toFloat(const ScannedNumber& number, float& value);

}  // namespace zanto
