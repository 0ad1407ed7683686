#include "report/number_format.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace zanto {
namespace {

// The exact decimal expansion of a float's magnitude: value = 0.d0 d1 ... x 10^pointPos,
// no leading or trailing zero digit; zero has no digits. The longest expansion
// (the smallest subnormal) has 105 significant digits.
struct Decimal {
  std::array<std::uint8_t, 128> digits{};
  int count = 0;
  int pointPos = 0;

  int digitAt(int power) const {
    const int index = pointPos - 1 - power;
    return index >= 0 && index < count ? digits[static_cast<std::size_t>(index)] : 0;
  }
  bool isZero() const { return count == 0; }
  // Digits before the point: 0 below 1.
  int integerDigits() const { return count > 0 && pointPos > 0 ? pointPos : 0; }

  void trimTrailingZeros() {
    while (count > 0 && digits[static_cast<std::size_t>(count - 1)] == 0) --count;
    if (count == 0) pointPos = 0;
  }
};

constexpr std::uint32_t kLimbBase = 1000000000;

Decimal exactDecimal(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  std::uint32_t mantissa = bits & 0x7fffffu;
  int exponent = -149;
  if (biased != 0) {
    mantissa |= 0x800000u;
    exponent = static_cast<int>(biased) - 150;
  }
  Decimal d;
  if (mantissa == 0) return d;
  while ((mantissa & 1u) == 0 && exponent < 0) {
    mantissa >>= 1;
    ++exponent;
  }

  // m x 2^e as an integer in base 1e9 (little end first); for e < 0 it is
  // m x 5^-e, to be read with -e decimals.
  std::array<std::uint32_t, 16> limbs{mantissa};
  std::size_t used = 1;
  const auto multiply = [&](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used; ++i) {
      const std::uint64_t product = std::uint64_t{limbs[i]} * factor + carry;
      limbs[i] = static_cast<std::uint32_t>(product % kLimbBase);
      carry = product / kLimbBase;
    }
    while (carry != 0) {
      limbs[used++] = static_cast<std::uint32_t>(carry % kLimbBase);
      carry /= kLimbBase;
    }
  };
  for (int left = exponent; left > 0; left -= 29) multiply(1u << (left < 29 ? left : 29));
  for (int left = -exponent; left > 0; left -= 13) {
    std::uint32_t power = 1;
    for (int i = 0; i < (left < 13 ? left : 13); ++i) power *= 5;
    multiply(power);
  }

  for (std::size_t limb = used; limb-- > 0;) {
    std::array<std::uint8_t, 9> group{};
    std::uint32_t value = limbs[limb];
    for (std::size_t i = 9; i-- > 0;) {
      group[i] = static_cast<std::uint8_t>(value % 10);
      value /= 10;
    }
    for (std::uint8_t digit : group) {
      if (d.count == 0 && digit == 0) continue;
      d.digits[static_cast<std::size_t>(d.count++)] = digit;
    }
  }
  d.pointPos = d.count + (exponent < 0 ? exponent : 0);
  d.trimTrailingZeros();
  return d;
}

// Keeps the digits of the powers of ten from lowestPower up, adding one unit
// there when the first dropped digit is 5 or more: half away from zero on the
// exact digits.
void roundAt(Decimal& d, int lowestPower) {
  const int keep = d.pointPos - lowestPower;
  if (keep >= d.count) return;
  if (keep < 0) {
    d.count = 0;
    d.pointPos = 0;
    return;
  }
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= 5;
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == 9)
      d.digits[static_cast<std::size_t>(i--)] = 0;
    if (i >= 0) {
      ++d.digits[static_cast<std::size_t>(i)];
    } else {  // a carry out of the top: the value became one unit of a higher power
      d.digits[0] = 1;
      d.count = 1;
      ++d.pointPos;
    }
  }
  d.trimTrailingZeros();
}

void appendDigits(std::string& text, const Decimal& d, int highestPower, int lowestPower) {
  for (int power = highestPower; power >= lowestPower; --power) {
    text.push_back(static_cast<char>('0' + d.digitAt(power)));
  }
}

void appendExponent(std::string& text, int power, int minDigits) {
  text.push_back('E');
  text.push_back(power < 0 ? '-' : '+');
  const std::string digits = std::to_string(power < 0 ? -power : power);
  text.append(digits.size() < static_cast<std::size_t>(minDigits)
                  ? static_cast<std::size_t>(minDigits) - digits.size()
                  : 0,
              '0');
  text += digits;
}

