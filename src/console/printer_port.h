// Whether the printer can print, asked before a table is sent to it.
#pragma once

namespace zanto {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // n is the printer's number as the program asks it (always 1, the first
  // parallel printer); each port is that one printer and ignores it.
  virtual bool isReady(int n) = 0;
};

}  // namespace zanto
