/*
 * Turns computed tables into one SVG document, built as a string from top to bottom. pathPoints
 * gives each load's curve, joining the table's own rows with extra points from shorter tables;
 * plotFrame runs it over all loads to find common axes, and svgPlot runs it again to draw. Every
 * coordinate goes through the frame's x and y, so grid, labels and curves agree. The order of
 * writing is the order of painting: background, grid, labels, line of sight, then the loads and
 * their legend.
 */
#include "table/svg_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "ballistics/sight_in.h"
#include "console/cp437.h"

namespace zanto {
namespace {

constexpr double kViewWidth = 960;
constexpr double kPlotLeft = 96, kPlotTop = 64, kPlotWidth = 824, kPlotHeight = 400;
// 64 + 400 + 84 = 548. The 84 units below the plot area hold the tick labels, at 22, and the axis
// title, at 52.
constexpr double kLegendTop = kPlotTop + kPlotHeight + 84, kLegendLine = 24;
constexpr double kPrintedWidthMm = 190;
// kTableRows - 1 must divide this evenly, since pathPoints skips the steps that fall on the
// table's rows by that quotient.
constexpr int kDenseSteps = 50;

// Colours told apart by most colour-blind readers, and dashes for a grey print.
constexpr std::array<const char*, 7> kColours{"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                              "#E69F00", "#56B4E9", "#000000"};
constexpr std::array<const char*, 4> kDashes{"", "10 5", "3 4", "10 4 3 4"};

// A tiny negative value such as -0.001 prints as "-0.00"; it is turned into "0.00" so that zero
// has one spelling.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out = text;
  if (out == "-0.00") out = "0.00";
  return out;
}

// Round tick steps: 1, 2 or 5 times a power of ten.
double niceStep(double span, int ticks) {
  const double raw = span / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

// Takes UTF-8: the cast to unsigned keeps bytes from 0x80 up out of the control character test,
// where a signed char would count as negative.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // XML has no place for control characters.
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
  }
  return out;
}

std::string loadName(const ComputedTable& table) {
  return escaped(cp437ToUtf8Text(table.state.identifier));
}

// Ticks are reached by repeated addition, so the one at zero may come out as something like 1e-17;
// it is printed as 0.
std::string tickLabel(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::fabs(value) < 1e-9 ? 0.0 : value);
  return text;
}

}  // namespace

std::vector<PathPoint> pathPoints(const ComputedTable& table) {
  std::vector<PathPoint> points;
  const RowTable& rows = table.table.rows;
  if (!table.table.pathShown) return points;
  const CalculatorState& state = table.state;
  const float zero = state.zeroRangeYards;
  // The drop at the zero row fixes the line of sight for the whole curve, so the points between
  // the rows agree with the rows.
  const double zeroDrop = rows.dropInches[static_cast<std::size_t>(zeroRowIndex(state, zero))];
  for (std::size_t i = 0; i < static_cast<std::size_t>(rows.reachedRows); ++i) {
    points.push_back({rows.rangeYards[i], rows.pathInches[i]});
  }
  // Between the rows: the drop at the last row of a shorter table, whose steps
  // are the same as this table's.
  const double last = rows.rangeYards[kTableRows - 1];
  // A rangeScale of 1 puts the last row at 500 yards. For a 500-yard table, k = 1 gives 500 * 1 /
  // 50 / 500 = 0.02, a table ending at 10 yards.
  for (int k = 1; k < kDenseSteps; ++k) {
    // These distances are the table's own rows, added above.
    if (k % (kDenseSteps / (kTableRows - 1)) == 0) continue;
    CalculatorState shorter = state;
    shorter.rangeScale = static_cast<float>(last * k / kDenseSteps / 500);
    RowTable scratch;
    TableRun run(shorter, scratch);
    std::optional<RowResult> end;
    while (const auto result = run.next()) end = result;
    // Once the bullet fails to reach one distance, the longer ones are not tried.
    if (!end || !end->reached) break;
    const float yards = end->row.rangeYd;
    // The line of sight falls in proportion to range and meets the drop at the zero. With drops of
    // 4 inches at a 200-yard zero and 1 inch at 100 yards, the path at 100 is 4 * 100 / 200 - 1 =
    // 1 inch.
    points.push_back({yards, static_cast<float>(zeroDrop * double{yards} / double{zero} -
                                                double{end->row.dropIn})});
  }
  // The rows were added first and the points between them after, so they are merged by range
  // before being joined into a line.
  std::stable_sort(points.begin(), points.end(),
                   [](const PathPoint& a, const PathPoint& b) { return a.yards < b.yards; });
  return points;
}

