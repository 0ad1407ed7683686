// formatPicture and formatPlainNumber over any finite float: the text must
// read back, digit for digit, as the exactly rounded value, in the layout
// the picture asks for.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "report/number_format.h"
#include "support/check.h"
#include "support/decimal.h"

namespace {

using namespace zanto::fuzz;

// A picture split by hand into what the checks need: the literal text around the field, the #
// places before and after the point, and whether it has a point. "  #### " is two blanks, four
// places, no point, one blank. The checks trust these numbers and never parse the text, so a new
// entry must have them agree.
struct Picture {
  std::string_view text, before, after;
  int integers, decimals;
  bool point;
};

constexpr Picture kPictures[] = {
    {".###", "", "", 0, 3, true},        {"###", "", "", 3, 0, false},
    {" ####", " ", "", 4, 0, false},     {"####", "", "", 4, 0, false},
    {"###.##", "", "", 3, 2, true},      {"###.###", "", "", 3, 3, true},
    {"  #### ", "  ", " ", 4, 0, false}, {"####.##", "", "", 4, 2, true},
};

// True for an empty view, which the callers need: ".###" writes .5 with nothing before the point.
bool allDigits(std::string_view s) {
  // The cast matters because isdigit is undefined for a negative char.
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::size_t countLeading(std::string_view s, char c) {
  std::size_t n = 0;
  while (n < s.size() && s[n] == c) ++n;
  return n;
}

// Reads "digits[.digits]E±nn" at the start of s; returns the value and
// the count of digits before and after the point.
struct Exponent {
  Decimal value;
  std::size_t before, after;
  bool ok;
};

Exponent readExponentForm(std::string_view s, std::size_t minExpDigits) {
  std::size_t e = s.find('E');
  // The size test makes sure a sign follows the E; a missing power is caught below by
  // minExpDigits.
  if (e == std::string_view::npos || e + 2 > s.size()) return {{}, 0, 0, false};
  std::string_view mantissa = s.substr(0, e), power = s.substr(e + 2);
  char sign = s[e + 1];
  std::size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  std::string_view frac =
      point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
  // A point with no digit after it is refused, so "1.E+10" fails where "1E+10" passes.
  bool ok = (sign == '+' || sign == '-') && allDigits(whole) && allDigits(frac) &&
            allDigits(power) && power.size() >= minExpDigits &&
            (point == std::string_view::npos || !frac.empty());
  // At most four digits of power keeps stoi within int.
  if (!ok || power.size() > 4) return {{}, 0, 0, false};
  int p = std::stoi(std::string(power)) * (sign == '-' ? -1 : 1);
  // The digits are joined into one whole number and the power lowered by the decimals: 12.35E+06
  // becomes 1235 with exponent 6 - 2 = 4.
  return {normalized(std::string(whole) + std::string(frac), p - static_cast<int>(frac.size())),
          whole.size(), frac.size(), true};
}

// Works out the layout from the exact value, then consumes the field from the left in its fixed
// order: overflow mark, blanks, minus, number.
void checkPicture(const Picture& pic, float value, const std::string& text) {
  std::string detail =
      std::string(pic.text) + " | " + std::to_string(value) + " -> \"" + text + "\"";
  auto require2 = [&](bool ok, std::string_view what) { require(ok, what, detail); };

  // Without the size test, two blanks alone would pass for "  #### " with prefix and suffix
  // overlapping, and the length below would wrap.
  require2(text.starts_with(pic.before) && text.ends_with(pic.after) &&
               text.size() >= pic.before.size() + pic.after.size(),
           "literals around the field");
  std::string_view field(text);
  field = field.substr(pic.before.size(), field.size() - pic.before.size() - pic.after.size());

  const Decimal exact = exactMagnitude(value);
  // Taken before rounding: -0.001 in "###.##" must still show its minus, while -0.0 must not.
  const bool negative = value < 0;
  const int S = negative ? 1 : 0;
  const Decimal rounded = roundAtPlace(exact, -pic.decimals);
  // Counted after rounding, since a carry can add a digit: 999.996 in "###.##" becomes 1000.00,
  // which no longer fits.
  const int E = integerDigits(rounded);
  // The minus uses up an integer place: -38.83 just fills "###.##" (2 + 1 - 3 = 0), and -123.4 is
  // one over, giving "%-123.40".
  const int over = E + S - pic.integers;

  bool mark = !field.empty() && field[0] == '%';
  require2(mark == (over > 0), "overflow mark exactly when the value does not fit");
  if (mark) field.remove_prefix(1);
  std::size_t blanks = countLeading(field, ' ');
  field.remove_prefix(blanks);
  bool minus = !field.empty() && field[0] == '-';
  require2(minus == negative, "minus sign exactly for a value below zero");
  if (minus) field.remove_prefix(1);

  // Five or more places over switches to the exponent form, with one integer place held back for
  // the sign. 12345678 in "###.##" has 8 digits, 5 over, so M is 2 and the text is "% 12.35E+06".
  if (over >= 5) {
    int M = pic.integers > 0 ? pic.integers - 1 : 0;
    if (M + pic.decimals == 0) M = 1;
    int wantBlanks = pic.integers - M - S;
    require2(static_cast<int>(blanks) == (wantBlanks > 0 ? wantBlanks : 0),
             "blanks in the exponent form");
    Exponent ex = readExponentForm(field, 2);
    require2(
        ex.ok && field.find('E') != std::string_view::npos && field.size() == field.find('E') + 4,
        "exponent form with a two-digit power");
    require2(static_cast<int>(ex.before) == M &&
                 static_cast<int>(ex.after) == (pic.point ? pic.decimals : 0) &&
                 (pic.point || field.find('.') == std::string_view::npos),
             "digits of the exponent form");
    // The value alone would not show this: 01.00E+07 and 10.00E+06 are equal and have the same
    // digit counts.
    require2(field[field[0] == '.' ? 1 : 0] != '0',
             "exponent form starts with a significant digit");
    require2(ex.value == roundToSignificant(exact, M + pic.decimals),
             "exponent form reads back as the value rounded to its digits");
    return;
  }

  std::size_t point = field.find('.');
  std::string_view whole = field.substr(0, point);
  std::string_view frac =
      point == std::string_view::npos ? std::string_view{} : field.substr(point + 1);
  require2(allDigits(whole) && allDigits(frac), "only digits in the number");
  require2(pic.point == (point != std::string_view::npos),
           "point exactly when the picture has one");
  require2(static_cast<int>(frac.size()) == pic.decimals, "decimals as the picture has");

  bool leadingZero = whole == "0";
  if (over <= 0) {
    // Places left after digits and sign; a lone 0 takes one of them. 0.5651 in "###.##" leaves 3,
    // so two blanks and then 0.57.
    int spare = pic.integers - E - S;
    bool zeroDigit = E == 0 && spare > 0;
    require2(leadingZero == zeroDigit, "a 0 before the point only for a value below 1 with room");
    require2(static_cast<int>(blanks) == spare - (zeroDigit ? 1 : 0), "blanks fill the field");
  } else {
    require2(blanks == 0 && !leadingZero, "no blanks and no 0 in the overflow case");
  }
  // Skipped for a lone 0, where E is 0 but one digit is written.
  if (!leadingZero) require2(static_cast<int>(whole.size()) == E, "integer digits of the value");
  require2(normalized(std::string(whole) + std::string(frac), -pic.decimals) == rounded,
           "reads back as the value rounded at the picture's place");
}

void checkPlain(float value, const std::string& text) {
  std::string detail = std::to_string(value) + " -> \"" + text + "\"";
  auto require2 = [&](bool ok, std::string_view what) { require(ok, what, detail); };
  const Decimal rounded = roundToSignificant(exactMagnitude(value), 7);
  // Covers -0.0 too, as the magnitude drops the sign.
  if (rounded.digits.empty()) {
    require2(text == " 0", "zero is \" 0\"");
    return;
  }
  require2(!text.empty() && text[0] == (value < 0 ? '-' : ' '), "sign position");
  std::string_view body = std::string_view(text).substr(1);
  const int k = static_cast<int>(rounded.digits.size());
  const int e = rounded.exponent;
  // Here e is the power of ten of the last significant digit, so the fixed form needs at most
  // seven decimals and seven integer digits. 1234567 (e 0, k 7) stays fixed; 12000000 (e 6, k 2)
  // does not, nor does 0.001234567 (e -9), though 0.001 does.
  const bool exponentForm = e > 7 || e < -7 || e + k > 7;
  if (exponentForm) {
    Exponent ex = readExponentForm(body, 2);
    require2(ex.ok && ex.before == 1 && static_cast<int>(ex.after) == k - 1,
             "exponent form: one digit, the others after the point");
    require2(ex.value == rounded, "exponent form reads back as the value at seven digits");
    return;
  }
  require2(body.find('E') == std::string_view::npos, "fixed form for a moderate value");
  std::size_t point = body.find('.');
  std::string_view whole = body.substr(0, point);
  std::string_view frac =
      point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);
  require2(allDigits(whole) && allDigits(frac), "only digits in the number");
  // Unlike a picture with room to spare, the plain form writes 0.5 as " .5".
  require2(whole.empty() || whole[0] != '0', "no 0 before the point");
  require2(point == std::string_view::npos || (!frac.empty() && frac.back() != '0'),
           "no trailing zeros after the point");
  require2(
      normalized(std::string(whole) + std::string(frac), -static_cast<int>(frac.size())) == rounded,
      "reads back as the value at seven digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first four bytes are the float's bits, and any further bytes are ignored.
  if (size < 4) return 0;
  std::uint32_t bits;
  std::memcpy(&bits, data, 4);
  float value;
  std::memcpy(&value, &bits, 4);
  // Infinities and NaN have no decimal digits to compare with.
  if (!std::isfinite(value)) return 0;
  for (const Picture& pic : kPictures)
    checkPicture(pic, value, zanto::formatPicture(pic.text, value));
  checkPlain(value, zanto::formatPlainNumber(value));
  return 0;
}
