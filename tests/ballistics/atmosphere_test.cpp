/*
 * Checks how temperature, pressure and altitude correct a ballistic coefficient, using tables of
 * cases. The first group pins the separate terms and the factor they lead to, the second the
 * coefficient stored in the calculator state, and the third which conditions are refused. Results
 * are compared exactly, without a tolerance, so a change in the order or precision of the float
 * arithmetic can fail a case. Test names are built from the inputs, which therefore have to differ
 * between the rows of a table.
 */
#include "ballistics/atmosphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "testing/case_names.h"

namespace zanto {
namespace {

// The shortest text that reads back as the same single.
std::string shortest(float v) {
  std::array<char, 32> text{};
#if defined(__cpp_lib_to_chars)
  // to_chars without a precision gives the shortest text that reads back, but writes no
  // terminating null, so the string is built from the two pointers.
  const auto end = std::to_chars(text.data(), text.data() + text.size(), v).ptr;
  return {text.data(), end};
#else
  // The browser build's C++ library lacks floating-point to_chars: the
  // fewest digits that read back, fixed or scientific as the shorter is.
  const auto value = static_cast<double>(v);
  // Nine significant digits are enough to read back any finite single, which bounds the loop.
  for (int digits = 1;; ++digits) {
    std::snprintf(text.data(), text.size(), "%.*e", digits - 1, value);
    if (std::strtof(text.data(), nullptr) != v) continue;
    const std::string scientific = text.data();
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    // The decimals are the significant digits left after the point: 25.924551 has 8 digits and
    // exponent 1, so 8 - 1 - 1 = 6. For 30, found as 3e+01, the result would be -1, and printf
    // treats a negative precision as missing and prints six decimals, hence the max with 0.
    std::snprintf(text.data(), text.size(), "%.*f", std::max(0, digits - 1 - exponent), value);
    const std::string fixed = text.data();
    // On equal length the fixed form wins, as it does in to_chars.
    return fixed.size() <= scientific.size() ? fixed : scientific;
  }
#endif
}

struct MetroCase {
  float temperatureF, pressureInHg, altitudeFt;
  // Expected results as text, in the order the test compares them, so that a failure shows digits
  // that identify the single exactly.
  const char *ts, *ps, *f, *k;
};

class MetroCorrectionTest : public testing::TestWithParam<MetroCase> {};

TEST_P(MetroCorrectionTest, GivesEachStoredTermToTheLastDigit) {
  const MetroCase& c = GetParam();
  const MetroCorrection m = metroCorrection(c.temperatureF, c.pressureInHg, c.altitudeFt);
  EXPECT_EQ(shortest(m.standardTemperatureF), c.ts);
  EXPECT_EQ(shortest(m.standardPressureInHg), c.ps);
  EXPECT_EQ(shortest(m.altitudeFactor), c.f);
  EXPECT_EQ(shortest(m.factor), c.k);
  // The short form must give the very same single as the full set of terms.
  EXPECT_EQ(metroCorrectionFactor(c.temperatureF, c.pressureInHg, c.altitudeFt), m.factor);
}

// The first row is the standard atmosphere, where the factor is exactly 1. The standard
// temperatures fit a fall of 0.003566 degrees per foot: 60 - 5000 * 0.003566 = 42.17, and 8000
// feet gives 31.472.
INSTANTIATE_TEST_SUITE_P(
    Table, MetroCorrectionTest,
    testing::Values(MetroCase{60, 30, 0, "60", "30", "1", "1"},
                    MetroCase{59, 29.53f, 0, "60", "30", "1", "1.0137112"},
                    MetroCase{40, 30.5f, 0, "60", "30", "1", "0.94546914"},
                    MetroCase{80, 29, 5000, "42.17", "25.924551", "1.1695775", "1.1085781"},
                    MetroCase{90, 25, 8000, "31.472", "23.685728", "1.2866144", "1.3601172"}),
    [](const testing::TestParamInfo<MetroCase>& param) {
      return conditionsName(param.param.temperatureF, param.param.pressureInHg,
                            param.param.altitudeFt);
    });

struct CoefficientCase {
  float temperatureF, pressureInHg, altitudeFt;
  float coefficient;
};

class CorrectCoefficientTest : public testing::TestWithParam<CoefficientCase> {};

TEST_P(CorrectCoefficientTest, MultipliesTheEnteredCoefficient) {
  CalculatorState state;
  state.enteredCoefficient = 0.5f;
  state.ballisticCoefficient = 0.9f;  // a correction in force before must not matter
  state.temperatureF = GetParam().temperatureF;
  state.pressureInHg = GetParam().pressureInHg;
  state.altitudeFt = GetParam().altitudeFt;
  correctCoefficient(state);
  EXPECT_EQ(state.ballisticCoefficient, GetParam().coefficient);
  const float first = state.ballisticCoefficient;
  // A second call must change nothing. If the correction started from the coefficient in force,
  // 0.5 would become 0.5069 and then about 0.5138.
  correctCoefficient(state);
  EXPECT_EQ(state.ballisticCoefficient, first);
  EXPECT_EQ(state.enteredCoefficient, 0.5f);
}

// Each result is half the factor for the same conditions in the table above, such as 0.5 *
// 1.0137112 = 0.50685561.
INSTANTIATE_TEST_SUITE_P(Table, CorrectCoefficientTest,
                         testing::Values(CoefficientCase{60, 30, 0, 0.5f},
                                         CoefficientCase{59, 29.53f, 0, 0.50685561f},
                                         CoefficientCase{40, 30.5f, 0, 0.47273457f},
                                         CoefficientCase{80, 29, 5000, 0.55428904f}),
                         [](const testing::TestParamInfo<CoefficientCase>& param) {
                           return conditionsName(param.param.temperatureF, param.param.pressureInHg,
                                                 param.param.altitudeFt);
                         });

struct UsableCase {
  float enteredCoefficient, temperatureF, pressureInHg, altitudeFt;
  bool usable;
};

class UsableAtmosphereTest : public testing::TestWithParam<UsableCase> {};

TEST_P(UsableAtmosphereTest, RefusesConditionsWithoutAPositiveCoefficient) {
  const UsableCase& c = GetParam();
  EXPECT_EQ(isUsableAtmosphere(c.enteredCoefficient, c.temperatureF, c.pressureInHg, c.altitudeFt),
            c.usable);
}

// The smallest positive single; there is no value between it and 0, so a product with it can round
// away even when the factor is positive.
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();

// The two rows at 18000 feet differ only in pressure: 35 is refused and 25 accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, UsableAtmosphereTest,
    testing::Values(
        UsableCase{0.5f, 60, 30, 0, true},
        UsableCase{0.5f, 125, 35, 29028, false},  // far above twice the standard pressure there
        UsableCase{0.5f, 60, 35, 18000, false},   // Ps 17.34: the factor is below 0
        UsableCase{0.5f, 60, 30, 25000, false},   // Ps 13.92
        UsableCase{0.5f, 60, 25, 18000, true}, UsableCase{0.999f, -40, 25, 29028, false},
        UsableCase{kSmallest, 60, 30, 0, true},
        UsableCase{kSmallest, -40, 35, 12000, false}),  // k below 0.5: the product rounds to 0
    [](const testing::TestParamInfo<UsableCase>& param) {
      const UsableCase& c = param.param;
      // The coefficient is part of the name because two rows share the conditions 60, 30, 0, and
      // GoogleTest needs unique names.
      return "C" + nameOf(c.enteredCoefficient) + "_" +
             conditionsName(c.temperatureF, c.pressureInHg, c.altitudeFt);
    });

}  // namespace
}  // namespace zanto
