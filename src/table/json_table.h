// zanto-table's JSON format: JSON Lines, one object per load, with the CSV's
// names and digits: the answers, the coefficient in force and the zero range,
// then "rows", the eleven rows each with its "path_in", null for a row the
// bullet does not reach.
#pragma once

#include <string>
#include <string_view>

#include "table/load_answers.h"

namespace zanto {

// Appends one load's object and its LF.
void appendJsonLine(std::string& out, const ComputedTable& table);
// A JSON string, quoted and escaped.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace zanto
