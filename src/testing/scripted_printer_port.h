// A printer port whose answers the test or fuzzer sets, and which counts the asks.
#pragma once

#include <utility>
#include <vector>

#include "console/printer_port.h"

namespace zanto {

class ScriptedPrinterPort : public PrinterPort {
 public:
  ScriptedPrinterPort() = default;  // always ready
  explicit ScriptedPrinterPort(std::vector<bool> inTurn, bool repeat = false)
      : answers(std::move(inTurn)), cycle(repeat) {}

  bool isReady(int n) override;

  // The answers in turn. After the last one the list starts again when cycle is
  // set; otherwise the last answer stands (none: never ready).
  std::vector<bool> answers{true};
  bool cycle = false;

  int asked = 0;
  int lastPrinter = 0;
  int askedForOthers = 0;  // asks naming a printer other than the first
};

}  // namespace zanto
