/*
 * Lays out the trajectory table as text for the screen or the printer: a header, a line for each
 * row TableRun yields, then the zero-data block of ranges and paths. Both devices share the same
 * writers, and the channel's onPrinter() decides on colours, cursor placement and page accounting.
 * On the screen the rows come first, because the path is computed from them, and zeroBlockRow must
 * be set before the block is drawn. A printed table chooses no zero and shows the one already in
 * the state.
 */
#include "report/report.h"

#include <array>
#include <cmath>
#include <string>

#include "ballistics/sight_in.h"
#include "console/console.h"
#include "console/text_functions.h"
#include "report/number_format.h"

namespace zanto {
namespace {

constexpr int kIndent = 9;
constexpr int kTableNameColumn = 56;
constexpr std::size_t kIdentifierWidth = 29;
constexpr int kRuleWidth = 80;
constexpr int kCaptionColumn = 34;
constexpr int kPageLines = 45;
constexpr std::string_view kSpentRow = "-- velocity spent --";
// Seven characters, as wide as kRangePicture and kPathPicture, so a missing path keeps the later
// entries under their ranges.
constexpr std::string_view kNoPath = "     --";

// Halves go up: 2.5 gives 3 and -2.5 gives -2. The sum is done in double so that adding 0.5 is not
// itself rounded to a float.
float roundedWhole(float value) {
  return static_cast<float>(std::floor(static_cast<double>(value) + 0.5));
}

constexpr std::array<std::string_view, 3> kHeadings{
    "Range  R e m a i n i n g  Max. Height  Drop    Defl'n   Time",
    "Yards  Velocity   Energy     Inches    Inches  10 MPH   Flght",
    "-----  --------   ------  -----------  ------  ------   -----",
};

// Colours show on the screen only; the printer copy is the same whatever they are.
void setColour(Console* console, const OutputChannel& channel, int fg) {
  // The console is null for a printed table, so the channel is asked before the pointer is used.
  if (!channel.onPrinter()) console->setColor(fg, 0);
}

// The printer takes control bytes as commands, so none of the free text reaches it.
std::string identifierText(const CalculatorState& state, bool forPrinter) {
  std::string text = toUpper(state.identifier.substr(0, kIdentifierWidth));
  if (forPrinter) {
    for (char& c : text) {
      // Where char is signed, a byte above 0x7F is negative and would pass for a control byte
      // without this cast.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) c = '?';
    }
  }
  return text;
}

void writeHeader(Console* console, OutputChannel& out, const CalculatorState& state) {
  setColour(console, out, 15);
  out.tabTo(kIndent);
  out.writeText(identifierText(state, out.onPrinter()));
  setColour(console, out, 7);

  out.tabTo(kIndent);
  out.writeText("Ballistic coefficient ");
  out.writeText(formatPicture(kCoefficientPicture, state.ballisticCoefficient), false);
  out.writeText(", ");
  // A pound is 7000 grains. The stored weight is a rounded float, so the product can land just
  // beside the whole number entered; rounding turns 149.99999 back into 150.
  const auto grains =
      static_cast<float>(std::floor(static_cast<double>(state.bulletWeightLb) * 7000 + 0.5));
  out.writeText(formatPicture("###", grains), false);
  out.writeText(" grain bullet, ");
  out.tabTo(kTableNameColumn);
  out.writeText(state.dragTableName);
  out.writeLine(" Tables");

  out.tabTo(kIndent);
  out.writeText("TEMPERATURE:");
  out.writeText(formatPlainNumber(state.temperatureF));
  // The literal is split because a hex escape takes in all the hex digits that follow it, and the
  // F is one.
  out.writeText(
      "\xF8"
      "F   PRESSURE:");
  out.writeText(formatPlainNumber(state.pressureInHg));
  out.writeText("\"Hg   ALTITUDE:");
  out.writeText(formatPlainNumber(std::floor(state.altitudeFt)));
  out.writeText(" ");
  out.writeLine("feet");

  out.tabTo(kIndent);
  out.writeLine(std::string(61, '-'));
  for (std::string_view heading : kHeadings) {
    out.tabTo(kIndent);
    out.writeLine(heading);
  }
}

void writeRow(OutputChannel& out, const RowResult& result) {
  if (!result.reached) {
    // The bullet never gets there: the range, and no invented values.
    out.tabTo(rowColumns[0].tabStop);
    out.writeText(formatPicture(rowColumns[0].picture, rowColumns[0].value(result.row)), false);
    out.tabTo(rowColumns[1].tabStop);
    out.writeLine(kSpentRow);
    return;
  }
  for (const RowColumn& column : rowColumns) {
    out.tabTo(column.tabStop);
    out.writeText(formatPicture(column.picture, column.value(result.row)), false);
  }
  out.lineEnd();
}

// With three or more extra lines the table would push the block and the menu off the
// screen: the window scrolls up instead, so the block ends at row 24 and the menu is row 25.
int placeZeroBlock(Console& console) {
  const int ruleRow = console.screen().row();
  // The rule may stand no lower than row 21. From row 24 the excess is 3, and three empty lines
  // written at the window's bottom lift it to row 21, just above the returned row 22.
  const int excess = ruleRow - (kLastZeroBlockRow - 1);
  if (excess <= 0) return console.cursorRow();
  console.locate(console.screen().windowBottom(), 1);
  for (int i = 0; i < excess; ++i) console.writeLine("");
  return kLastZeroBlockRow;
}

void writeZeroBlockOn(Console* console, OutputChannel& out, CalculatorState& state,
                      const TableRows& table) {
  const bool screen = !out.onPrinter();
  if (screen) console->locate(state.zeroBlockRow, 1);
  out.writeText("Rg");
  for (std::size_t i = 0; i < kTableRows; ++i) {
    const float range = table.rows.rangeYards[i];
    setColour(console, out, range == state.zeroRangeYards ? 15 : 7);
    out.writeText(formatPicture(kRangePicture, range), false);
    setColour(console, out, 7);
  }

  if (screen) console->locate(state.zeroBlockRow + 1, 1);
  else out.lineEnd();
  out.writeText("Tj");
  for (std::size_t i = 0; i < kTableRows; ++i) {
    // Entries from reachedRows on have no path of their own, and without a path for the zero range
    // no entry has one.
    if (!table.pathShown || static_cast<int>(i) >= table.rows.reachedRows) {
      out.writeText(kNoPath, false);
      continue;
    }
    const float path = table.rows.pathInches[i];
    // A path of exactly 0 is drawn bright, except in the first entry.
    setColour(console, out, i >= 1 && path == 0 ? 15 : 7);
    out.writeText(formatPicture(kPathPicture, path), false);
    setColour(console, out, 7);
  }

  if (screen) console->locate(state.zeroBlockRow + 2, 1);
  else out.lineEnd();
  out.writeText(std::string(kRuleWidth, '='));

  if (screen) return;
  // Tested only after the block is written, so this form feed falls between two tables and not
  // inside one.
  if (state.printedLines >= kPageLines) {
    out.writeLine("\f");
    state.printedLines = 0;
  } else {
    out.writeLine("\r\r");
  }
}

}  // namespace

// writeRow takes the first two entries by index for a spent row, so the range must stay first and
// the second tab stop also places the spent text.
const std::array<RowColumn, 7> rowColumns{{
    {9, " ####", [](const TrajectoryRow& r) { return roundedWhole(r.rangeYd); }},
    {18, "####", [](const TrajectoryRow& r) { return roundedWhole(r.velocityFps); }},
    {28, "####", [](const TrajectoryRow& r) { return roundedWhole(r.energyFtLb); }},
    {37, "###.##", [](const TrajectoryRow& r) { return r.maxHeightIn; }},
    {48, "###.##", [](const TrajectoryRow& r) { return r.dropIn; }},
    {56, "###.##", [](const TrajectoryRow& r) { return r.deflectionIn; }},
    {63, "###.###", [](const TrajectoryRow& r) { return r.timeSec; }},
}};

void writePrintedReport(OutputChannel& out, CalculatorState& state, TableRows& table) {
  out.writeLine("\r\r");
  writeHeader(nullptr, out, state);
  TableRun run(state, table.rows);
  while (const auto result = run.next()) writeRow(out, *result);
  out.writeText(std::string(kRuleWidth, '-'));
  // Neither the zero range nor pathShown is set here, so the block repeats what the state and the
  // table already held.
  writeZeroBlockOn(nullptr, out, state, table);
}

void writeReport(Console& console, Channels& channels, CalculatorState& state, TableRows& table) {
  OutputChannel& out = channels.openChannel(state.outputDevice);
  if (out.onPrinter()) {
    writePrintedReport(out, state, table);
    return;
  }
  writeHeader(&console, out, state);

  TableRun run(state, table.rows);
  while (const auto result = run.next()) writeRow(out, *result);
  out.writeText(std::string(kRuleWidth, '-'));

  state.zeroBlockRow = placeZeroBlock(console);
  // The caption goes over the middle of the dashed rule, so it has to wait until placeZeroBlock
  // has settled the row.
  console.locate(state.zeroBlockRow - 1, kCaptionColumn);
  console.writeLine(" Zero Data ");
  state.zeroRangeYards = defaultZeroRange(state);
  table.pathShown = zeroRowReached(state, table.rows, state.zeroRangeYards);
  // Skipped when the bullet does not reach the zero range; pathShown is then false and the "Tj"
  // line shows dashes.
  if (table.pathShown) computePath(state, table.rows, state.zeroRangeYards);
  writeZeroBlockOn(&console, out, state, table);
}

// Computes nothing: on the screen it draws at state.zeroBlockRow, so a screen table must have set
// that row before.
void writeZeroBlock(Console& console, OutputChannel& out, CalculatorState& state,
                    const TableRows& table) {
  writeZeroBlockOn(&console, out, state, table);
}

}  // namespace zanto
