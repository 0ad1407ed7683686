// The loads both sides type and the form both print a screen in, so that the
// Windows console's cells can be compared with the Linux build's line by line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace zanto {

// A load as typed at the prompts; an empty temperature answers the
// atmosphere's question with Y (standard air), an empty range takes 500.
struct Load {
  std::string name, coefficient, weight, temperature, pressure, altitude, range, velocity;
};

// One load a line, its fields in Load's order separated by '|'.
inline std::vector<Load> readLoads(const std::string& text) {
  std::vector<Load> loads;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    fields.resize(8);
    loads.push_back(
        {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]});
  }
  return loads;
}

// Each row as its characters (UTF-8) and then its attributes (two hex digits a cell).
inline std::string cellsText(const std::vector<std::uint16_t>& chars,
                             const std::vector<std::uint16_t>& attrs, int width) {
  std::string out;
  for (std::size_t start = 0; start + static_cast<std::size_t>(width) <= chars.size();
       start += static_cast<std::size_t>(width)) {
    std::string text = "T ", colours = "A ";
    for (std::size_t i = start; i < start + static_cast<std::size_t>(width); ++i) {
      appendUtf8(text, chars[i]);
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", attrs[i] & 0xFFu);
      colours += hex;
    }
    out += text + "\n" + colours + "\n";
  }
  return out;
}

}  // namespace zanto
