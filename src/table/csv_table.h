// zanto-table's CSV format (RFC 4180: CRLF line ends, fields quoted where they
// need it): one header row, then one row per table row with the load's answers
// repeated on each, so that the rows of many loads stack in one sheet. The
// values have the digits the screen shows; a row the bullet does not reach has
// empty cells and spent = 1.
#pragma once

#include <string>
#include <string_view>

#include "table/load_answers.h"

namespace zanto {

std::string_view csvHeader();  // with its CRLF
// Appends the eleven rows of one table.
void appendCsvRows(std::string& out, const ComputedTable& table);
// A field as RFC 4180 wants it: quoted when it holds a comma, a quote, CR or LF.
void appendCsvField(std::string& out, std::string_view field);

}  // namespace zanto