PlotFrame plotFrame(std::span<const ComputedTable> tables) {
  PlotFrame frame{kPlotLeft, kPlotTop, kPlotWidth, kPlotHeight, 500, 0, 0, 50, 1};
  // Starting low and high at 0 keeps the line of sight inside the plot, even when a path lies
  // wholly on one side of it.
  double longest = 0, low = 0, high = 0;
  for (const ComputedTable& table : tables) {
    longest = std::max(longest, double{table.table.rows.rangeYards[kTableRows - 1]});
    for (const PathPoint& p : pathPoints(table)) {
      if (!std::isfinite(p.inches)) continue;
      low = std::min(low, double{p.inches});
      high = std::max(high, double{p.inches});
    }
  }
  // The half yard of slack keeps a table ending at 500 on 50-yard ticks despite float rounding.
  frame.yardStep = longest > 500.5 ? 100 : 50;
  // Rounded up to a whole tick and never less than one, so x() does not divide by zero even
  // without loads.
  frame.maxYards = std::max(1.0, std::ceil(longest / frame.yardStep)) * frame.yardStep;
  // A flat or missing path still gets one inch of height, which gives ticks of 0.2.
  if (high - low < 1) high = low + 1;
  frame.inchStep = niceStep(high - low, 8);
  // Both limits move outward to whole steps. Paths from -37.2 to 3.1 give a step of 10 and an axis
  // from -40 to 10.
  frame.lowInches = std::floor(low / frame.inchStep) * frame.inchStep;
  frame.highInches = std::ceil(high / frame.inchStep) * frame.inchStep;
  if (frame.highInches <= frame.lowInches) frame.highInches = frame.lowInches + frame.inchStep;
  return frame;
}

