// The calculator on the Windows console, printing to the printer chosen at build time.
#include <windows.h>

#include <cstdio>

#include "app/program.h"
#include "console/console.h"
#include "printer/windows/windows_printer_setup.h"
#include "printer/windows/windows_spooler.h"
#include "terminal/terminal.h"

int main() {
  const int status = zanto::runOnTerminal([](zanto::TerminalSession& terminal) {
    zanto::Console console(terminal, terminal);
    zanto::Printer printer =
        zanto::makeWindowsConfiguredPrinter(ZANTO_PRINTER, terminal.waitBreak());
    return zanto::runProgram(console, *printer.sink, *printer.port);
  });
  // The console is given back by now; a spooler call still loading its
  // library would hold an ordinary end until it returns.
  if (zanto::windowsSpoolerCallsRunning()) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  }
  return status;
}
