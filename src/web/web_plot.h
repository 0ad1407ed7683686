// The path beside the page's screen: the latest table the screen showed, kept
// as zanto-table would compute it for the same answers, and handed to the page
// as the plot and the three files it saves.
#pragma once

#include <optional>

#include "app/program.h"
#include "table/load_answers.h"

namespace zanto {

class WebPlot : public TableWatcher {
 public:
  // Keeps the table and tells the page, which asks for the files once the
  // screen's frame is painted: the key that made the table does not wait for them.
  void tableShown(const CalculatorState& state, float enteredGrains) override;
  // Gives the page the SVG plot, the text and the CSV of the table kept, and a
  // name for the files; nothing once forgotten.
  void sendFiles() const;
  // A new run: the page has no table until it makes one.
  void forget();

 private:
  std::optional<ComputedTable> shown_;
};

}  // namespace zanto
