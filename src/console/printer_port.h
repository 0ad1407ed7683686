// Whether the printer can print, asked before a table is sent to it.
#pragma once

namespace zanto {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // n = 1 names the first parallel printer.
  virtual bool isReady(int n) = 0;
};

// True when a BIOS-style printer status byte means selected, with no
// time-out, I/O error or paper-out condition.
constexpr bool statusIsReady(unsigned status) {
  return (status & 0x3Fu) == 0x10u;
}

}  // namespace zanto
