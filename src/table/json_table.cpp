/*
 * Writes a computed table as one line of JSON, appended to the caller's string. Names and texts go
 * through appendJsonString, and digits already formatted elsewhere go through appendNumber, which
 * lets them stand unquoted only if they read as a JSON number.
 */
#include "table/json_table.h"

#include <cstdio>

#include "table/table_values.h"

namespace zanto {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digits of a picture make a JSON number unless a value was not finite.
bool isJsonNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i > start;
  };
  // The parts are taken in order: sign, digits, fraction, exponent. "-1.5E+10" passes, while "inf"
  // fails at the first digits and ".5" fails for want of a leading 0.
  if (i < text.size() && text[i] == '-') ++i;
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

void appendNumber(std::string& out, const std::string& digits) {
  out += isJsonNumber(digits) ? digits : "null";
}

void appendName(std::string& out, std::string_view name) {
  appendJsonString(out, name);
  out += ':';
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      (out += '\\') += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

void appendJsonLine(std::string& out, const ComputedTable& table) {
  const auto load = loadCells(table);
  out += '{';
  appendName(out, kLoadColumns[0]);
  appendJsonString(out, load[0]);
  // The name at index 0 is the one text among the load cells; the rest are numbers. Cells and
  // column names are matched by index.
  for (std::size_t i = 1; i < load.size(); ++i) {
    out += ',';
    appendName(out, kLoadColumns[i]);
    appendNumber(out, load[i]);
  }
  out += ",\"rows\":[";
  for (std::size_t row = 0; row < kTableRows; ++row) {
    if (row > 0) out += ',';
    if (!table.rows[row].reached) {
      // The null holds the row's place, so a row's index in the array is the same in every load.
      out += "null";
      continue;
    }
    const auto cells = rowCells(table, row);
    out += '{';
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out += ',';
      appendName(out, kRowColumns[i]);
      if (cells[i]) appendNumber(out, *cells[i]);
      else out += "null";
    }
    out += '}';
  }
  out += "]}\n";
}

}  // namespace zanto
