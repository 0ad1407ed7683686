// Any bytes as zanto-table's loads file: the reader never crashes and always
// ends, its lines and columns are where the input has them, and every row it
// gives is either computed into an eleven-row table or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include "support/check.h"
#include "table/csv_table.h"
#include "table/load_answers.h"
#include "table/loads_file.h"

namespace {

using namespace zanto;
using namespace zanto::fuzz;

int linesOf(const std::string& bytes) {
  int lines = 1;
  for (char c : bytes) lines += c == '\n' ? 1 : 0;
  return lines;
}

void checkFile(const std::string& bytes) {
  std::istringstream in(bytes);
  LoadsReader reader(in);
  const int lastLine = linesOf(bytes);
  if (const auto problem = reader.readHeader()) {
    require(problem->line >= 1 && problem->line <= lastLine, "a header problem names a line");
    require(!problem->text.empty(), "a header problem says what is wrong");
    return;
  }
  int previous = 0;
  // Every call reads at least one byte or ends, so the input bounds the calls.
  for (std::size_t calls = 0;; ++calls) {
    require(calls <= bytes.size() + 1, "the reader ends");
    LoadRow row;
    LoadsProblem problem;
    const LoadsReader::Next next = reader.next(row, problem);
    if (next == LoadsReader::Next::end) break;
    if (next == LoadsReader::Next::bad) {
      require(problem.line > previous && problem.line <= lastLine, "a bad row names its line",
              std::to_string(problem.line));
      require(!problem.text.empty(), "a bad row says what is wrong");
      previous = problem.line;
      continue;
    }
    require(row.line > previous && row.line <= lastLine, "rows come in the order of their lines",
            std::to_string(row.line));
    previous = row.line;
    for (std::size_t key = 0; key < loadKeyCount; ++key)
      require(!row.values[key] || row.columns[key] >= 1, "a cell read has a column");
    const auto load = computeLoad(row.values);
    if (const auto* table = std::get_if<ComputedTable>(&load)) {
      std::string csv;
      appendCsvRows(csv, *table);
      std::size_t rows = 0;
      for (std::size_t at = csv.find("\r\n"); at != std::string::npos;
           at = csv.find("\r\n", at + 2))
        ++rows;
      require(rows >= 11, "an accepted load writes its eleven rows", std::to_string(rows));
    } else {
      const Refusal& refusal = std::get<Refusal>(load);
      require(!refusalText(refusal, "").empty(), "a refused load says why");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkFile(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
