/*
 * Reads a loads file one byte at a time into records of cells, keeping the line and column of each
 * cell for messages. readHeader must come first: it records which answer each column holds, and
 * next() uses that order to place the cells of every later record. Blank lines are skipped, and a
 * malformed record is reported as a problem.
 */
#include "table/loads_file.h"

#include <algorithm>

namespace zanto {
namespace {

// True for an empty text as well.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string trimmedName(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

int LoadsReader::get() {
  const int c = in_.get();
  // The end of the file leaves line and column as they were.
  if (c == std::char_traits<char>::eof()) return c;
  if (c == '\n') {
    ++line_;
    column_ = 1;
    continuations_ = 0;
  } else if ((c & 0xC0) != 0x80 || continuations_ == 0) {
    // Columns count characters: a character's first byte, or a byte that
    // continues none and so stands for a character of its own.
    ++column_;
    // The lead byte tells how many bytes still belong to the character. A two-byte letter such as
    // 0xC3 0xA9 moves the column once: the first byte sets the count to 1 and the second brings it
    // back to 0.
    continuations_ = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  } else {
    --continuations_;
  }
  return c;
}

bool LoadsReader::readRecord(std::vector<Cell>& cells, int& line,
                             std::optional<LoadsProblem>& problem) {
  cells.clear();
  problem.reset();
  // Taken before reading, because a quoted cell can carry the record over several lines.
  line = line_;
  int c = get();
  if (c == std::char_traits<char>::eof()) return false;
  // A UTF-8 byte-order mark before the header is no part of its first name.
  if (firstByte_ && c == 0xEF) {
    firstByte_ = false;
    if (in_.peek() == 0xBB) {
      get();
      if (in_.peek() == 0xBF) {
        get();
        // The mark was counted as a character, so the column starts again at 1 for the first real
        // one.
        column_ = 1;
        c = get();
      }
    }
  }
  firstByte_ = false;
  // column_ is already past the byte just read, hence the minus one. In endCell only the comma has
  // been read, so column_ is the next cell's start.
  Cell cell{{}, column_ - 1};
  const auto endCell = [&] {
    cells.push_back(std::move(cell));
    cell = Cell{{}, column_};
  };
  for (;;) {
    if (c == std::char_traits<char>::eof() || c == '\n') {
      // Drops the CR of a CRLF line end.
      if (!cell.text.empty() && cell.text.back() == '\r') cell.text.pop_back();
      endCell();
      return true;
    }
    if (c == ',') {
      endCell();
    } else if (c == '"' && cell.text.empty()) {
      // A quoted cell: commas, line ends and doubled quotes are its text.
      const int quoteLine = line_, quoteColumn = column_ - 1;
      for (;;) {
        c = get();
        if (c == std::char_traits<char>::eof()) {
          problem = LoadsProblem{quoteLine, quoteColumn, "a quoted cell is not closed"};
          endCell();
          return true;
        }
        if (c == '"') {
          // Two quotes together stand for one in the text, so "a""b" gives a"b; a single one
          // closes the cell.
          if (in_.peek() != '"') break;
          get();
        }
        cell.text += static_cast<char>(c);
      }
      c = get();
      // The CR of a CRLF is passed over here, or it would count as text after the closing quote.
      if (c == '\r' && in_.peek() == '\n') c = get();
      if (c != ',' && c != '\n' && c != std::char_traits<char>::eof()) {
        if (!problem) {
          // For "a"b the problem is at column 4, where the b stands. The rest of the line is then
          // skipped, so the next record starts on a fresh line.
          problem = LoadsProblem{line_, column_ - 1, "text after a quoted cell's closing quote"};
        }
        while (c != '\n' && c != std::char_traits<char>::eof()) c = get();
      }
      // c already holds the comma, line end or end of file, so the loop handles it without reading
      // again.
      continue;
    } else {
      cell.text += static_cast<char>(c);
    }
    c = get();
  }
}

std::optional<LoadsProblem> LoadsReader::readHeader() {
  int line = 0;
  std::optional<LoadsProblem> problem;
  do {
    if (!readRecord(cells_, line, problem)) return LoadsProblem{line_, 0, "no header line"};
  } while (!problem && cells_.size() == 1 && isBlank(cells_[0].text));
  if (problem) return problem;
  for (const Cell& cell : cells_) {
    const std::string name = trimmedName(cell.text);
    const std::size_t key = findLoadKey(name);
    // Names are compared without the blanks around them but with their capitals, so "Weight" is
    // unknown.
    if (key == loadKeyCount) {
      return LoadsProblem{line, cell.column,
                          "unknown column \"" + name +
                              "\" (the columns are name, bc, weight, velocity, temperature, "
                              "pressure, altitude, range, zero)"};
    }
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) {
      return LoadsProblem{line, cell.column, "column \"" + name + "\" given twice"};
    }
    // keys_ follows the file's column order, which may differ from LoadKey's.
    keys_.push_back(key);
  }
  return std::nullopt;
}

bool LoadsReader::hasColumn(std::size_t key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

LoadsReader::Next LoadsReader::next(LoadRow& row, LoadsProblem& problem) {
  for (;;) {
    std::optional<LoadsProblem> recordProblem;
    int line = 0;
    if (!readRecord(cells_, line, recordProblem)) return Next::end;
    if (recordProblem) {
      problem = *recordProblem;
      // The record has been consumed, so the caller can go on with the next one.
      return Next::bad;
    }
    if (cells_.size() == 1 && isBlank(cells_[0].text)) continue;
    if (cells_.size() != keys_.size()) {
      problem = LoadsProblem{line, 0,
                             std::to_string(cells_.size()) + " cells where the header has " +
                                 std::to_string(keys_.size())};
      return Next::bad;
    }
    row = LoadRow{};
    row.line = line;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      row.columns[keys_[i]] = cells_[i].column;
      // A blank cell leaves its answer absent, so computeLoad takes the default or refuses the
      // load as missing. Other texts keep their outer blanks.
      if (!isBlank(cells_[i].text)) row.values[keys_[i]] = std::move(cells_[i].text);
    }
    return Next::row;
  }
}

}  // namespace zanto
