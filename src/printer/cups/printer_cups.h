// The printer as a destination of the system's print spooler. A table is
// gathered while it is written and goes out as one job at its end.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// which win. The table fails when the job is refused, unknown to the server,
// stops, is aborted or canceled, or its printer stops while it is followed;
// a failed job is canceled. A job whose printer waits for someone (paper, a
// jam, a door) is left to print when they have seen to it, and so is one the
// user's own options hold.
Printer makeCupsPrinter(CupsOptions options);

using JobOptions = std::vector<std::pair<std::string, std::string>>;

// A page as the spooler reports it, in hundredths of a millimetre: its size
// and the margin it cannot print on each side.
struct PageArea {
  int width = 0;
  int length = 0;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// The text filter's settings that put the report's 80 columns and a table's
// lines on that page, every character inside its printable area: margins in
// points (a quarter inch at least, since queues that claim none still have
// printers with an edge they cannot reach), then 10 characters and 6 lines to
// the inch where 80 columns fit, 12 and 7 where they do not, finer still on a
// narrower page. Margins among the options chosen for the queue (page-left
// and the others, in points) are taken as they are, and the pitch is chosen
// for the room they leave.
JobOptions textLayoutOptions(const PageArea& page, const JobOptions& chosen = {});

enum class PrinterCondition {
  ready,
  waitingForUser,  // paper out or needed, a jam, a door or cover open: printing resumes by hand
  stopped,
};

// From a queue's printer-state-reasons (a comma-separated list): an -error
// reason, or one of the conditions a printer stands still for, stop it;
// -warning and -report reasons do not. Paper, jams, doors and covers wait for
// the user; any other stop outweighs them.
PrinterCondition printerCondition(std::string_view reasons);
bool reasonsLetPrint(std::string_view reasons);

// Whether a queue takes a Print now, from its printer-state (3 idle, 4
// processing, 5 stopped), whether it accepts jobs, and its reasons. A
// condition that waits for the user, left on an idle queue by a job that has
// ended, is not taken as standing: nothing reports it gone before the next
// job, which then waits in its turn if it still stands.
PrinterCondition queueCondition(int printerState, bool accepting, std::string_view reasons);

enum class QueueKind {
  raw,       // no driver: jobs reach the device unchanged
  textOnly,  // a driver for a printer of plain text, which takes the line printer's bytes
  page,      // a driver that renders text on pages
  unusable,  // takes neither text nor the line printer's bytes
};

// From the queue's make and model and the document formats it accepts. A
// raw queue accepts every format, so only its make and model tell it. A
// driver that accepts text but neither PDF nor PostScript ends at a printer
// of text.
QueueKind queueKind(std::string_view makeAndModel, const std::vector<std::string>& formats);

// The document a queue with a driver receives for the bytes of one job: the
// glyph of every code-page byte in UTF-8, line ends kept. A form feed that
// only ends the document is dropped with the line ends after it: the job's
// end already ends the sheet, and a filter would feed a blank one.
std::string printedText(std::string_view bytes);

}  // namespace zanto
