// zanto-table's SVG format: a plot of the bullet's path relative to the line of
// sight against range, one line per load, for one load or a comparison of many.
//
//   std::vector<ComputedTable> loads = ...;     // from computeLoad
//   std::string svg = svgPlot(loads);           // a whole, self-contained document
//
// The plot is pure: no fonts, scripts or images from elsewhere, no files, no
// clock, so the same loads give the same bytes on every platform (the browser
// build offers exactly these bytes). Its size is 190 mm wide, which prints
// whole on A4 and on Letter; its <title> and <desc> say what it shows.
//
// Each load's line passes through the "Tj" entries of its zero-data block and,
// between them, through the path the engine gives at every fiftieth of the
// longest table's range (each from a table whose last row lies there). A load
// whose zero row the bullet does not reach has no line, only its legend entry.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "table/load_answers.h"

namespace zanto {

struct PathPoint {
  float yards = 0;
  float inches = 0;  // above the line of sight
};

// The points of one load's line, nearest first; empty without a path.
std::vector<PathPoint> pathPoints(const ComputedTable& table);

// Where a range and a height stand in the plot's user units.
struct PlotFrame {
  double left = 0, top = 0, width = 0, height = 0;  // the plot area
  double maxYards = 0;                              // the x axis runs from 0
  double lowInches = 0, highInches = 0;
  double yardStep = 0, inchStep = 0;  // between ticks
  double x(double yards) const { return left + yards / maxYards * width; }
  double y(double inches) const {
    return top + (highInches - inches) / (highInches - lowInches) * height;
  }
};
PlotFrame plotFrame(std::span<const ComputedTable> tables);

std::string svgPlot(std::span<const ComputedTable> tables);

}  // namespace zanto
