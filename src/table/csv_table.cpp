/*
 * Turns a computed table into CSV text appended to the caller's string. The header and the rows
 * both put a comma after each column but the last, "spent", so the two must keep the same column
 * order.
 */
#include "table/csv_table.h"

#include "table/table_values.h"

namespace zanto {

std::string_view csvHeader() {
  // Built once and kept for the whole run, so the returned view stays valid.
  static const std::string header = [] {
    std::string text;
    for (std::string_view column : kLoadColumns) (text += column) += ',';
    for (std::string_view column : kRowColumns) (text += column) += ',';
    return text += "spent\r\n";
  }();
  return header;
}

void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    // A quote inside a quoted field is doubled: 5" becomes "5""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendCsvRows(std::string& out, const ComputedTable& table) {
  const auto load = loadCells(table);
  std::string loadPart;
  for (const std::string& cell : load) {
    appendCsvField(loadPart, cell);
    loadPart += ',';
  }
  for (std::size_t row = 0; row < kTableRows; ++row) {
    out += loadPart;
    for (const auto& cell : rowCells(table, row)) {
      if (cell) out += *cell;
      out += ',';
    }
    out += table.rows[row].reached ? "0\r\n" : "1\r\n";
  }
}

}  // namespace zanto
