// A loads file for zanto-table: CSV (RFC 4180, CRLF or LF) whose header names
// the answers it gives (name, bc, weight, velocity, temperature, pressure,
// altitude, range, zero; any order, any subset). Read one row at a time, so
// a file of any length takes the same memory.
#pragma once

#include <array>
#include <istream>
#include <string>
#include <vector>

#include "table/load_answers.h"

namespace zanto {

struct LoadsProblem {
  int line = 0;
  int column = 0;  // 0: the whole line
  std::string text;
};

struct LoadRow {
  int line = 0;                             // where the row starts
  LoadValues values;                        // the cells that are not empty
  std::array<int, loadKeyCount> columns{};  // where each answer's cell starts; 0: not in the file
};

class LoadsReader {
 public:
  explicit LoadsReader(std::istream& in) : in_(in) {}

  // Reads the header; a problem means the file cannot be used at all.
  std::optional<LoadsProblem> readHeader();
  // Whether the header has a column for the answer.
  bool hasColumn(std::size_t key) const;

  enum class Next { row, bad, end };
  // The next row, or the problem of a row that cannot be read (the one after
  // it is read next time), or the end. Empty lines are passed over.
  Next next(LoadRow& row, LoadsProblem& problem);
  // The stream failed while reading (not merely ended).
  bool readFailed() const { return in_.bad(); }

 private:
  struct Cell {
    std::string text;
    int column = 0;
  };
  // One record; false at the end of the input.
  bool readRecord(std::vector<Cell>& cells, int& line, std::optional<LoadsProblem>& problem);
  int get();

  std::istream& in_;
  std::vector<std::size_t> keys_;  // the answer of each column
  std::vector<Cell> cells_;
  int line_ = 1;
  int column_ = 1;
  int continuations_ = 0;  // bytes still to come of the character being read
  bool firstByte_ = true;
};

}  // namespace zanto
