/*
 * Measures how far the computed tables stray from the reference by running a repeatable set of
 * loads through both. Each load's table is computed once, and its usable rows are paired with the
 * reference point at the same distance to give relative and absolute differences. Those rows are
 * then pooled and reduced to spreads, for the whole set or for one velocity band.
 */
#include "reference/ingalls_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

#include "reference/seeded_random.h"

namespace zanto::ingalls {

namespace {

constexpr std::uint64_t kLoadSeed = 20261222;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

bool inBand(const VelocityBand& band, float v) {
  // A speed on a boundary belongs to the slower band: 1230 ft/s counts in 970 - 1230, so adjoining
  // bands never share a row.
  return v > band.lowerFps && v <= band.upperFps;
}

}  // namespace

const std::array<VelocityBand, 7> kVelocityBands{{
    {"above 2600", 2600, 4000},
    {"1800 - 2600", 1800, 2600},
    {"1370 - 1800", 1370, 1800},
    {"1230 - 1370", 1230, 1370},
    {"970 - 1230", 970, 1230},
    {"790 - 970", 790, 970},
    {"250 - 790", 0, 790},  // nothing slower than 250 ft/s is compared
}};

// Bullets of small arms mostly lie between 0.1 and 0.7. The span runs past both
// ends so that blunt, slow loads reach the table's slow end (their late rows
// drop out below 250 ft/s); below 0.05 hardly a row would be left to compare.
std::vector<Load> agreementLoads(std::size_t count) {
  // Each load takes three draws, in the order coefficient, velocity, range. Adding or reordering
  // draws changes the loads, while a smaller count gives the first loads of a larger one.
  SeededRandom random(kLoadSeed);
  std::vector<Load> loads;
  loads.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const float coefficient = static_cast<float>(random.between(50, 950)) / 1000.0f;
    const auto muzzleVelocity = static_cast<float>(random.between(301, 4000));
    const auto rangeScale = static_cast<float>(random.between(1, 2));
    loads.push_back({coefficient, muzzleVelocity, 150, rangeScale});
  }
  return loads;
}

std::vector<RowAgreement> compareWithReference(const SpaceTimeTable& table, const Load& load) {
  const ComputedTable computed = computeTable(load);
  std::vector<RowAgreement> compared;
  for (int call = 0; call < computed.calls; ++call) {
    const RowResult& result = computed.rows[static_cast<std::size_t>(call)];
    const TrajectoryRow& row = result.row;
    // The muzzle row is skipped because its time of flight is zero, which would leave the relative
    // time difference nothing to divide by.
    if (result.rowIndex > 0 && result.reached && row.velocityFps >= kSlowestComparedFps) {
      // Rows stand 150 ft apart at range scale 1 and 300 ft at 2, so row 3 at scale 2 is compared
      // at 900 ft.
      const double distanceFt = 150.0 * load.rangeScale * result.rowIndex;
      const std::optional<ReferencePoint> reference =
          referenceAt(table, load.coefficient, load.muzzleVelocity, distanceFt);
      if (reference) {
        compared.push_back({row.velocityFps, row.velocityFps / reference->velocityFps - 1,
                            row.timeSec / reference->timeSec - 1,
                            row.velocityFps - reference->velocityFps,
                            row.timeSec - reference->timeSec});
      } else {
        compared.push_back({row.velocityFps, kInfinite, kInfinite, kInfinite, kInfinite});
      }
    }
  }
  return compared;
}

std::vector<RowAgreement> compareAllLoads(const SpaceTimeTable& table) {
  std::vector<RowAgreement> all;
  for (const Load& load : agreementLoads()) {
    const std::vector<RowAgreement> rows = compareWithReference(table, load);
    all.insert(all.end(), rows.begin(), rows.end());
  }
  return all;
}

Spread spreadOf(std::vector<double> diffs) {
  if (diffs.empty()) return {};
  for (double& d : diffs) d = std::fabs(d);
  std::sort(diffs.begin(), diffs.end());
  // With 10 values the median is rank 5, index 4, and p95 is ceil(9.5) = 10, index 9. An empty
  // list must return earlier, since size() - 1 would wrap.
  const auto rank = [&](double p) {
    const auto n = static_cast<double>(diffs.size());
    const auto index = static_cast<std::size_t>(std::ceil(p * n)) - 1;
    return diffs[std::min(index, diffs.size() - 1)];
  };
  return {rank(0.5), rank(0.95), diffs.back()};
}

BandAgreement agreementOf(const std::vector<RowAgreement>& rows) {
  std::vector<double> velocity;
  std::vector<double> time;
  BandAgreement agreement;
  for (const RowAgreement& row : rows) {
    velocity.push_back(row.velocityDiff);
    time.push_back(row.timeDiff);
    agreement.worstVelocityFps =
        std::max(agreement.worstVelocityFps, std::fabs(row.velocityDiffFps));
    agreement.worstTimeSec = std::max(agreement.worstTimeSec, std::fabs(row.timeDiffSec));
  }
  agreement.rows = rows.size();
  agreement.velocity = spreadOf(velocity);
  agreement.time = spreadOf(time);
  return agreement;
}

// A band without rows gives zeros throughout, which look like perfect agreement unless the row
// count is read too.
BandAgreement agreementOf(const std::vector<RowAgreement>& rows, const VelocityBand& band) {
  std::vector<RowAgreement> inside;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(inside),
               [&](const RowAgreement& row) { return inBand(band, row.velocityFps); });
  return agreementOf(inside);
}

}  // namespace zanto::ingalls
