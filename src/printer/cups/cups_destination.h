// The queue a table goes to, as the spooler describes it at the probe: where
// it is, whether it can print now, what kind of document it takes and the
// options the job will carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/cups/cups_connection.h"
#include "printer/cups/cups_text.h"

namespace zanto {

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

struct Destination {
  std::string name;
  bool ready = false;
  QueueKind kind = QueueKind::page;
  JobOptions options;  // everything the job carries
};

// QUEUE, QUEUE/INSTANCE, or empty for the default destination. Nothing when
// the server does not know it, does not answer in time, or the session ended
// meanwhile. A class is described by its members: ready while one of them
// can print, and of the kind they are.
std::optional<Destination> findDestination(const CupsLibrary& lib, http_t* http,
                                           Conversation& conversation, const std::string& queue);

// How the printer of a job being followed stands now; nothing when the
// server does not answer.
std::optional<PrinterCondition> printerNow(const CupsLibrary& lib, http_t* http,
                                           const std::string& name);

}  // namespace zanto