std::string svgPlot(std::span<const ComputedTable> tables) {
  const PlotFrame f = plotFrame(tables);
  const double viewHeight = kLegendTop + kLegendLine * static_cast<double>(tables.size()) + 16;
  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The viewBox is in user units, and the printed height keeps its proportions. One load makes it
  // 548 + 24 + 16 = 588 units high, about 116 mm on paper.
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
       number(kPrintedWidthMm) + "mm\" height=\"" +
       number(kPrintedWidthMm * viewHeight / kViewWidth) + "mm\" viewBox=\"0 0 " +
       number(kViewWidth) + " " + number(viewHeight) +
       "\" font-family=\"sans-serif\" font-size=\"16\" role=\"img\" "
       "aria-labelledby=\"title desc\">\n";
  s += "<title id=\"title\">Path of the bullet above the line of sight</title>\n";
  s += "<desc id=\"desc\">Inches above (positive) or below (negative) the line of sight against "
       "range in yards, for ";
  s += std::to_string(tables.size()) + (tables.size() == 1 ? " load" : " loads");
  // The description gives the table's rows only, not the points between them.
  for (const ComputedTable& table : tables) {
    s += ". " + loadName(table) + ", zero " + tickLabel(table.state.zeroRangeYards) + " yards";
    if (!table.table.pathShown) {
      s += ": the bullet does not reach the zero range";
      continue;
    }
    s += ":";
    const RowTable& rows = table.table.rows;
    for (std::size_t i = 0; i < static_cast<std::size_t>(rows.reachedRows); ++i) {
      s += (i ? ", " : " ") + pictureDigits(kPathPicture, rows.pathInches[i]) + " at " +
           tickLabel(rows.rangeYards[i]);
    }
  }
  s += ".</desc>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  // Grid, ticks and their labels.
  s += "<g stroke=\"#d9d9d9\" stroke-width=\"1\">\n";
  // The small allowance keeps the last line when repeated addition lands just above the limit, as
  // steps of 0.2 can.
  for (double yd = 0; yd <= f.maxYards + 1e-9; yd += f.yardStep) {
    s += "<line x1=\"" + number(f.x(yd)) + "\" y1=\"" + number(f.top) + "\" x2=\"" +
         number(f.x(yd)) + "\" y2=\"" + number(f.top + f.height) + "\"/>\n";
  }
  for (double in = f.lowInches; in <= f.highInches + 1e-9; in += f.inchStep) {
    s += "<line x1=\"" + number(f.left) + "\" y1=\"" + number(f.y(in)) + "\" x2=\"" +
         number(f.left + f.width) + "\" y2=\"" + number(f.y(in)) + "\"/>\n";
  }
  s += "</g>\n<g fill=\"#000000\">\n";
  for (double yd = 0; yd <= f.maxYards + 1e-9; yd += f.yardStep) {
    s += "<text x=\"" + number(f.x(yd)) + "\" y=\"" + number(f.top + f.height + 22) +
         "\" text-anchor=\"middle\">" + tickLabel(yd) + "</text>\n";
  }
  for (double in = f.lowInches; in <= f.highInches + 1e-9; in += f.inchStep) {
    s += "<text x=\"" + number(f.left - 8) + "\" y=\"" + number(f.y(in) + 5) +
         "\" text-anchor=\"end\">" + tickLabel(in) + "</text>\n";
  }
  s += "<text x=\"" + number(f.left + f.width / 2) + "\" y=\"" + number(f.top + f.height + 52) +
       "\" text-anchor=\"middle\">Range, yards</text>\n";
  s += "<text x=\"24\" y=\"" + number(f.top + f.height / 2) + "\" text-anchor=\"middle\" " +
       "transform=\"rotate(-90 24 " + number(f.top + f.height / 2) +
       ")\">Path above the line of sight, inches</text>\n";
  s += "<text x=\"" + number(kViewWidth / 2) +
       "\" y=\"32\" text-anchor=\"middle\" font-size=\"20\">Path of the bullet above the line "
       "of sight</text>\n";
  s += "</g>\n";
  s += "<rect x=\"" + number(f.left) + "\" y=\"" + number(f.top) + "\" width=\"" + number(f.width) +
       "\" height=\"" + number(f.height) +
       "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
  // The line of sight is height 0.
  s += "<line class=\"sight\" x1=\"" + number(f.left) + "\" y1=\"" + number(f.y(0)) + "\" x2=\"" +
       number(f.left + f.width) + "\" y2=\"" + number(f.y(0)) +
       "\" stroke=\"#000000\" stroke-width=\"1.5\"/>\n";
  s += "<text x=\"" + number(f.left + f.width - 6) + "\" y=\"" + number(f.y(0) - 6) +
       "\" text-anchor=\"end\" font-size=\"14\">line of sight</text>\n";

  for (std::size_t i = 0; i < tables.size(); ++i) {
    const ComputedTable& table = tables[i];
    // Seven colours and four dashes have no common factor, so a pair comes back only after 28
    // loads. The eighth load has the first colour again, but the fourth dash.
    const std::string colour = kColours[i % kColours.size()];
    const std::string dash = kDashes[i % kDashes.size()];
    const std::string dashAttr = dash.empty() ? "" : " stroke-dasharray=\"" + dash + "\"";
    const auto points = pathPoints(table);
    if (!points.empty()) {
      s += "<path class=\"load\" data-load=\"" + std::to_string(i + 1) + "\" d=\"";
      for (std::size_t p = 0; p < points.size(); ++p) {
        s += (p ? " L" : "M") + number(f.x(points[p].yards)) + "," + number(f.y(points[p].inches));
      }
      s += "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"" + dashAttr + "/>\n";
      // The path crosses the line of sight at the zero range, so the marker's height is 0 and
      // needs no lookup.
      s += "<circle class=\"zero\" cx=\"" + number(f.x(table.state.zeroRangeYards)) + "\" cy=\"" +
           number(f.y(0)) + "\" r=\"5\" fill=\"" + colour +
           "\" stroke=\"#ffffff\" stroke-width=\"1\"/>\n";
    }
    // The legend row follows the load's index, so a load without a path keeps its place. The
    // sample line is 5 units above the text's baseline, near the middle of the letters.
    const double y = kLegendTop + kLegendLine * static_cast<double>(i);
    s += "<line x1=\"" + number(f.left) + "\" y1=\"" + number(y - 5) + "\" x2=\"" +
         number(f.left + 40) + "\" y2=\"" + number(y - 5) + "\" stroke=\"" + colour +
         "\" stroke-width=\"2\"" + dashAttr + "/>\n";
    s += "<text x=\"" + number(f.left + 50) + "\" y=\"" + number(y) + "\">" + loadName(table) +
         " (zero " + tickLabel(table.state.zeroRangeYards) + " yd" +
         (points.empty() ? ", zero range not reached" : "") + ")</text>\n";
  }
  s += "</svg>\n";
  return s;
}

}  // namespace zanto
