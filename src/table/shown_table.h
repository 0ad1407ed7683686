// The calculator's own table in zanto-table's terms: what the browser page
// saves and plots for the table on its screen is what zanto-table gives for
// the same answers.
#pragma once

#include "state/calculator_state.h"
#include "table/load_answers.h"

namespace zanto {

// The table of the answers the record holds after its entries (and Zero
// commands), computed afresh as computeLoad computes it; the zero range is the
// one the screen shows. The record's running values are not read.
ComputedTable computeShownTable(const CalculatorState& shown, float enteredGrains);

}  // namespace zanto
