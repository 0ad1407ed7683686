/*
 * Checks the trajectory computation against fixed figures, unusual loads and random ones.
 * computeTable runs a whole table and hands back the rows as delivered, the stored RowTable and
 * the final state, so the three can be compared. Velocity falls in steps of 10 ft/s,
 * currentVelocity being the mean of the current step, and a row is worked out wherever its
 * distance falls within a step. The state outlives a table, so each run has to start it afresh.
 */
#include "ballistics/trajectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ballistics/sight_in.h"
#include "reference/load.h"

namespace zanto {
namespace {

std::string fixed(float v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, double{v});
  return text;
}

// The whole-number columns of the report.
long whole(float v) {
  // Halves round up, toward plus infinity: 462.5 becomes 463 and -2.5 becomes -2.
  return static_cast<long>(std::floor(double{v} + 0.5));
}

constexpr Load kWorkedExample{0.5f, 2800, 150, 1};

TEST(Trajectory, WorkedExampleToFourDecimals) {
  struct Expected {
    const char *range, *velocity, *energy, *maxHeight, *drop, *deflection, *time;
  };
  // Row 0 shows the energy formula at work: 150 grains are 150 / 7000 lb, and 2800 x 2800 x
  // 0.0214286 / 64.3446 = 2610.94.
  const Expected expected[kTableRows] = {
      {"0", "2800.0000", "2610.9419", "0.0000", "0.0000", "0.0000", "0.000000"},
      {"50", "2704.9424", "2436.6726", "0.1426", "0.5651", "0.1648", "0.054508"},
      {"100", "2611.6838", "2271.5503", "0.5908", "2.3070", "0.6687", "0.110942"},
      {"150", "2520.5151", "2115.7278", "1.3775", "5.3019", "1.5298", "0.169406"},
      {"200", "2431.6118", "1969.1084", "2.5392", "9.6340", "2.7654", "0.229998"},
      {"250", "2344.9275", "1831.2178", "4.1157", "15.3959", "4.3933", "0.292819"},
      {"300", "2260.4250", "1701.6152", "6.1508", "22.6893", "6.4312", "0.357970"},
      {"350", "2178.0823", "1579.9004", "8.6935", "31.6282", "8.9013", "0.425575"},
      {"400", "2097.8611", "1465.6646", "11.7969", "42.3364", "11.8234", "0.495750"},
      {"450", "2019.7288", "1358.5238", "15.5198", "54.9510", "15.2199", "0.568620"},
      {"500", "1943.6624", "1258.1221", "19.9279", "69.6264", "19.1170", "0.644333"},
  };
  const ComputedTable t = computeTable(kWorkedExample);
  ASSERT_EQ(t.calls, kTableRows);
  for (int i = 0; i < kTableRows; ++i) {
    SCOPED_TRACE(i);
    const RowResult& r = t.rows[static_cast<std::size_t>(i)];
    const Expected& e = expected[i];
    EXPECT_EQ(r.rowIndex, i);
    EXPECT_TRUE(r.reached);
    // Only the last row carries the complete flag; a caller can stop on it.
    EXPECT_EQ(r.complete, i == kTableRows - 1);
    EXPECT_EQ(fixed(r.row.rangeYd, 0), e.range);
    EXPECT_EQ(fixed(r.row.velocityFps, 4), e.velocity);
    EXPECT_EQ(fixed(r.row.energyFtLb, 4), e.energy);
    EXPECT_EQ(fixed(r.row.maxHeightIn, 4), e.maxHeight);
    EXPECT_EQ(fixed(r.row.dropIn, 4), e.drop);
    EXPECT_EQ(fixed(r.row.deflectionIn, 4), e.deflection);
    EXPECT_EQ(fixed(r.row.timeSec, 6), e.time);
    // The row handed out and the row stored for the later path computation must be the same
    // singles, not merely print alike.
    EXPECT_EQ(t.table.rangeYards[static_cast<std::size_t>(i)], r.row.rangeYd);
    EXPECT_EQ(t.table.dropInches[static_cast<std::size_t>(i)], r.row.dropIn);
  }
  // 86 steps of 10 ft/s from the first mean velocity of 2795.
  EXPECT_EQ(t.state.currentVelocity, 2795.0f - 85 * 10);
  // The next row's distance has already moved on past the table: row 11 at 150 ft a row, 1650 ft.
  EXPECT_EQ(t.state.nextRowFt, 11 * 150.0f);
  EXPECT_EQ(t.table.reachedRows, kTableRows);
}

// The report, the Zero command's redraw and the printed copy all run tables on one
// state record: each must start from the muzzle, not from where the last one ended.
TEST(TableRun, RepeatsTheTableOnTheStateTheLastRunLeft) {
  // Both runs share s and rows, so anything the first run leaves behind could leak into the
  // second.
  CalculatorState s = stateFor(kWorkedExample);
  RowTable rows;
  std::vector<TrajectoryRow> first;
  TableRun run(s, rows);
  while (const auto r = run.next()) first.push_back(r->row);
  ASSERT_EQ(first.size(), std::size_t{kTableRows});
  // A finished run keeps answering with nothing instead of starting over.
  EXPECT_FALSE(run.next());
  // Makes sure the state really is used up; otherwise the second run would prove nothing.
  ASSERT_NE(s.distanceFt, 0.0f);

  TableRun again(s, rows);
  for (const TrajectoryRow& want : first) {
    const auto r = again.next();
    ASSERT_TRUE(r);
    SCOPED_TRACE(want.rangeYd);
    // Exact equality is intended: the same load must repeat the same arithmetic, so a tolerance
    // would only hide leftover state.
    EXPECT_EQ(r->row.velocityFps, want.velocityFps);
    EXPECT_EQ(r->row.energyFtLb, want.energyFtLb);
    EXPECT_EQ(r->row.maxHeightIn, want.maxHeightIn);
    EXPECT_EQ(r->row.dropIn, want.dropIn);
    EXPECT_EQ(r->row.deflectionIn, want.deflectionIn);
    EXPECT_EQ(r->row.timeSec, want.timeSec);
  }
  EXPECT_FALSE(again.next());
}

TEST(Trajectory, SlowLoadPutsSeveralRowsInOneStep) {
  // Rows are 150 ft apart and a step covers about 400 ft, so two or three rows fall into one step
  // and each must get its own interpolated values.
  const ComputedTable t = computeTable({0.9f, 500, 150, 1});
  const TrajectoryRow& last = t.rows[10].row;
  EXPECT_EQ(whole(last.velocityFps), 463);
  EXPECT_EQ(fixed(last.deflectionIn, 2), "21.40");
  EXPECT_EQ(fixed(last.timeSec, 3), "3.122");
  // Steps of about 400 ft: the 500-yard table needs only four or five of them.
  EXPECT_GE(t.state.currentVelocity, 500.0f - 5 * 10);
  for (std::size_t i = 1; i < kTableRows; ++i) {
    // Strictly greater, because rows sharing a step would come out equal if they were given the
    // values of the step's end.
    EXPECT_GT(t.rows[i].row.deflectionIn, t.rows[i - 1].row.deflectionIn) << i;
    EXPECT_GT(t.rows[i].row.timeSec, t.rows[i - 1].row.timeSec) << i;
  }
}

TEST(Trajectory, ThousandYardTableEndsAtRowTenAtThreeThousandFeet) {
  const ComputedTable t = computeTable({0.5f, 2800, 150, 2});
  ASSERT_EQ(t.calls, kTableRows);
  // Scale 2 doubles the spacing to 100 yards, or 300 ft; the row count stays at 11, and the next
  // row would lie at 11 x 300 = 3300 ft.
  for (std::size_t i = 0; i < kTableRows; ++i) EXPECT_EQ(t.table.rangeYards[i], 100.0f * float(i));
  EXPECT_TRUE(t.rows[10].complete);
  EXPECT_EQ(t.state.nextRowFt, 3300.0f);
}

TEST(Trajectory, StepOnAZoneBoundUsesTheSlowerZone) {
  CalculatorState s;
  s.ballisticCoefficient = 0.5f;
  s.muzzleVelocity = 3605;
  // 3610 is the muzzle velocity plus 5, so that the first step of 10 gives the mean velocity 3600,
  // exactly on a zone bound.
  s.currentVelocity = 3610;
  s.rangeScale = 1;
  RowTable rows;
  startTrajectory(s);
  nextTrajectoryRow(s, rows);
  EXPECT_EQ(s.currentVelocity, 3600.0f);
  // currentZone counts from 0 here, so 1 is the second entry of dragZoneTable, the one below the
  // bound.
  EXPECT_EQ(s.currentZone, 1);
}

TEST(Trajectory, RowsBeyondTheExhaustedVelocityAreNotReached) {
  // The means run 995, 985 and so on down to 5; a further step would have a mean of -5, so the
  // velocity is used up before the last row at 3000 ft.
  const ComputedTable t = computeTable({0.02f, 1000, 150, 2});
  ASSERT_EQ(t.calls, kTableRows);
  EXPECT_EQ(t.table.reachedRows, 10);
  EXPECT_EQ(t.state.currentVelocity, 5.0f);  // the last step with a mean above 0
  EXPECT_LT(t.state.distanceFt, 3000.0f);
  const RowResult& last = t.rows[10];
  // A row out of reach is still delivered, with its range filled in and the other values 0. It
  // also still completes the table, so a loop waiting for that flag ends.
  EXPECT_FALSE(last.reached);
  EXPECT_TRUE(last.complete);
  EXPECT_EQ(last.row.rangeYd, 1000.0f);
  EXPECT_EQ(last.row.velocityFps, 0.0f);
  EXPECT_EQ(last.row.timeSec, 0.0f);
  EXPECT_EQ(t.table.rangeYards[10], 1000.0f);
  EXPECT_EQ(t.table.dropInches[10], 0.0f);
  EXPECT_TRUE(t.rows[9].reached);
}

TEST(Trajectory, RowWhereTheLastStepHasStoppedTheBulletIsNotReached) {
  // The last step runs from 7 down to -3 ft/s over 600 ft; the bullet is at rest before it ends.
  const ComputedTable t = computeTable({0.003f, 1007, 150, 2});
  EXPECT_EQ(t.state.currentVelocity, 2.0f);
  // The step's distance does cover row 2 at 600 ft, so distance alone does not decide; the
  // velocity at the row must not have fallen below 0.
  EXPECT_GE(t.state.distanceFt, 600.0f);
  EXPECT_TRUE(t.rows[1].reached);
  EXPECT_GE(t.rows[1].row.velocityFps, 0.0f);
  EXPECT_FALSE(t.rows[2].reached);
  EXPECT_EQ(t.table.reachedRows, 2);
}

bool finite(const TrajectoryRow& r) {
  for (float v : {r.rangeYd, r.velocityFps, r.energyFtLb, r.maxHeightIn, r.dropIn, r.deflectionIn,
                  r.timeSec}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Checks the rules that hold for any load instead of fixed figures. It returns void because ASSERT
// macros need that, and they leave only this function, so a caller that loops has to look for
// failures itself.
void expectSoundTable(const Load& load) {
  const ComputedTable t = computeTable(load);
  SCOPED_TRACE(testing::Message() << "C=" << load.coefficient << " V0=" << load.muzzleVelocity
                                  << " grains=" << load.grains << " s=" << load.rangeScale);
  ASSERT_EQ(t.calls, kTableRows);
  const TrajectoryRow& first = t.rows[0].row;
  ASSERT_TRUE(t.rows[0].reached);
  EXPECT_EQ(first.rangeYd, 0.0f);
  EXPECT_EQ(first.velocityFps, load.muzzleVelocity);
  // Same formula and same rounding as the table: double throughout, then one conversion to single.
  EXPECT_EQ(first.energyFtLb,
            static_cast<float>(double{load.muzzleVelocity} * double{load.muzzleVelocity} *
                               double{t.state.bulletWeightLb} / double{64.3446f}));
  EXPECT_EQ(first.maxHeightIn, 0.0f);
  EXPECT_EQ(first.dropIn, 0.0f);
  EXPECT_EQ(first.deflectionIn, 0.0f);
  EXPECT_EQ(first.timeSec, 0.0f);
  // Once a row is missed, reaching stays false, so a later reached row fails the comparison below.
  bool reaching = true;
  int reachedCount = 0;
  for (std::size_t i = 0; i < kTableRows; ++i) {
    const RowResult& r = t.rows[i];
    EXPECT_TRUE(finite(r.row)) << i;
    EXPECT_TRUE(std::isfinite(t.table.dropInches[i])) << i;
    EXPECT_EQ(r.rowIndex, static_cast<int>(i));
    if (!r.reached) reaching = false;
    if (r.reached) ++reachedCount;
    EXPECT_EQ(r.reached, reaching) << "reached rows form a prefix, row " << i;
    // Row 0 has no predecessor, and a row out of reach holds zeros that would break the ordering
    // checks.
    if (i == 0 || !r.reached) continue;
    const TrajectoryRow& prev = t.rows[i - 1].row;
    EXPECT_LE(r.row.velocityFps, prev.velocityFps) << i;
    EXPECT_GE(r.row.velocityFps, 0.0f) << i;
    EXPECT_GE(r.row.timeSec, prev.timeSec) << i;
    EXPECT_GE(r.row.dropIn, prev.dropIn) << i;
  }
  for (float v :
       {t.state.currentVelocity, t.state.distanceFt, t.state.flightTimeSec, t.state.nextRowFt}) {
    EXPECT_TRUE(std::isfinite(v));
  }
  EXPECT_EQ(t.table.reachedRows, reachedCount);
  EXPECT_EQ(t.table.rangeYards[10], t.rows[10].row.rangeYd);
  // A copy, because computePath writes into the table it is given.
  RowTable table = t.table;
  computePath(t.state, table, defaultZeroRange(t.state));
  for (float p : table.pathInches) EXPECT_TRUE(std::isfinite(p));
  if (load.rangeScale == 1 || load.rangeScale == 2) {
    EXPECT_EQ(t.table.rangeYards[10], load.rangeScale * 500);
  } else {  // ten additions of an inexact spacing
    EXPECT_NEAR(t.table.rangeYards[10], load.rangeScale * 500, 0.001);
  }
}

TEST(Trajectory, EveryAcceptedLoadGivesASoundTable) {
  std::mt19937 random(20261222);
  // Coefficients in force reach about 1.46 after a correction; velocities are
  // typed to a tenth of a foot per second.
  std::uniform_real_distribution<float> coefficient(0.0f, 1.46f);
  std::uniform_int_distribution<int> tenthsFps(3001, 40000);
  std::uniform_real_distribution<float> grains(20, 600);
  for (int i = 0; i < 2000; ++i) {
    const float c = coefficient(random);
    if (c <= 0) continue;
    // Tenths are drawn as whole numbers and divided in double, so v0 is the single nearest to a
    // typed value such as 300.1.
    const float v0 = static_cast<float>(tenthsFps(random) / 10.0);
    expectSoundTable({c, v0, grains(random), i % 2 == 0 ? 1.0f : 2.0f});
    // Stops at the first bad load, whose trace names it, instead of repeating similar failures for
    // up to 2000 loads.
    if (HasFailure()) return;
  }
}

TEST(Trajectory, ExtremeLoadsGiveASoundTable) {
  // The tiny coefficients tempt a division to overflow, which would show up as an infinite value.
  // The last two loads have scales other than 1 and 2, so the row spacing is not exact.
  const Load loads[] = {
      {std::numeric_limits<float>::denorm_min(), 4000, 600, 2},
      {1e-30f, 300.5f, 20, 1},
      {0.02f, 4000, 150, 2},
      {1.46f, 300.5f, 20, 2},
      {0.999f, 4000, 600, 1},
      {0.5f, 2800, 150, 500.4f / 500},
      {0.5f, 2800, 150, 999.6f / 500},
  };
  for (const Load& load : loads) expectSoundTable(load);
}

}  // namespace
}  // namespace zanto
