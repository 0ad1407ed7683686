// The printer as a destination of the system's print spooler. A table is
// gathered while it is written and goes out as one raw job at its end.
#pragma once

#include <string>

#include "printer.h"

namespace zanto {

struct CupsOptions {
  std::string queue;          // empty: the default destination
  int probeTimeoutMs = 1000;  // to connect, and for each answer of the probe
  int submitTimeoutMs = 5000;
};

// isReady: the destination exists, is not stopped and accepts jobs, answered
// in time. The job holds exactly what a device file would have received:
// the probe's two blanks and the table's bytes.
Printer makeCupsPrinter(CupsOptions options);

}  // namespace zanto
