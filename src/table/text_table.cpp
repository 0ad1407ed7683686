#include "table/text_table.h"

#include <cstdint>
#include <string_view>

#include "console/cp437.h"
#include "console/output_channel.h"
#include "console/printer_sink.h"

namespace zanto {
namespace {

class StringPrinter : public PrinterSink {
 public:
  bool begin() override { return true; }
  bool put(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return true;
  }
  bool end() override { return true; }
  std::string bytes;
};

// What the printer gets around every table: three empty lines before it, and
// (from an empty page) three after it.
constexpr std::string_view kPageLead = "\r\n\r\n\r\n";

}  // namespace

std::string textTable(const ComputedTable& table) {
  StringPrinter printer;
  OutputChannel channel(nullptr, &printer);
  CalculatorState state = table.state;
  TableRows rows = table.table;
  // A printed table shows no bright entry, so its zero range stays unset.
  state.zeroRangeYards = 0;
  state.printedLines = 0;
  writePrintedReport(channel, state, rows);

  std::string_view bytes = printer.bytes;
  if (bytes.starts_with(kPageLead)) bytes.remove_prefix(kPageLead.size());
  if (bytes.ends_with(kPageLead)) bytes.remove_suffix(kPageLead.size());
  std::string lines;
  lines.reserve(bytes.size() + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    lines.push_back(bytes[i]);
  }
  return cp437ToUtf8Text(lines);
}

}  // namespace zanto
