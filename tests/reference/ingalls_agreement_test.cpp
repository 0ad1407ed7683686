#include "reference/ingalls_agreement.h"

#include <gtest/gtest.h>

#include <set>

namespace zanto::ingalls {
namespace {

// Bounds on |table - reference| / reference over the rows of agreementLoads()
// at 250 ft/s or faster. Measured over 3950 rows: velocity median 0.0011 %,
// 95th percentile 0.029 %, worst 0.062 %; time median 0.029 %, 95th
// percentile 0.24 %, worst 1.26 %. Each bound is its measurement with a
// margin of about a fifth (the medians, being tiny, get more).
//
// The worst times are all at the 50-yard row. There the reference is limited
// by the table's time function, given to 0.001 s per unit coefficient (up to
// 2 % of a 0.04 s flight), and a slow bullet of high coefficient covers a few
// hundred feet in one 10 ft/s step, so the first rows fly at the step's mean
// velocity (V0 - 5) instead of nearly V0: about 5 / V0, 1.2 % at 307 ft/s.
constexpr double kVelocityMedian = 0.00002;
constexpr double kVelocityP95 = 0.00035;
constexpr double kVelocityWorst = 0.00075;
constexpr double kTimeMedian = 0.0004;
constexpr double kTimeP95 = 0.003;
constexpr double kTimeWorst = 0.015;

// 4000 rows beyond the muzzle; those below 250 ft/s drop out.
constexpr std::size_t kFewestComparedRows = 3900;
constexpr std::size_t kFewestRowsPerBand = 150;

class IngallsAgreement : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rows_ = compareAllLoads(loadSpaceTimeTable(bundledTablePath())); }
  static std::vector<RowAgreement> rows_;
};

std::vector<RowAgreement> IngallsAgreement::rows_;

TEST(IngallsAgreementLoads, AreAcceptedEntriesAndRepeat) {
  const std::vector<Load> loads = agreementLoads();
  ASSERT_EQ(loads.size(), 400u);
  std::set<float> scales;
  for (const Load& load : loads) {
    EXPECT_TRUE(load.coefficient > 0 && load.coefficient < 1) << load.coefficient;
    EXPECT_TRUE(load.muzzleVelocity > 300 && load.muzzleVelocity <= 4000) << load.muzzleVelocity;
    scales.insert(load.rangeScale);
  }
  EXPECT_EQ(scales, (std::set<float>{1, 2}));
  const std::vector<Load> again = agreementLoads();
  EXPECT_EQ(again.front().coefficient, loads.front().coefficient);
  EXPECT_EQ(again.back().muzzleVelocity, loads.back().muzzleVelocity);
}

TEST_F(IngallsAgreement, CoversEveryDragZone) {
  EXPECT_GE(rows_.size(), kFewestComparedRows);
  for (const VelocityBand& band : kVelocityBands)
    EXPECT_GE(agreementOf(rows_, band).rows, kFewestRowsPerBand) << band.label;
}

TEST_F(IngallsAgreement, RemainingVelocityFollowsTheTables) {
  const Spread velocity = agreementOf(rows_).velocity;
  EXPECT_LE(velocity.median, kVelocityMedian);
  EXPECT_LE(velocity.p95, kVelocityP95);
  EXPECT_LE(velocity.worst, kVelocityWorst);
}

TEST_F(IngallsAgreement, TimeOfFlightFollowsTheTables) {
  const Spread time = agreementOf(rows_).time;
  EXPECT_LE(time.median, kTimeMedian);
  EXPECT_LE(time.p95, kTimeP95);
  EXPECT_LE(time.worst, kTimeWorst);
}

TEST(IngallsAgreementSpread, TakesMagnitudesAndNearestRank) {
  std::vector<double> diffs;
  for (int i = 1; i <= 20; ++i) diffs.push_back(i % 2 == 0 ? i : -i);
  const Spread s = spreadOf(diffs);
  EXPECT_EQ(s.median, 10);
  EXPECT_EQ(s.p95, 19);
  EXPECT_EQ(s.worst, 20);
}

}  // namespace
}  // namespace zanto::ingalls
