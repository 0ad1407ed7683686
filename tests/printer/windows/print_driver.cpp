// Prints one table through the Windows printer code and says how it went, for
// the tests that run it under Wine against a spooler of their own:
//   print_driver PRINTER BYTES-FILE [ANSWER]
// PRINTER is a printer setting as the build takes it (auto, windows,
// windows:NAME, a device or file). ANSWER, for windows or windows:NAME, feeds
// the spooler's answer a real printer cannot be made to give: paper-out (the
// printer's status), job-error, job-printing (a job's status), or
// job-printing-break (the session ending while such a job is followed); the message's
// least time is then left out. It writes "ready R printed P probe-ms A
// print-ms B".
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <windows.h>

#include "printer/windows/windows_print_rules.h"
#include "printer/windows/windows_printer_setup.h"
#include "printer/windows/windows_spooler.h"

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: print_driver PRINTER BYTES-FILE [ANSWER]\n", stderr);
    return 2;
  }
  const std::string printer = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string answer = argc > 3 ? argv[3] : "";

  zanto::WindowsSpoolerOptions options;
  if (printer.starts_with("windows:")) options.printer.assign(printer.begin() + 8, printer.end());
  options.showMs = 0;
  if (answer.empty()) {
  } else if (answer == "paper-out") {
    options.answers.printerState = [](const std::wstring&) {
      return std::optional(
          zanto::WindowsSpoolerAnswers::PrinterState{zanto::winspool::kPaperOut, 0});
    };
  } else if (answer == "job-printing-break") {
    // The session ends (Ctrl-Break, the window closed) half a second in.
    options.answers.jobStatus = [](const std::wstring&, std::uint32_t) {
      return std::optional(zanto::winspool::kJobPrinting);
    };
    const auto breakAt = Clock::now() + std::chrono::milliseconds(500);
    options.waitBreak.giveUp = [breakAt] { return Clock::now() >= breakAt; };
  } else if (answer == "job-error" || answer == "job-printing") {
    const std::uint32_t status =
        answer == "job-error" ? zanto::winspool::kJobError : zanto::winspool::kJobPrinting;
    options.answers.jobStatus = [status](const std::wstring&, std::uint32_t) {
      return std::optional(status);
    };
  }
  zanto::Printer windows = answer.empty() ? zanto::makeWindowsConfiguredPrinter(printer)
                                          : zanto::makeWindowsSpoolerPrinter(options);
  const auto start = Clock::now();
  const bool ready = windows.port->isReady(1);
  const long long probeMs = msSince(start);
  bool printed = false;
  const auto printStart = Clock::now();
  if (ready && windows.sink->begin()) {
    printed = true;
    for (const char c : bytes) printed = printed && windows.sink->put(static_cast<std::uint8_t>(c));
    printed = windows.sink->end() && printed;
  }
  std::printf("ready %d printed %d probe-ms %lld print-ms %lld\n", ready, printed, probeMs,
              msSince(printStart));
  std::fflush(stdout);
  if (zanto::windowsSpoolerCallsRunning()) TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}
