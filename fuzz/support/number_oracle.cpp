/*
 * Works out what a number text should read as, by a scan that gathers its characters for strtod
 * and strtof or adds up the digits of a form opened by '&'. expectParse wants the value of the
 * leading number and ignores what follows it. expectEntry judges the whole text: characters left
 * over mean redo, a float that becomes infinite means overflow, and doubtful readings stay unsure.
 */
#include "number_oracle.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zanto::fuzz {
namespace {

// clang-format off
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// A carriage return is skipped between the characters of a number but not before or after it,
// hence two sets.
bool skippedInside(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool skippedAround(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// clang-format on

struct Scan {
  std::string cleaned;  // a text strtod reads whole
  std::size_t end = 0;  // the first character not taken
  bool unsure = false;
  bool radix = false;
  double radixValue = 0;
  bool mantissaDigits = false;
};

int digitIn(char c, int base) {
  int d = -1;
  if (isDigit(c)) d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  // A digit too large for the base counts as no digit, so '8' ends an octal number.
  return d < base ? d : -1;
}

Scan scanRadix(std::string_view s, std::size_t i) {
  Scan r;
  r.radix = true;
  std::size_t j = i + 1;
  int base = 8;
  if (j < s.size() && (s[j] == 'H' || s[j] == 'h')) base = 16, ++j;
  else if (j < s.size() && (s[j] == 'O' || s[j] == 'o')) ++j;
  std::size_t first = j;
  double v = 0;
  while (j < s.size() && digitIn(s[j], base) >= 0) v = v * base + digitIn(s[j++], base);
  r.end = j;
  r.radixValue = v;
  // The sum is kept in a double, so a long run of digits cannot wrap round to a small value:
  // &H10000 gives 65536 and is marked unsure, as is a prefix with no digits.
  r.unsure = j == first || v > 65535;
  return r;
}

Scan scanDecimal(std::string_view s, std::size_t i) {
  Scan r;
  std::size_t p = i;
  auto skip = [&] {
    while (p < s.size() && skippedInside(s[p])) ++p;
  };
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) r.cleaned += s[p++];
  bool point = false;
  for (;;) {
    if (!r.cleaned.empty()) skip();  // only between characters of the number
    if (p < s.size() && isDigit(s[p])) r.cleaned += s[p++], r.mantissaDigits = true;
    else if (p < s.size() && s[p] == '.' && !point) r.cleaned += s[p++], point = true;
    else break;
  }
  // Set before the exponent is tried, so a letter without digits stays outside the number: "12E"
  // leaves "12" with end at 2.
  r.end = p;
  if (p < s.size() && (s[p] == 'E' || s[p] == 'e' || s[p] == 'D' || s[p] == 'd')) {
    // strtod does not know D as an exponent letter, so both letters are written as e: "1D3"
    // becomes "1e3".
    std::string exponent = "e";
    ++p;
    skip();
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) exponent += s[p++];
    bool digits = false;
    for (;;) {
      skip();
      if (p < s.size() && isDigit(s[p])) exponent += s[p++], digits = true;
      else break;
    }
    if (digits) {
      r.cleaned += exponent;
      r.end = p;
    } else {
      r.unsure = true;  // whether the lone letter belongs to the number
    }
  }
  if (!r.mantissaDigits) r.unsure = true;
  return r;
}

std::size_t skipAround(std::string_view s, std::size_t i) {
  while (i < s.size() && skippedAround(s[i])) ++i;
  return i;
}

Scan scan(std::string_view s, std::size_t i) {
  return i < s.size() && s[i] == '&' ? scanRadix(s, i) : scanDecimal(s, i);
}

double valueOf(const Scan& r) {
  if (r.radix) return r.radixValue;
  if (!r.mantissaDigits) return 0;
  return std::strtod(r.cleaned.c_str(), nullptr);
}

// Leading spaces do not count towards the 128 characters, but only a text longer than that is
// touched at all. The result may point into store, which has to live as long as the view is used.
std::string_view cut128(std::string_view text, std::string& store) {
  if (text.size() <= 128) return text;
  std::size_t i = text.find_first_not_of(' ');
  store = std::string(text.substr(i == std::string_view::npos ? text.size() : i, 128));
  return store;
}

Expected entryOf(std::string_view s) {
  Expected e;
  std::size_t i = skipAround(s, 0);
  if (i == s.size()) return {Outcome::value, 0, 0};
  Scan r = scan(s, i);
  bool rest = skipAround(s, r.end) != s.size();
  // Comes before the test of unsure because a text such as "abc" is marked unsure by the scan as
  // well, and would otherwise not be reported as a redo.
  if (!r.radix && !r.mantissaDigits && r.cleaned.empty() && s[i] != '.') {
    return {Outcome::redo, 0, 0};  // a letter or mark where the number should be
  }
  if (r.unsure) return e;
  if (rest) return {Outcome::redo, 0, 0};
  double d = valueOf(r);
  // strtof reads the text itself, since narrowing strtod's result would round twice and could miss
  // the nearest float. Radix values that get this far are at most 65535, which a float holds
  // exactly.
  float f = r.radix ? static_cast<float>(d) : std::strtof(r.cleaned.c_str(), nullptr);
  if (std::isinf(f)) return {Outcome::overflow, d, f};
  if (std::fabs(d) > static_cast<double>(FLT_MAX)) return e;  // rounds down to the largest float
  return {Outcome::value, d, f};
}

}  // namespace

Expected expectParse(std::string_view text) {
  std::string store;
  std::string_view s = cut128(text, store);
  std::size_t i = skipAround(s, 0);
  Scan r = scan(s, i);
  double d = valueOf(r);
  Expected e{Outcome::value, d, 0};
  // Only a radix form passes its doubt on; a decimal text is held to the digits gathered, so "12E"
  // expects 12 and an empty text 0.
  if (r.radix && r.unsure) e.outcome = Outcome::unsure;
  if (std::isinf(d)) e.outcome = Outcome::overflow;
  return e;
}

Expected expectEntry(std::string_view text) {
  std::string store;
  Expected whole = entryOf(text), cut = entryOf(cut128(text, store));
  // Up to 128 characters both readings come from the same text and agree; only a longer one can
  // end as unsure here.
  if (whole.outcome != cut.outcome || whole.single != cut.single) return {};
  return whole;
}

}  // namespace zanto::fuzz
