#include "console/text_functions.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "console/console.h"
#include "console/number_scan.h"

namespace zanto {

namespace {

constexpr std::size_t kNumberTextLimit = 128;

// clang-format off
bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isInnerBlank(char c) { return isLeadingBlank(c) || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// clang-format on

int digitValue(char c, int base) {
  // 99 lies above both bases, so a character that is no digit gives -1, as 8 and 9 do in octal.
  int value = 99;
  if (isDigit(c)) value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// Octal digits as hexadecimal ones, so that from_chars rounds a long
// integer once, to the nearest value.
std::string octalToHex(std::string_view octal) {
  // Works from the last digit, so hex grows in reverse. For 17, the 7 fills three bits and the 1
  // is added at bit 3, making 15: f is written, two zero bits remain and the result is 0f.
  std::string hex;
  unsigned bits = 0;
  int count = 0;
  for (auto digit = octal.rbegin(); digit != octal.rend(); ++digit) {
    bits |= static_cast<unsigned>(*digit - '0') << count;
    for (count += 3; count >= 4; count -= 4, bits >>= 4) hex += "0123456789abcdef"[bits & 15u];
  }
  if (count > 0) hex += "0123456789abcdef"[bits];
  return {hex.rbegin(), hex.rend()};
}

// &H1F, &O17 or &17. No digits after the prefix: not a number.
ScannedNumber scanBasedInteger(std::string_view text, std::size_t from) {
  ScannedNumber result;
  std::size_t i = from + 1;
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  const std::size_t digitsFrom = i;
  while (i < text.size() && digitValue(text[i], base) >= 0) ++i;
  // A failed scan puts end back at from, so not even the prefix counts as consumed.
  if (i == digitsFrom) return ScannedNumber{false, from, false, {}};
  const std::string_view digits = text.substr(digitsFrom, i - digitsFrom);
  result.found = true;
  result.end = i;
  result.integer = true;
  result.text = base == 16 ? std::string(digits) : octalToHex(digits);
  return result;
}

// Sign, digits with at most one point, optional E/D exponent; blanks between
// the characters are dropped, so "2 700" reads as 2700.
ScannedNumber scanDecimal(std::string_view text, std::size_t from) {
  ScannedNumber result;
  std::string& clean = result.text;
  std::size_t i = from;
  std::size_t end = from;
  auto skipBlanks = [&] {
    while (i < text.size() && isInnerBlank(text[i])) ++i;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    // A plus sign is dropped because from_chars accepts none in front of a number.
    if (text[i] == '-') clean += '-';
    ++i;
    skipBlanks();
  }
  bool digits = false;
  bool point = false;
  while (i < text.size() && (isDigit(text[i]) || (text[i] == '.' && !point))) {
    digits = digits || isDigit(text[i]);
    point = point || text[i] == '.';
    clean += text[i++];
    // Taken before the blanks are skipped, so that trailing blanks stay outside the number: in "2
    // 700 x" end is 5, not 6.
    end = i;
    skipBlanks();
  }
  // A sign or a point alone is no number.
  if (!digits) return ScannedNumber{false, from, false, {}};
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    // The exponent letter and its sign count as consumed even when no digits follow: "5E+" gives
    // the text 5 with end 3.
    end = i;
    skipBlanks();
    std::string exponent;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponent += text[i++];
      end = i;
      skipBlanks();
    }
    std::size_t expDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
      exponent += text[i++];
      ++expDigits;
      end = i;
      skipBlanks();
    }
    // D is written as e too, the only exponent letter that magnitude looks for. At least one digit
    // follows it, which magnitude relies on when it looks behind the e.
    if (expDigits > 0) clean += 'e' + exponent;
  }
  result.found = true;
  result.end = end;
  return result;
}

// The decimal exponent of the leading digit, to tell an overflow from an underflow.
long long magnitude(const std::string& clean) {
  // 1234.5 gives 3. For 0.05e3 the zero behind the point and the 5 each take one off, giving -2,
  // and the exponent brings it to 1, as in 50.
  long long leading = 0;
  bool seenPoint = false;
  bool seenNonZero = false;
  std::size_t i = clean[0] == '-' ? 1 : 0;
  for (; i < clean.size() && clean[i] != 'e'; ++i) {
    if (clean[i] == '.') {
      seenPoint = true;
    } else if (!seenNonZero && clean[i] == '0') {
      if (seenPoint) --leading;
    } else if (!seenNonZero) {
      seenNonZero = true;
      if (seenPoint) --leading;
    } else if (!seenPoint) {
      ++leading;
    }
  }
  // A zero has no leading digit; the lowest value keeps it from being taken for an overflow,
  // whatever its exponent.
  if (!seenNonZero) return std::numeric_limits<long long>::min();
  long long exponent = 0;
  if (i < clean.size()) {
    const bool negative = clean[i + 1] == '-';
    for (std::size_t j = i + 1; j < clean.size(); ++j) {
      if (!isDigit(clean[j])) continue;
      // The cap keeps an exponent of any length from overflowing the multiplication.
      exponent = std::min<long long>(exponent * 10 + (clean[j] - '0'), 1'000'000'000LL);
    }
    if (negative) exponent = -exponent;
  }
  return leading + exponent;
}

#if defined(__cpp_lib_to_chars)
template <typename Real>
std::errc parseReal(const ScannedNumber& number, Real& value) {
  const std::string& clean = number.text;
  const auto format = number.integer ? std::chars_format::hex : std::chars_format::general;
  return std::from_chars(clean.data(), clean.data() + clean.size(), value, format).ec;
}
#else
// The browser build's C++ library has no floating-point from_chars; its C
// library's strtod and strtof round correctly too. Only a result that
// overflows or underflows to zero is out of range, as from_chars has it.
template <typename Real>
std::errc parseReal(const ScannedNumber& number, Real& value) {
  std::string text = number.text;
  // The text holds bare hexadecimal digits, which strtod and strtof recognise only behind 0x.
  if (number.integer) text.insert(text[0] == '-' ? 1 : 0, "0x");
  errno = 0;
  Real result;
  if constexpr (std::is_same_v<Real, float>) result = std::strtof(text.c_str(), nullptr);
  else result = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && (result == 0 || std::isinf(result))) return std::errc::result_out_of_range;
  value = result;
  return {};
}
#endif

template <typename Real>
bool convert(const ScannedNumber& number, Real& value) {
  const std::string& clean = number.text;
  if (parseReal(number, value) != std::errc::result_out_of_range) return true;
  const bool negative = clean[0] == '-';
  // The error does not say whether the number was too large or too small, so the leading digit's
  // exponent decides: 1e400 becomes infinity and returns false, 1e-400 becomes zero and returns
  // true. An integer can only be too large.
  if (number.integer || magnitude(clean) > 0) {
    value =
        negative ? -std::numeric_limits<Real>::infinity() : std::numeric_limits<Real>::infinity();
    return false;
  }
  value = negative ? -Real(0) : Real(0);
  return true;
}

}  // namespace

