/*
 * Keeps the latest table and gives the page its plot and files on request. tableShown computes the
 * table and merely signals the page; sendFiles, run when the page asks, builds all the texts from
 * the kept table, and forget drops it on both sides.
 */
#include "web/web_plot.h"

#include <emscripten.h>

#include <span>
#include <string>

#include "console/cp437.h"
#include "table/csv_table.h"
#include "table/shown_table.h"
#include "table/svg_plot.h"
#include "table/text_table.h"

// The page's side lives in plot.js, under window.zantoPlot.
EM_JS(void, plot_table_shown, (), { zantoPlot.tableShown(); });
EM_JS(void, plot_forget, (), { zantoPlot.forget(); });
EM_JS(void, plot_files,
      (const char* name, int nameSize, int rangeYards, const char* svg, int svgSize,
       const char* text, int textSize, const char* csv, int csvSize),
      {
        function bytes(at, size) {
          // slice copies the bytes out of the program's memory, since the strings they lie in are
          // locals of sendFiles and end with it.
          return HEAPU8.slice(at, at + size);
        }
        zantoPlot.show(new TextDecoder().decode(bytes(name, nameSize)), rangeYards,
                       bytes(svg, svgSize), bytes(text, textSize), bytes(csv, csvSize));
      });

namespace zanto {

void WebPlot::tableShown(const CalculatorState& state, float enteredGrains) {
  shown_ = computeShownTable(state, enteredGrains);
  plot_table_shown();
}

void WebPlot::sendFiles() const {
  if (!shown_) return;
  const std::string name = cp437ToUtf8Text(shown_->state.identifier);
  // svgPlot takes a span of tables, so the one kept goes in as a span of length one.
  const std::string svg = svgPlot(std::span(&*shown_, 1));
  const std::string text = textTable(*shown_);
  std::string csv(csvHeader());
  appendCsvRows(csv, *shown_);
  const auto size = [](const std::string& s) { return static_cast<int>(s.size()); };
  plot_files(name.data(), size(name), static_cast<int>(shown_->state.maxRangeYards), svg.data(),
             size(svg), text.data(), size(text), csv.data(), size(csv));
}

void WebPlot::forget() {
  shown_.reset();
  plot_forget();
}

}  // namespace zanto