struct Picture {
  std::string_view before;
  std::string_view after;
  int integerPositions = 0;
  int decimals = 0;
  bool hasPoint = false;
};

Picture splitPicture(std::string_view picture) {
  std::size_t start = 0;
  while (start < picture.size() && picture[start] != '#' &&
         !(picture[start] == '.' && start + 1 < picture.size() && picture[start + 1] == '#')) {
    ++start;
  }
  Picture p;
  p.before = picture.substr(0, start);
  std::size_t end = start;
  while (end < picture.size() && picture[end] == '#') ++end;
  p.integerPositions = static_cast<int>(end - start);
  if (end < picture.size() && picture[end] == '.') {
    p.hasPoint = true;
    const std::size_t decimalsStart = ++end;
    while (end < picture.size() && picture[end] == '#') ++end;
    p.decimals = static_cast<int>(end - decimalsStart);
  }
  p.after = picture.substr(end);
  return p;
}

std::string exponentField(const Picture& p, float magnitude, bool negative) {
  int m = p.integerPositions > 0 ? p.integerPositions - 1 : 0;
  if (m + p.decimals == 0) m = 1;
  Decimal d = exactDecimal(magnitude);
  roundAt(d, d.pointPos - (m + p.decimals));
  std::string text = "%";
  const int blanks = p.integerPositions - m - (negative ? 1 : 0);
  if (blanks > 0) text.append(static_cast<std::size_t>(blanks), ' ');
  if (negative) text.push_back('-');
  const int top = d.pointPos - 1;
  appendDigits(text, d, top, top - m + 1);
  if (p.hasPoint) {
    text.push_back('.');
    appendDigits(text, d, top - m, top - m - p.decimals + 1);
  }
  appendExponent(text, d.pointPos - m, 2);
  return text;
}

std::string nonFiniteField(float value) {
  if (std::isnan(value)) return "%NAN";
  return value < 0 ? "%-INF" : "%INF";
}

}  // namespace

std::string formatPicture(std::string_view picture, float value) {
  const Picture p = splitPicture(picture);
  std::string text(p.before);
  if (p.integerPositions == 0 && !p.hasPoint) return text += p.after;  // no field: literals only
  if (!std::isfinite(value)) return (text += nonFiniteField(value)) += p.after;

  const bool negative = value < 0;
  const float magnitude = std::fabs(value);
  Decimal d = exactDecimal(magnitude);
  roundAt(d, -p.decimals);
  const int e = d.integerDigits();
  const int width = e + (negative ? 1 : 0);
  const int excess = width - p.integerPositions;
  if (excess >= 5) return (text += exponentField(p, magnitude, negative)) += p.after;

  int blanks = excess > 0 ? 0 : -excess;
  const bool leadingZero = e == 0 && blanks > 0;
  if (excess > 0) text.push_back('%');
  if (leadingZero) --blanks;
  text.append(static_cast<std::size_t>(blanks), ' ');
  if (negative) text.push_back('-');
  if (leadingZero) text.push_back('0');
  appendDigits(text, d, e - 1, 0);
  if (p.hasPoint) {
    text.push_back('.');
    appendDigits(text, d, -1, -p.decimals);
  }
  return text += p.after;
}

std::string formatPlainNumber(float value) {
  // Appended to the blank, not " " + field: under Debian's hardening flags
  // GCC 12 warns of an overlap there (-Wrestrict) that cannot happen.
  if (!std::isfinite(value)) return std::string(1, ' ') += nonFiniteField(value);
  std::string text(1, value < 0 ? '-' : ' ');
  Decimal d = exactDecimal(std::fabs(value));
  if (d.isZero()) return text += '0';
  roundAt(d, d.pointPos - 7);
  const int k = d.count;
  const int e = d.pointPos - k;  // the magnitude is the k digits, as a whole number, x 10^e
  const int top = d.pointPos - 1;
  if (e > 7 || e < -7 || e + k > 7) {
    appendDigits(text, d, top, top);
    if (k > 1) {
      text.push_back('.');
      appendDigits(text, d, top - 1, e);
    }
    appendExponent(text, e + k - 1, 2);
    return text;
  }
  const int before = e + k;
  if (before <= 0) {
    text.push_back('.');
    appendDigits(text, d, -1, e);
  } else {
    appendDigits(text, d, top, 0);
    if (before < k) {
      text.push_back('.');
      appendDigits(text, d, -1, e);
    }
  }
  return text;
}

}  // namespace zanto
