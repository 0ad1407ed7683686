// The printer's byte stream, as the output channels see it.
#pragma once

#include <cstdint>

namespace zanto {

// One table is one session: begin, bytes, end.
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual bool begin() = 0;                 // false: the printer cannot be reached
  virtual bool put(std::uint8_t byte) = 0;  // false: the byte was refused or timed out
  virtual bool end() = 0;                   // false: the table did not get through
};

}  // namespace zanto
