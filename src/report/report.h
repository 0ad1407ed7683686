// The trajectory report on the screen or the printer.
#pragma once

#include <array>
#include <string_view>

#include "ballistics/trajectory.h"
#include "console/output_channel.h"
#include "state/calculator_state.h"

namespace zanto {

class Console;

// The latest table as the zero-data block needs it; lives for the whole run.
struct TableRows {
  RowTable rows;
  bool pathShown = false;  // pathInches hold the path of the zero range on the screen
};

// One column of a row line: where it stands, its picture, and the value it shows.
struct RowColumn {
  int tabStop;
  std::string_view picture;
  float (*value)(const TrajectoryRow& row);
};
// Range, velocity, energy, maximum height, drop, deflection and time, in that order.
extern const std::array<RowColumn, 7> rowColumns;
inline constexpr std::string_view kCoefficientPicture = ".###";
inline constexpr std::string_view kRangePicture = "  #### ";  // an "Rg" entry
inline constexpr std::string_view kPathPicture = "####.##";   // a "Tj" entry

// The lowest row the zero-data block's "Rg" line is placed on, so that the block's
// three rows and the menu row below them end on row 25: a longer table scrolls up
// to keep them there (placeZeroBlock).
inline constexpr int kLastZeroBlockRow = 22;

// Writes one whole table, computed afresh from the muzzle, on state.outputDevice, through
// a channel it opens and leaves open for finishTable. On the screen it records
// zeroBlockRow and chooses the zero.
void writeReport(Console& console, Channels& channels, CalculatorState& state, TableRows& table);
// The table as the Print command sends it, on a channel open on a printer sink, with no
// console: the rows computed afresh, the path as table holds it (for the zero range the
// screen table before it chose). Ends with the page accounting.
void writePrintedReport(OutputChannel& printer, CalculatorState& state, TableRows& table);
// The "Rg", "Tj" and "=" lines; on the printer also the page accounting.
void writeZeroBlock(Console& console, OutputChannel& channel, CalculatorState& state,
                    const TableRows& table);

}  // namespace zanto
