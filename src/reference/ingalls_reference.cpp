/*
 * Reads the table from CSV and answers, for a load and a distance, what velocity and time it
 * predicts. Parsing enforces the row order and the minimum of two rows that the lookup depends on.
 * The lookup then brackets twice, first by velocity to place the muzzle, then by space to place
 * the bullet downrange.
 */
#include "reference/ingalls_reference.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zanto::ingalls {

namespace {

[[noreturn]] void fail(int lineNumber, const std::string& what) {
  throw std::runtime_error("ingalls table line " + std::to_string(lineNumber) + ": " + what);
}

std::vector<double> splitNumbers(const std::string& line, int lineNumber) {
  std::vector<double> fields;
  std::stringstream cells(line);
  std::string cell;
  while (std::getline(cells, cell, ',')) {
    char* end = nullptr;
    const double value = std::strtod(cell.c_str(), &end);
    // An empty cell needs its own test: strtod stops at once on the terminator, so it would pass
    // as 0.
    if (cell.empty() || *end != '\0') fail(lineNumber, "not a number: '" + cell + "'");
    fields.push_back(value);
  }
  return fields;
}

double lerp(double a, double b, double f) {
  return a + (b - a) * f;
}

// Index i of the row pair (i, i + 1) that holds the value of a key rising along
// the table, or empty outside the table.
template <typename Key>
std::optional<std::size_t> bracket(const SpaceTimeTable& table, Key key, double value) {
  // Both ends of the table count as inside. The search leaves out the first and last rows so that
  // i + 1 always exists: for keys 0, 10, 20 the value 20 gives i = 1, with the fraction 1.
  if (value < key(table.front()) || value > key(table.back())) return std::nullopt;
  const auto above = std::partition_point(table.begin() + 1, table.end() - 1,
                                          [&](const SpaceTimeRow& r) { return key(r) < value; });
  return static_cast<std::size_t>(above - table.begin()) - 1;
}

}  // namespace

SpaceTimeTable parseSpaceTimeTable(std::istream& in) {
  SpaceTimeTable table;
  std::string line;
  int lineNumber = 1;
  if (!std::getline(in, line) || line.rfind("u,", 0) != 0) fail(lineNumber, "missing header");
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<double> fields = splitNumbers(line, lineNumber);
    if (fields.size() != 5) fail(lineNumber, "expected 5 columns");
    const SpaceTimeRow row{fields[0], fields[1], fields[3]};
    if (!table.empty()) {
      const SpaceTimeRow& last = table.back();
      // Strict steps keep the divisors in referenceAt from being zero. The negated form also
      // refuses a NaN, which strtod accepts as a number.
      if (!(row.velocityFps < last.velocityFps && row.space > last.space && row.time > last.time))
        fail(lineNumber, "velocity must fall and S, T rise");
    }
    table.push_back(row);
  }
  if (table.size() < 2) fail(lineNumber, "fewer than two rows");
  return table;
}

SpaceTimeTable loadSpaceTimeTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  return parseSpaceTimeTable(in);
}

std::string bundledTablePath() {
  return ZANTO_SOURCE_DIR "/tests/data/ingalls-space-time.csv";
}

std::optional<ReferencePoint> referenceAt(const SpaceTimeTable& table, double coefficient,
                                          double muzzleVelocity, double distanceFt) {
  // Velocity falls along the table, so its negative serves as the rising key that bracket needs.
  const auto bySlowness = [](const SpaceTimeRow& r) { return -r.velocityFps; };
  const auto bySpace = [](const SpaceTimeRow& r) { return r.space; };

  const std::optional<std::size_t> m = bracket(table, bySlowness, -muzzleVelocity);
  if (!m) return std::nullopt;
  const SpaceTimeRow& m0 = table[*m];
  const SpaceTimeRow& m1 = table[*m + 1];
  // Both differences are negative or zero above the line and negative below, so the fraction stays
  // within 0 to 1: 2975 between 3000 and 2900 gives -25 / -100 = 0.25.
  const double fm = (muzzleVelocity - m0.velocityFps) / (m1.velocityFps - m0.velocityFps);
  const double muzzleSpace = lerp(m0.space, m1.space, fm);
  const double muzzleTime = lerp(m0.time, m1.time, fm);

  // At coefficient 0.5, 300 ft of flight advances 600 along S. The coefficient must not be zero.
  const double space = muzzleSpace + distanceFt / coefficient;
  const std::optional<std::size_t> r = bracket(table, bySpace, space);
  if (!r) return std::nullopt;
  const SpaceTimeRow& r0 = table[*r];
  const SpaceTimeRow& r1 = table[*r + 1];
  const double fr = (space - r0.space) / (r1.space - r0.space);
  return ReferencePoint{lerp(r0.velocityFps, r1.velocityFps, fr),
                        coefficient * (lerp(r0.time, r1.time, fr) - muzzleTime)};
}

}  // namespace zanto::ingalls
