// Prints how closely the trajectory table follows the historical Ingalls
// tables, by velocity band, over the loads the agreement test checks.
// Usage: ingalls_agreement [path to ingalls-space-time.csv]
#include <cstdio>
#include <exception>
#include <string>

#include "reference/ingalls_agreement.h"

namespace {

using zanto::ingalls::BandAgreement;

// The statistics are fractions and are printed as per cent, so 0.0125 shows as 1.2500 for velocity
// and 1.250 for time. The field widths must stay in step with the headings printed in main.
void printLine(const char* label, const BandAgreement& a) {
  std::printf("%-13s %5zu   %7.4f %7.4f %7.4f   %6.3f %6.3f %6.3f\n", label, a.rows,
              100 * a.velocity.median, 100 * a.velocity.p95, 100 * a.velocity.worst,
              100 * a.time.median, 100 * a.time.p95, 100 * a.time.worst);
}

}  // namespace

int main(int argc, char** argv) {
  namespace ing = zanto::ingalls;
  const std::string path = argc > 1 ? argv[1] : ing::bundledTablePath();
  ing::SpaceTimeTable table;
  try {
    // A failed load ends the run with status 1 before any of the report reaches standard output.
    table = ing::loadSpaceTimeTable(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ingalls_agreement: %s\n", e.what());
    return 1;
  }

  const std::vector<ing::RowAgreement> rows = ing::compareAllLoads(table);
  std::printf("Trajectory table against the Ingalls space and time tables\n");
  std::printf("%zu loads, every row beyond the muzzle at %.0f ft/s or faster\n",
              ing::agreementLoads().size(), static_cast<double>(ing::kSlowestComparedFps));
  std::printf("|relative difference|, per cent\n\n");
  std::printf("Band, ft/s     Rows   ------- velocity -------   ------ time ------\n");
  // Each doubled per cent sign prints as one, so this line looks wider here than in the output.
  std::printf("                       median     95%%   worst   median    95%%  worst\n");
  for (const ing::VelocityBand& band : ing::kVelocityBands)
    printLine(band.label, ing::agreementOf(rows, band));
  // Taken from the rows again, as medians and percentiles of the bands cannot be combined.
  const ing::BandAgreement all = ing::agreementOf(rows);
  printLine("all rows", all);
  std::printf("\nLargest differences: velocity %.2f ft/s, time %.4f s\n", all.worstVelocityFps,
              all.worstTimeSec);
  // The size of the differences does not affect the exit status.
  return 0;
}
