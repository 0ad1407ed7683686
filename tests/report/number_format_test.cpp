/*
 * Checks two ways of writing a single-precision number: formatPicture, which fits it into a
 * picture of # places, and formatPlainNumber, which uses as many digits as the number needs, up to
 * seven. Each has a table of values and exact expected strings run through one parameterized test,
 * with blanks, signs and % marks counted as part of the result. The last test pins two
 * neighbouring singles by their bits, since rounding goes by the value held and not by the decimal
 * written in the source.
 */
#include "report/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "testing/case_names.h"

namespace zanto {
namespace {

// One row: value is a single, so a literal such as 2.675f is already rounded to the nearest single
// before it is formatted. text holds the whole output, with any literal characters of the picture
// around the field.
struct PictureCase {
  const char* picture;
  float value;
  const char* text;
};

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, FormatsTheExactValue) {
  const PictureCase& c = GetParam();
  EXPECT_EQ(formatPicture(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

// A half rounds away from zero: 0.125 gives 0.13 and -0.5 gives -1. A minus sign uses up a #
// place, so -123.45 overflows ###.## and gets a % in front. A value that only rounds to zero keeps
// its minus, -0.001 giving -0.00, while -0.0 itself shows none. In the exponent form one place
// before the point goes to the sign: ###.## leaves two digits, so 12345678 becomes 12.35E+06, and
// 99995000, whose 99.995 rounds up to 100.00, becomes 10.00E+07.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureTest,
    testing::Values(
        PictureCase{".###", 0.305f, ".305"}, PictureCase{".###", 0.3f, ".300"},
        PictureCase{".###", 0.0004f, ".000"}, PictureCase{".###", 0.9996f, "%1.000"},
        PictureCase{".###", 1.234f, "%1.234"}, PictureCase{".###", 0.55428904f, ".554"},
        PictureCase{".###", 0.47273457f, ".473"}, PictureCase{"###", 150, "150"},
        PictureCase{"###", 20, " 20"}, PictureCase{" ####", 0, "    0"},
        PictureCase{" ####", 1000, " 1000"}, PictureCase{"####", 761, " 761"},
        PictureCase{"####", 21315, "%21315"}, PictureCase{"###.##", 0, "  0.00"},
        PictureCase{"###.##", 0.05f, "  0.05"}, PictureCase{"###.##", 12.345f, " 12.35"},
        PictureCase{"###.##", 0.125f, "  0.13"}, PictureCase{"###.##", 2.675f, "  2.67"},
        PictureCase{"###.##", -5.25f, " -5.25"}, PictureCase{"###.##", -0.5f, " -0.50"},
        PictureCase{"###.##", -0.001f, " -0.00"}, PictureCase{"###.##", -0.0f, "  0.00"},
        PictureCase{"###.##", 999.995f, "999.99"}, PictureCase{"###.##", 99.996f, "100.00"},
        PictureCase{"###.##", 1234.5f, "%1234.50"}, PictureCase{"###.##", -123.45f, "%-123.45"},
        PictureCase{"###.###", 0.0625f, "  0.063"}, PictureCase{"  #### ", 250, "   250 "},
        PictureCase{"  #### ", 1000, "  1000 "}, PictureCase{"  #### ", 12345, "  %12345 "},
        PictureCase{"####.##", -50.49899f, " -50.50"}, PictureCase{"####.##", -412.67f, "-412.67"},
        PictureCase{"####.##", -1234.5f, "%-1234.50"}, PictureCase{"####.##", -0.004f, "  -0.00"},
        // Overflow by four positions still writes the number in full; by five, the exponent form.
        PictureCase{"####", 12345678.0f, "%12345678"},
        PictureCase{"####", 123456789.0f, "% 123E+06"},
        PictureCase{"####", -123456789.0f, "%-123E+06"},
        PictureCase{"###.##", 12345678, "% 12.35E+06"},
        PictureCase{"###.##", 99995000.0f, "% 10.00E+07"}, PictureCase{".###", 12345, "%.123E+05"},
        PictureCase{"###", 3.4028235e38f, "% 34E+37"},
        // The smallest subnormal has the longest expansion; it is below half of any place here.
        PictureCase{"###.###", std::numeric_limits<float>::denorm_min(), "  0.000"},
        PictureCase{"Rg ##.# in", 7.25f, "Rg  7.3 in"},
        // Either side of the half at each place, as held.
        PictureCase{"###.##", 9.995f, "  9.99"},
        PictureCase{"###.##", std::nextafter(0.005f, 1.0f), "  0.01"},
        PictureCase{".###", 0.0005f, ".001"},
        PictureCase{".###", std::nextafter(0.0005f, 0.0f), ".000"},
        PictureCase{".###", -0.0005f, "%-.001"}, PictureCase{"###", 0.5f, "  1"},
        PictureCase{"###", std::nextafter(0.5f, 0.0f), "  0"}, PictureCase{"###", -0.5f, " -1"},
        PictureCase{"###", 999.5f, "%1000"}, PictureCase{"###", -99.5f, "%-100"},
        // Overflow by four and by five positions, sign included.
        PictureCase{"###", 9999999.0f, "%9999999"}, PictureCase{"###", 10000000.0f, "% 10E+06"},
        PictureCase{"###", -999999.0f, "%-999999"}, PictureCase{"###", -1000000.0f, "%-10E+05"},
        // The exponent form of every picture in use.
        PictureCase{".###", 1e10f, "%.100E+11"}, PictureCase{"###", 1e10f, "% 10E+09"},
        PictureCase{" ####", 1e10f, " % 100E+08"}, PictureCase{"####", 1e10f, "% 100E+08"},
        PictureCase{"###.##", 1e10f, "% 10.00E+09"}, PictureCase{"###.###", 1e10f, "% 10.000E+09"},
        PictureCase{"  #### ", 1e10f, "  % 100E+08 "},
        PictureCase{"####.##", 1e10f, "% 100.00E+08"},
        PictureCase{"####.##", -3.4028235e38f, "%-340.28E+36"},
        PictureCase{".###", 3.4028235e38f, "%.340E+39"}),
    [](const testing::TestParamInfo<PictureCase>& param) {
      // GoogleTest needs each name in a suite to be unique, so a pair of picture and value can
      // stand in the table only once.
      return nameOf(std::string_view(param.param.picture)) + "_" + nameOf(param.param.value);
    });

struct PlainCase {
  float value;
  const char* text;
};

class PlainNumberTest : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainNumberTest, ShowsUpToSevenSignificantDigits) {
  EXPECT_EQ(formatPlainNumber(GetParam().value), GetParam().text) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlainNumberTest,
    testing::Values(PlainCase{60, " 60"}, PlainCase{29.53f, " 29.53"}, PlainCase{-40, "-40"},
                    PlainCase{0, " 0"}, PlainCase{-0.0f, " 0"}, PlainCase{0.5f, " .5"},
                    PlainCase{-0.25f, "-.25"}, PlainCase{29028, " 29028"},
                    PlainCase{1234567, " 1234567"}, PlainCase{12345678, " 1.234568E+07"},
                    PlainCase{10000000, " 1E+07"}, PlainCase{9999999.5f, " 1E+07"},
                    PlainCase{0.0000001f, " .0000001"}, PlainCase{0.00000015f, " 1.5E-07"},
                    PlainCase{-100, "-100"}, PlainCase{99.5f, " 99.5"},
                    PlainCase{3.4028235e38f, " 3.402823E+38"},
                    PlainCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
                    PlainCase{123456.75f, " 123456.8"}, PlainCase{1234567.5f, " 1234568"},
                    PlainCase{9999999.0f, " 9999999"}, PlainCase{99999995.0f, " 9.999999E+07"},
                    PlainCase{0.1f, " .1"}, PlainCase{0.000001f, " .000001"},
                    PlainCase{-0.000123f, "-.000123"}, PlainCase{0.00000005f, " 5E-08"},
                    PlainCase{1e-8f, " 1E-08"}),
    // 10000000 and 9999999.5 are one single: the place in the table tells them apart.
    [](const testing::TestParamInfo<PlainCase>& param) {
      return nameOf(param.param.value) + "_" + std::to_string(param.index);
    });

TEST(FormatPicture, DecidesOnTheValueAsHeldNotOnItsDecimalName) {
  // 2.675 and 999.995 lie just below their halves, 0.125 exactly on its.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(2.675f), 0x402B3333u);
  // One bit up from 2.675f the value lies just above the half, so it rounds to 2.68 where the next
  // line gives 2.67.
  EXPECT_EQ(formatPicture("#.##", std::bit_cast<float>(0x402B3334u)), "2.68");
  EXPECT_EQ(formatPicture("#.##", 2.675f), "2.67");
}

}  // namespace
}  // namespace zanto
