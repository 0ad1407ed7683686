// One printer: the probe that tells whether it can print, and the byte
// stream a table goes down.
#pragma once

#include <memory>

#include "console/printer_port.h"
#include "console/printer_sink.h"

namespace zanto {

// The two faces of one printer; they share whatever state they need.
struct Printer {
  std::unique_ptr<PrinterSink> sink;
  std::unique_ptr<PrinterPort> port;
};

}  // namespace zanto