std::size_t skipLeadingBlanks(std::string_view text, std::size_t from) {
  while (from < text.size() && isLeadingBlank(text[from])) ++from;
  return from;
}

ScannedNumber scanNumber(std::string_view text, std::size_t from) {
  if (from < text.size() && text[from] == '&') return scanBasedInteger(text, from);
  return scanDecimal(text, from);
}

double toDouble(const ScannedNumber& number) {
  if (!number.found) return 0;
  double value = 0;
  // The return value is not needed: on overflow value already holds the infinity.
  convert(number, value);
  return value;
}

bool toFloat(const ScannedNumber& number, float& value) {
  value = 0;
  if (!number.found) return true;
  // Converted straight to float, since going through double could round twice.
  return convert(number, value);
}

double parseNumber(std::string_view text) {
  std::size_t start = 0;
  // Leading spaces do not count towards the limit, so 200 spaces and 42 still give 42. Tabs and
  // line feeds do count. Spaces alone leave an empty text, which reads as 0.
  if (text.size() > kNumberTextLimit) {
    while (start < text.size() && text[start] == ' ') ++start;
    text = text.substr(start, kNumberTextLimit);
    start = 0;
  }
  return toDouble(scanNumber(text, skipLeadingBlanks(text, start)));
}

// Changes only a to z, whatever the locale; bytes above 127 stay as they are.
std::string toUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// Repeats only the first character of text. A count of 0 gives an empty string, while an empty
// text throws even then.
std::string repeatChar(int count, std::string_view text) {
  if (text.empty() || count < 0)
    throw IllegalFunctionCall("REPEAT " + std::to_string(count) + ",\"" + std::string(text) + "\"");
  return std::string(static_cast<std::size_t>(count), text[0]);
}

}  // namespace zanto
