// The queue a table goes to, as the spooler describes it at the probe: where
// it is, whether it can print now, what kind of document it takes and the
// options the job will carry.
#pragma once

#include <optional>
#include <string>

#include "printer/cups/cups_connection.h"
#include "printer/cups/printer_cups.h"

namespace zanto {

struct Destination {
  std::string name;
  bool ready = false;
  QueueKind kind = QueueKind::page;
  JobOptions options;  // everything the job carries
};

// QUEUE, QUEUE/INSTANCE, or empty for the default destination. Nothing when
// the server does not know it, does not answer in time, or the session ended
// meanwhile.
std::optional<Destination> findDestination(const CupsLibrary& lib, http_t* http,
                                           Conversation& conversation, const std::string& queue);

// How the printer of a job being followed stands now; nothing when the
// server does not answer.
std::optional<PrinterCondition> printerNow(const CupsLibrary& lib, http_t* http,
                                           const std::string& name);

}  // namespace zanto
