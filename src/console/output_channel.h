// Output channels: the stream through which a table reaches the screen
// ("SCRN:") or the printer ("LPT1:"), with its own column, tab stops and line ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/printer_sink.h"

namespace zanto {

class Console;

class OutputChannel {
 public:
  OutputChannel(Console* console, PrinterSink* printer);  // exactly one is non-null

  void writeText(std::string_view text, bool fit = true);
  void writeLine(std::string_view text);
  void lineEnd();
  void tabTo(int column);

  bool onPrinter() const { return printer_ != nullptr; }
  int position() const;                    // characters since the last line end, 0 to 80
  bool failed() const { return failed_; }  // the printer refused a byte: nothing more is sent
  void close();

 private:
  void sendByte(std::uint8_t byte);
  void sendRaw(std::uint8_t byte);

  Console* console_;
  PrinterSink* printer_;
  int position_ = 0;  // printer only
  bool failed_ = false;
  bool begun_ = false;
};

// The open channels of the program.
class Channels {
 public:
  Channels(Console& console, PrinterSink& printer);  // becomes the console's channel closer
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;
  OutputChannel& openChannel(std::string_view device);  // "SCRN:" or "LPT1:"
  void closeAllChannels();
  // True when a printer channel closed since the last call failed somewhere.
  bool takePrinterFailure();

 private:
  Console& console_;
  PrinterSink& printer_;
  std::vector<std::unique_ptr<OutputChannel>> open_;
  bool printerFailed_ = false;
};

}  // namespace zanto
