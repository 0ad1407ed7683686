// Exact decimals as digit strings, for checking number texts against an
// answer worked out apart from the code under test: a float's exact
// expansion comes from printf, every rounding is done on the digits here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zanto::fuzz {

// digits x 10^exponent; no leading or trailing zeros, and zero is "" with 0.
struct Decimal {
  std::string digits;
  int exponent = 0;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

Decimal normalized(std::string digits, int exponent);
// The exact value of |value|.
Decimal exactMagnitude(float value);
// Half away from zero at the place 10^place.
Decimal roundAtPlace(const Decimal& d, int place);
Decimal roundToSignificant(const Decimal& d, int count);
// Digits before the point: 0 below 1.
int integerDigits(const Decimal& d);
std::string describe(const Decimal& d);

}  // namespace zanto::fuzz
