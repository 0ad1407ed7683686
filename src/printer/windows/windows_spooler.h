// The printer as a printer of the Windows print spooler: the default one or
// one named. A table is gathered while it is written and goes out as one
// document at its end, exactly as the bytes a device would get to a printer
// whose driver takes text, drawn with GDI on a page of its own to any other.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/wait_break.h"
#include "printer/printer.h"

namespace zanto {

// The spooler's answers that a test cannot make a real printer give (paper
// out, a job in error): each, when set, stands in for the spooler's own.
struct WindowsSpoolerAnswers {
  struct PrinterState {
    std::uint32_t status = 0;
    std::uint32_t attributes = 0;
  };
  std::function<std::optional<PrinterState>(const std::wstring& printer)> printerState;
  // A job's status, or nothing once the spooler no longer has it.
  std::function<std::optional<std::uint32_t>(const std::wstring& printer, std::uint32_t job)>
      jobStatus;
};

struct WindowsSpoolerOptions {
  std::wstring printer;       // empty: the user's default printer
  int probeTimeoutMs = 2000;  // the whole probe, however the spooler answers
  int submitTimeoutMs = 10000;
  // As for the spooler on Linux: the job is followed for at most followMs,
  // and "* Printing *" stands for at least showMs.
  int showMs = 1000;
  int followMs = 3000;
  WaitBreak waitBreak;  // its giveUp ends those waits early: the table fails, its job deleted
  WindowsSpoolerAnswers answers;
};

// isReady: the printer exists (the default one: there is one), answers within
// the probe's time, and its status and attributes let it print
// (windowsPrinterLetsPrint). A table fails when the spooler refuses the
// document, or the job fails while it is followed; a failed job is deleted.
Printer makeWindowsSpoolerPrinter(WindowsSpoolerOptions options);

// Whether a spooler call that the program stopped waiting for is still
// running. One still loading the spooler's library holds the process's
// ordinary end until it returns: the program then ends with TerminateProcess,
// once its own output is written.
bool windowsSpoolerCallsRunning();

}  // namespace zanto
