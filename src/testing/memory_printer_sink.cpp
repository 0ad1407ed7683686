/*
 * Keeps the accepted bytes in memory and counts sessions, ends and offers, with refusals set by
 * the test.
 */
#include "testing/memory_printer_sink.h"

namespace zanto {

bool MemoryPrinterSink::begin() {
  if (failBegin) return false;
  ++sessions;
  open = true;
  return true;
}

bool MemoryPrinterSink::put(std::uint8_t byte) {
  ++offered;
  if (failAfter >= 0 && bytes.size() >= static_cast<std::size_t>(failAfter)) return false;
  bytes += static_cast<char>(byte);
  return true;
}

bool FlakyPrinterSink::put(std::uint8_t byte) {
  // The limit applies to session 1 only: bytes is not cleared between sessions, so its size alone
  // would keep refusing.
  if (sessions == 1 && bytes.size() >= failFrom_) {
    ++offered;
    return false;
  }
  return MemoryPrinterSink::put(byte);
}

bool MemoryPrinterSink::end() {
  open = false;
  ++ends;
  return true;
}

}  // namespace zanto
