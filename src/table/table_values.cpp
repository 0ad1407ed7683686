/*
 * Turns one computed table into the texts of its cells, placed by position: loadCells does it for
 * the load itself, rowCells for one row, whose index must lie within table.rows.
 */
#include "table/table_values.h"

#include <cmath>

#include "console/cp437.h"

namespace zanto {

std::array<std::string, kLoadColumns.size()> loadCells(const ComputedTable& table) {
  const CalculatorState& s = table.state;
  // The order must match kLoadColumns by hand: the compiler rejects one text too many, but one too
  // few would just leave the last column empty.
  return {cp437ToUtf8Text(s.identifier),
          plainDigits(s.enteredCoefficient),
          pictureDigits(kCoefficientPicture, s.ballisticCoefficient),
          plainDigits(table.enteredGrains),
          plainDigits(s.muzzleVelocity),
          plainDigits(s.temperatureF),
          plainDigits(s.pressureInHg),
          plainDigits(s.altitudeFt),
          plainDigits(s.maxRangeYards),
          plainDigits(s.zeroRangeYards)};
}

std::array<std::optional<std::string>, kRowColumns.size()> rowCells(const ComputedTable& table,
                                                                    std::size_t row) {
  std::array<std::optional<std::string>, kRowColumns.size()> cells;
  const RowResult& result = table.rows[row];
  cells[0] = pictureDigits(rowColumns[0].picture, rowColumns[0].value(result.row));
  if (!result.reached) return cells;
  for (std::size_t i = 1; i < rowColumns.size(); ++i) {
    cells[i] = pictureDigits(rowColumns[i].picture, rowColumns[i].value(result.row));
  }
  // The loop filled cells 0 to rowColumns.size() - 1, so the path takes the next one.
  if (table.table.pathShown) {
    cells[rowColumns.size()] = pictureDigits(kPathPicture, table.table.rows.pathInches[row]);
  }
  return cells;
}

}  // namespace zanto
