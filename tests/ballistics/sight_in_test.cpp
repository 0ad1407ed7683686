/*
 * Checks the sight-in step, which turns a finished table of drops into bullet paths. computeTable
 * supplies rows and state first; computePath then fills pathInches of the same table for one zero
 * range and can be run again for another. defaultZeroRange proposes a zero, and checkZeroEntry
 * judges a typed one against the range of the last row.
 */
#include "ballistics/sight_in.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reference/load.h"
#include "testing/case_names.h"

namespace zanto {
namespace {

std::string twoDecimals(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", double{v});
  return text;
}

// Row 5 of rows 0 to 10 lies at 5 x 50 yards times the scale, so 250 and then 500. A stored
// lastZeroYards replaces that default.
TEST(DefaultZeroRange, IsTheMiddleRowUnlessAZeroWasAccepted) {
  CalculatorState state;
  state.rangeScale = 1;
  EXPECT_EQ(defaultZeroRange(state), 250.0f);
  state.rangeScale = 2;
  EXPECT_EQ(defaultZeroRange(state), 500.0f);
  state.lastZeroYards = 700;
  EXPECT_EQ(defaultZeroRange(state), 700.0f);
}

struct PathCase {
  float zeroYards;
  std::array<const char*, kTableRows> path;
};

class PathTest : public testing::TestWithParam<PathCase> {};

// The path is drop[zero row] x range / zero - drop. For a zero of 250 the drop there is 15.3959,
// so at 50 yards 15.3959 x 50 / 250 - 0.5651 = 2.51.
TEST_P(PathTest, WorkedExampleToTheHundredth) {
  ComputedTable t = computeTable({0.5f, 2800, 150, 1});
  computePath(t.state, t.table, GetParam().zeroYards);
  for (std::size_t i = 0; i < kTableRows; ++i) {
    EXPECT_EQ(twoDecimals(t.table.pathInches[i]), GetParam().path[i]) << i;
  }
  // The muzzle and the zero row must be exactly 0; the text "0.00" alone would also let 0.004
  // pass.
  EXPECT_EQ(t.table.pathInches[0], 0.0f);
  const auto j = static_cast<std::size_t>(GetParam().zeroYards / 50);
  EXPECT_EQ(t.table.pathInches[j], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathTest,
    testing::Values(PathCase{250,
                             {"0.00", "2.51", "3.85", "3.94", "2.68", "0.00", "-4.21", "-10.07",
                              "-17.70", "-27.24", "-38.83"}},
                    PathCase{100,
                             {"0.00", "0.59", "0.00", "-1.84", "-5.02", "-9.63", "-15.77", "-23.55",
                              "-33.11", "-44.57", "-58.09"}},
                    PathCase{300,
                             {"0.00", "3.22", "5.26", "6.04", "5.49", "3.51", "0.00", "-5.16",
                              "-12.08", "-20.92", "-31.81"}}),
    [](const testing::TestParamInfo<PathCase>& param) {
      return "Zero" + nameOf(param.param.zeroYards);
    });

TEST(ComputePath, RoundsTheZeroRowHalfToEvenButKeepsTheTypedRange) {
  ComputedTable t = computeTable({0.5f, 2800, 150, 1});
  RowTable& rows = t.table;
  const auto sightedAtRow = [&](float zero, std::size_t j) {
    computePath(t.state, rows, zero);
    // Worked out in double and rounded once at the end, so that exact comparison with the stored
    // single is possible.
    const float expected =
        static_cast<float>(double{rows.dropInches[j]} * double{rows.rangeYards[4]} / double{zero} -
                           double{rows.dropInches[4]});
    EXPECT_EQ(rows.pathInches[4], expected) << zero;
  };
  // 99.5 / 50 = 1.99 selects row 2 for the drop, but the division still uses 99.5, not 100.
  sightedAtRow(99.5f, 2);
  sightedAtRow(75, 2);   // 1.5 rounds to 2
  sightedAtRow(125, 2);  // 2.5 rounds to 2
  sightedAtRow(25, 0);   // 0.5 rounds to 0
  // 0.5 / 50 rounds to row 0, whose drop is 0, so the sight line term vanishes and each path is
  // just the negated drop.
  computePath(t.state, rows, 0.5f);
  for (std::size_t i = 0; i < kTableRows; ++i)
    EXPECT_EQ(rows.pathInches[i], -rows.dropInches[i]) << i;
}

TEST(ComputePath, LeavesRowsTheBulletDidNotReachAtZero) {
  ComputedTable t = computeTable({0.02f, 1000, 150, 2});
  ASSERT_EQ(t.table.reachedRows, 10);
  computePath(t.state, t.table, 500);
  EXPECT_NE(t.table.pathInches[9], 0.0f);
  EXPECT_EQ(t.table.pathInches[10], 0.0f);
}

TEST(CheckZeroEntry, TestsTheListedMultipleBeforeTheRange) {
  struct Case {
    float typed, lastRowRange;
    ZeroVerdict verdict;
  };
  using V = ZeroVerdict;
  // The typed range counts as listed after rounding to a whole number: 99.5 passes as 100, and 0.5
  // passes because it rounds to 0 and is itself above 0, while -0.4 is refused. 1050 is beyond
  // 1000 yet gives notListed, since the multiple is tested first.
  const Case cases[] = {
      {700, 1000, V::accepted},           {750, 1000, V::notListed},    {1050, 1000, V::notListed},
      {1100, 1000, V::cannotUse},         {0, 1000, V::cannotUse},      {-100, 1000, V::cannotUse},
      {1000, 1000, V::accepted},          {450, 500, V::accepted},      {475, 500, V::notListed},
      {550, 500, V::cannotUse},           {99.5f, 500, V::accepted},    {49.5f, 500, V::accepted},
      {2.5f, 500, V::notListed},          {0.5f, 500, V::accepted},     {-0.4f, 500, V::cannotUse},
      {2147483648.0f, 500, V::cannotUse}, {-1e30f, 1000, V::cannotUse}, {250, 500.4f, V::accepted},
      {500.4f, 500.4f, V::accepted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkZeroEntry(c.typed, c.lastRowRange), c.verdict)
        << c.typed << " of " << c.lastRowRange;
  }
}

}  // namespace
}  // namespace zanto
