// The historical Ingalls space and time functions of the standard projectile,
// read from tests/data/ingalls-space-time.csv, and the flight they predict.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace zanto::ingalls {

struct SpaceTimeRow {
  double velocityFps;
  double space;  // S(u), feet per unit coefficient, 0 at 3600 ft/s
  double time;   // T(u), seconds per unit coefficient, 0 at 3600 ft/s
};

// Fastest row first; velocities fall and both functions rise from row to row.
using SpaceTimeTable = std::vector<SpaceTimeRow>;

// Columns u, S(u), dS, T(u), dT after a header line. Throws std::runtime_error
// naming the line when a row is malformed or out of order.
SpaceTimeTable parseSpaceTimeTable(std::istream& in);
SpaceTimeTable loadSpaceTimeTable(const std::string& path);

// The copy kept in the repository, so a fresh clone needs nothing outside it
// (found through ZANTO_SOURCE_DIR, which the build defines).
std::string bundledTablePath();

struct ReferencePoint {
  double velocityFps;
  double timeSec;
};

// Velocity u with S(u) = S(V) + x / C and time C * (T(u) - T(V)), both
// interpolated linearly between rows. Empty when V lies outside the table or
// the distance carries the bullet beyond its slowest row.
std::optional<ReferencePoint> referenceAt(const SpaceTimeTable& table, double coefficient,
                                          double muzzleVelocity, double distanceFt);

}  // namespace zanto::ingalls
