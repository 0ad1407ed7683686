/*
 * Works on decimals as a digit string and a power of ten, so rounding is done on characters rather
 * than on binary fractions. exactMagnitude turns a float into that form, and the rounding
 * functions cut it at a decimal place. The results they build pass through normalized, which gives
 * equal numbers equal fields so that == can compare them.
 */
#include "decimal.h"

#include <cmath>
#include <cstdio>

namespace zanto::fuzz {

Decimal normalized(std::string digits, int exponent) {
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {};
  digits.erase(0, first);
  std::size_t last = digits.find_last_not_of('0');
  // Each zero dropped at the end raises the exponent by one: "1200" with -2 becomes "12" with 0.
  exponent += static_cast<int>(digits.size() - last - 1);
  digits.erase(last + 1);
  return {digits, exponent};
}

Decimal exactMagnitude(float value) {
  // A float has at most 149 binary places below the point, so 160 decimal
  // places hold its expansion exactly; glibc prints it exactly.
  char text[256];
  std::snprintf(text, sizeof text, "%.160f", std::fabs(static_cast<double>(value)));
  std::string s(text);
  std::size_t point = s.find('.');
  std::string digits = s.substr(0, point) + s.substr(point + 1);
  return normalized(digits, -static_cast<int>(s.size() - point - 1));
}

Decimal roundAtPlace(const Decimal& d, int place) {
  if (d.digits.empty() || d.exponent >= place) return d;
  std::size_t drop = static_cast<std::size_t>(place - d.exponent);
  // When drop equals the length, nothing is kept but the first digit still decides: 7e0 at place 1
  // gives 1e1. At place 2 the value is below a tenth of the unit and becomes zero.
  if (drop > d.digits.size()) return {};
  std::string kept = d.digits.substr(0, d.digits.size() - drop);
  if (d.digits[d.digits.size() - drop] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    // Only nines were kept, or nothing at all, so the carry needs a new leading digit: 99e0 at
    // place 1 turns "9" into "10", which normalizes to 1e2.
    if (i == 0) kept.insert(kept.begin(), '1');
    else ++kept[i - 1];
  }
  return normalized(kept, place);
}

Decimal roundToSignificant(const Decimal& d, int count) {
  if (d.digits.empty()) return d;
  int top = d.exponent + static_cast<int>(d.digits.size()) - 1;
  // top is the place of the leading digit: 12345e0 to three digits has top 4, so it is cut at
  // place 2 and gives 123e2.
  return roundAtPlace(d, top - count + 1);
}

int integerDigits(const Decimal& d) {
  if (d.digits.empty()) return 0;
  int n = static_cast<int>(d.digits.size()) + d.exponent;
  return n > 0 ? n : 0;
}

std::string describe(const Decimal& d) {
  return (d.digits.empty() ? "0" : d.digits) + "e" + std::to_string(d.exponent);
}

}  // namespace zanto::fuzz
