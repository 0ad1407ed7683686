// How closely the velocity-step integration follows the historical Ingalls
// tables, over a fixed set of pseudo-random loads. Shared by the agreement test
// and the tool that prints the agreement table.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "reference/ingalls_reference.h"
#include "reference/load.h"

namespace zanto::ingalls {

// Loads as a user could type them: coefficient in thousandths from 0.050 to
// 0.950, muzzle velocity in whole ft/s from 301 to 4000, either range, 150
// grains (the weight moves neither velocity nor time). Same loads on every
// machine (own generator, fixed seed).
std::vector<Load> agreementLoads(std::size_t count = 400);

// Rows slower than this are left out: the drag fit and the table part ways
// there, and below 200 ft/s the table itself is extrapolated.
inline constexpr float kSlowestComparedFps = 250;

struct RowAgreement {
  float velocityFps;       // the table's remaining velocity
  double velocityDiff;     // (table - reference) / reference
  double timeDiff;         // likewise for the time of flight
  double velocityDiffFps;  // table - reference
  double timeDiffSec;
};

// Every reached row beyond the muzzle at or above kSlowestComparedFps. A row
// the reference cannot place (beyond its slowest velocity) gets infinite
// differences, so it shows as a disagreement rather than vanishing.
std::vector<RowAgreement> compareWithReference(const SpaceTimeTable& table, const Load& load);

struct VelocityBand {
  const char* label;
  float lowerFps;  // exclusive
  float upperFps;  // inclusive
};

// The drag law's zones, fastest first.
extern const std::array<VelocityBand, 7> kVelocityBands;

struct Spread {
  double median = 0;
  double p95 = 0;
  double worst = 0;
};

// Of the magnitudes of the differences; p95 is the nearest-rank percentile.
Spread spreadOf(std::vector<double> diffs);

struct BandAgreement {
  std::size_t rows = 0;
  Spread velocity;  // relative
  Spread time;      // relative
  double worstVelocityFps = 0;
  double worstTimeSec = 0;
};

BandAgreement agreementOf(const std::vector<RowAgreement>& rows);
BandAgreement agreementOf(const std::vector<RowAgreement>& rows, const VelocityBand& band);

// All rows of all loads of agreementLoads().
std::vector<RowAgreement> compareAllLoads(const SpaceTimeTable& table);

}  // namespace zanto::ingalls
