// zanto-table's text format: the lines the Print command sends for the same
// answers, produced by the report itself, in UTF-8 with LF line ends and
// without the page's empty lines or form feed.
#pragma once

#include <string>

#include "table/load_answers.h"

namespace zanto {

// One table, from the identifier line to the "=" rule and its line end.
// Several tables are joined with one empty line between them.
std::string textTable(const ComputedTable& table);

}  // namespace zanto
