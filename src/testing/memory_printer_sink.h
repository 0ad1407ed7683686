// Printers that keep every byte, and can be told to refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/printer_sink.h"

namespace zanto {

class MemoryPrinterSink : public PrinterSink {
 public:
  bool begin() override;
  bool put(std::uint8_t byte) override;
  bool end() override;

  std::string bytes;  // everything ever sent, across sessions
  int sessions = 0;
  int ends = 0;
  int offered = 0;  // bytes put, taken or refused
  bool open = false;
  int failAfter = -1;  // refuse every byte once this many were taken (-1: never)
  bool failBegin = false;
};

// Fails every byte from the given count on, in the first printer session only:
// a printer that breaks off one table and then comes back.
class FlakyPrinterSink : public MemoryPrinterSink {
 public:
  explicit FlakyPrinterSink(std::size_t failFrom) : failFrom_(failFrom) {}
  bool put(std::uint8_t byte) override;

 private:
  std::size_t failFrom_;
};

}  // namespace zanto
