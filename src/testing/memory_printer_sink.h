// A printer that keeps every byte, and can be told to refuse.
#pragma once

#include <cstdint>
#include <string>

#include "printer_sink.h"

namespace zanto {

class MemoryPrinterSink : public PrinterSink {
 public:
  bool begin() override;
  bool put(std::uint8_t byte) override;
  bool end() override;

  std::string bytes;  // everything ever sent, across sessions
  int sessions = 0;
  bool open = false;
  int failAfter = -1;  // refuse every byte once this many were taken (-1: never)
  bool failBegin = false;
};

}  // namespace zanto
