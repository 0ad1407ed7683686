/*
 * Edits PPD text held in strings and returns changed copies: one function appends a filter line,
 * the other collects the sheet sizes and then rewrites the printable areas from them.
 */
#include "printer/support/ppd_edits.h"

#include <map>
#include <sstream>
#include <vector>

namespace zanto {

std::string ppdWithTextFilter(const std::string& ppd, const std::string& filter) {
  return ppd + "*cupsFilter: \"text/plain 0 " + filter + "\"\n";
}

std::string ppdWithoutMargins(const std::string& ppd) {
  // Two passes: the dimensions may follow the areas in the file.
  std::istringstream in(ppd);
  std::map<std::string, std::string> dimensions;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    if (line.starts_with("*PaperDimension ")) {
      const std::size_t colon = line.find(':');
      const std::size_t open = line.find('"', colon);
      const std::size_t close = line.find('"', open + 1);
      // 16 is the length of the keyword and its space. From *PaperDimension A4: "595 842" the A4
      // area later becomes "0 0 595 842"; the lookup needs the size spelled alike on both lines.
      dimensions[line.substr(16, colon - 16)] = line.substr(open + 1, close - open - 1);
    }
  }
  std::string edited;
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    if (line.starts_with("*ImageableArea ") && colon != std::string::npos) {
      const std::string size = line.substr(15, colon - 15);
      edited += "*ImageableArea " + size + ": \"0 0 " + dimensions[size] + "\"\n";
    } else {
      edited += line + "\n";
    }
  }
  return edited;
}

}  // namespace zanto
