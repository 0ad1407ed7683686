// The printer as a destination of the system's print spooler. A table is
// gathered while it is written and goes out as one job at its end.
#pragma once

#include <string>

#include "console/wait_break.h"
#include "printer/cups/cups_library.h"
#include "printer/printer.h"

namespace zanto {

struct CupsOptions {
  std::string queue;  // empty: the default destination
  // Each conversation with the server has one deadline for all its requests
  // and answers: the probe from its start to its answer; the job from the
  // end of the table to the last answer it waits for.
  int probeTimeoutMs = 1800;
  int submitTimeoutMs = 5000;
  // After the document is handed over the job is followed for at most
  // followMs, and "* Printing *" stands for at least showMs, whatever the
  // outcome: a failing filter shows within the first second, a good print
  // ends as soon as the job is completed.
  int showMs = 1000;
  int followMs = 3000;
  WaitBreak waitBreak;  // ends those waits early: a failed table, its job canceled
  std::string library = std::string(kCupsLibraryName);  // loaded at the first probe or job
};

// isReady: the library loads, the destination exists, is not stopped,
// accepts jobs and reports no condition that stops it printing
// (queueCondition), answered in time. A raw or text-only queue's job holds
// exactly what a device file would have received: the probe's two blanks and
// the table's bytes. A page printer's queue gets the same text as text/plain
// in UTF-8 (see printedText), laid out for the page it prints on
// (textLayoutOptions). Every job carries the destination's own options too,
// which win. The table fails when the job is refused, denied by a server that
// still lists it, stops, is aborted or canceled, or its printer stops while
// it is followed (one the server has forgotten after taking its document has
// printed, as on a server that keeps no job history);
// a failed job is canceled. A job whose printer waits for someone (paper, a
// jam, a door) is left to print when they have seen to it, and so is one the
// user's own options hold.
Printer makeCupsPrinter(CupsOptions options);

}  // namespace zanto
