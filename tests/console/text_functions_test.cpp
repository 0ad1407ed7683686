/*
 * Checks how text is read as a number, put into upper case and built from a repeated character,
 * including empty and overlong input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/console.h"
#include "console/text_functions.h"

namespace zanto {
namespace {

TEST(ParseNumberTest, ReadsTheLeadingNumber) {
  struct Case {
    std::string text;
    double value;
  };
  // Reading stops at the first character that cannot continue the number, and what was read so far
  // counts: "&18" is octal 1, since 8 is no octal digit. Only the first 128 characters left after
  // dropping blanks are read, so 127 ones and "23" lose the 3.
  const Case cases[] = {
      {"", 0},
      {"  .35", 0.35},
      {"1E3", 1000},
      {"1d3", 1000},
      {"1e+3", 1000},
      {"2.5D-1", 0.25},
      {"-2 700", -2700},
      {"- 2 7 0 0", -2700},
      {"+5", 5},
      {"12\r3", 123},
      {"\t\n 7", 7},
      {"\r7", 0},
      {"&H1F", 31},
      {"&h1f", 31},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&18", 1},
      {"&9", 0},
      {"&H", 0},
      {"&H200000000000018", 0x1p57 + 32},  // rounded once: 24 above 2^57 is nearer 32 than 0
      {"&O10000000000000000030", 0x1p57 + 32},
      {"+.5", 0.5},
      {"1 E - 2", 0.01},
      {"abc", 0},
      {"150gr", 150},
      {"1,000", 1},
      {"1.5.3", 1.5},
      {"1e", 1},
      {"1e-", 1},
      {"12!", 12},
      {"-", 0},
      {".", 0},
      {"0.1", 0.1},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"1e400", HUGE_VAL},
      {"-1e400", -HUGE_VAL},
      {"0.000000001e-400", 0},
      {"1e-400", 0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {std::string(200, ' ') + "5", 5},
      {std::string(127, '1') + "23", std::stod(std::string(127, '1') + "2")},
      // the blanks go before the cut, so all 110 digits count
      {std::string(20, ' ') + std::string(108, '1') + "23",
       std::stod(std::string(108, '1') + "23")},
  };
  // Compared exactly and not within a tolerance, so a result rounded twice would show.
  for (const Case& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextFunctionsTest, ToUpperChangesOnlyAsciiLetters) {
  // Byte 0x82 is outside ASCII and has to pass through unchanged.
  EXPECT_EQ(toUpper("abc-\x82zZ"), "ABC-\x82ZZ");
}

TEST(TextFunctionsTest, RepeatCharRepeatsTheFirstByte) {
  EXPECT_EQ(repeatChar(80, "\xC4"), std::string(80, '\xC4'));
  EXPECT_EQ(repeatChar(3, "ab"), "aaa");
  EXPECT_EQ(repeatChar(0, "x"), "");
  // A count of 0 is fine, but empty text has no first byte to repeat.
  EXPECT_THROW(repeatChar(5, ""), IllegalFunctionCall);
}

}  // namespace
}  // namespace zanto
