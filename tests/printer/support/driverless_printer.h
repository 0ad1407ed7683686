// A driverless printer of the tests' own: CUPS's IPP Everywhere printer
// (ippeveprinter, of cups-ipp-utils) on a loopback port, not advertised,
// keeping every document it receives. A queue made with "-m everywhere"
// asks it what it takes, as it would ask a printer on the network.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "testing/scratch_files.h"

namespace zanto {

// Without a PPD it is a raster printer (PWG raster only) with its own sheet,
// Letter with quarter-inch margins; with one it has the PPD's sheet, margins
// and formats, PDF among them.
class DriverlessPrinter {
 public:
  explicit DriverlessPrinter(const std::string& ppd = "");
  ~DriverlessPrinter();
  DriverlessPrinter(const DriverlessPrinter&) = delete;
  DriverlessPrinter& operator=(const DriverlessPrinter&) = delete;

  static bool installed();
  bool waitUntilAnswering() const;
  std::string uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }
  // The next document it kept, once it is whole.
  std::optional<std::string> nextDocument(std::chrono::seconds wait);
  std::string log() const { return fileContents(scratch_.file("printer.log")); }

 private:
  ScratchDir scratch_;
  int port_;
  pid_t busPid_ = -1;
  pid_t pid_ = -1;
  std::vector<std::string> taken_;
};

// The next file under the directory not among those taken, once it has
// stopped growing; it is added to those taken.
std::optional<std::string> nextWholeFile(const std::string& dir, std::vector<std::string>& taken,
                                         std::chrono::seconds wait);

}  // namespace zanto
