// The printer in a browser: the table's bytes become the page's print view,
// and the browser's print dialog prints it.
#pragma once

#include <string>

#include "console/printer_port.h"
#include "console/printer_sink.h"

namespace zanto {

class WebPrinter : public PrinterSink, public PrinterPort {
 public:
  // The print dialog is always there to take the table (and to be cancelled),
  // so the printer is always ready.
  bool isReady(int n) override { return n == 1; }
  bool begin() override;
  bool put(std::uint8_t byte) override;
  bool end() override;

  // The bytes as text for the print view: each line ended by '\n', each form
  // feed kept as '\f', every other byte its code page 437 glyph, in UTF-8.
  static std::string viewText(const std::string& bytes);

 private:
  std::string bytes_;
};

}  // namespace zanto
