#include "reference/ingalls_reference.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace zanto::ingalls {
namespace {

// Three rows with easy numbers: S and T rise by 100 ft and 0.1 s per unit
// coefficient from 3600 to 3500 ft/s, then by 300 ft and 0.5 s to 3400 ft/s.
constexpr const char* kSmallTable =
    "u,S(u),delta,T(u),delta\n"
    "3600,0.0,100.0,0.000,0.100\n"
    "3500,100.0,300.0,0.100,0.500\n"
    "3400,400.0,300.0,0.600,0.500\n";

SpaceTimeTable smallTable() {
  std::istringstream in(kSmallTable);
  return parseSpaceTimeTable(in);
}

TEST(IngallsReference, ReadsTheBundledTableFromFiveThousandDownToOneHundred) {
  const SpaceTimeTable table = loadSpaceTimeTable(bundledTablePath());
  ASSERT_EQ(table.size(), 1421u);
  EXPECT_EQ(table.front().velocityFps, 5000);
  EXPECT_EQ(table.back().velocityFps, 100);
  EXPECT_DOUBLE_EQ(table.back().space, 55852.4);
  EXPECT_DOUBLE_EQ(table.back().time, 145.165);
}

TEST(IngallsReference, RejectsMalformedTables) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"3600,0.0,100.0,0.000,0.100\n3500,100.0,300.0,0.100,0.500\n", "no header"},
      {"u,S\n3600,0.0,100.0,0.000\n3500,100.0,300.0,0.100,0.5\n", "four columns"},
      {"u,S\n3600,0.0,100.0,0.000,0.1\n3500,1OO.0,300.0,0.100,0.5\n", "not a number"},
      {"u,S\n3600,0.0,100.0,0.000,0.1\n3700,100.0,300.0,0.100,0.5\n", "velocity rises"},
      {"u,S\n3600,0.0,100.0,0.000,0.1\n3500,100.0,300.0,0.000,0.5\n", "time stands still"},
      {"u,S\n3600,0.0,100.0,0.000,0.1\n", "one row"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    EXPECT_THROW(parseSpaceTimeTable(in), std::runtime_error) << c.reason;
  }
}

TEST(IngallsReference, InterpolatesVelocityAndTimeAtADistance) {
  const SpaceTimeTable table = smallTable();
  const struct {
    double coefficient, muzzleVelocity, distanceFt, velocityFps, timeSec;
  } cases[] = {
      {0.5, 3600, 0, 3600, 0},        // at the muzzle
      {0.5, 3600, 50, 3500, 0.05},    // S = 100 lands on a row; time 0.5 * 0.1
      {0.5, 3600, 125, 3450, 0.175},  // S = 250, halfway into the second pair
      {0.5, 3550, 100, 3450, 0.15},   // muzzle between rows: S(V) = 50, T(V) = 0.05
      {1.0, 3500, 300, 3400, 0.5},    // S from 100 to the last row, 400
  };
  for (const auto& c : cases) {
    const auto point = referenceAt(table, c.coefficient, c.muzzleVelocity, c.distanceFt);
    ASSERT_TRUE(point) << c.muzzleVelocity << " ft/s, " << c.distanceFt << " ft";
    EXPECT_NEAR(point->velocityFps, c.velocityFps, 1e-9) << c.distanceFt << " ft";
    EXPECT_NEAR(point->timeSec, c.timeSec, 1e-12) << c.distanceFt << " ft";
  }
}

TEST(IngallsReference, GivesNothingOutsideTheTable) {
  const SpaceTimeTable table = smallTable();
  EXPECT_FALSE(referenceAt(table, 0.5, 3600, 200.1));  // beyond the slowest row
  EXPECT_FALSE(referenceAt(table, 0.5, 3601, 0));      // muzzle above the fastest row
  EXPECT_FALSE(referenceAt(table, 0.5, 3399, 0));      // muzzle below the slowest row
}

}  // namespace
}  // namespace zanto::ingalls
