// The printer as a destination of the system's print spooler. A table is
// gathered while it is written and goes out as one job at its end.
#pragma once

#include <string>
#include <string_view>

#include "cups_library.h"
#include "printer.h"

namespace zanto {

struct CupsOptions {
  std::string queue;          // empty: the default destination
  int probeTimeoutMs = 1000;  // to connect, and for each answer of the probe
  int submitTimeoutMs = 5000;
  std::string library = std::string(kCupsLibraryName);  // loaded at the first probe or job
};

// isReady: the library loads, the destination exists, is not stopped and
// accepts jobs, answered in time. A raw queue's job holds exactly what a
// device file would have received: the probe's two blanks and the table's
// bytes. Any other queue renders what it is given for its printer, so it
// gets the same text as text/plain in UTF-8 (see printedText).
Printer makeCupsPrinter(CupsOptions options);

// The document a queue with a driver receives for the bytes of one job: the
// glyph of every code-page byte in UTF-8, line ends kept. A form feed that
// only ends the document is dropped with the line ends after it: the job's
// end already ends the sheet, and a filter would feed a blank one.
std::string printedText(std::string_view bytes);

}  // namespace zanto
