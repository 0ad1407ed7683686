// The calculator on the Windows console, printing to the printer chosen at build time.
#include "console.h"
#include "printer_windows.h"
#include "program.h"
#include "terminal.h"

int main() {
  return zanto::runOnTerminal([](zanto::TerminalSession& terminal) {
    zanto::Console console(terminal, terminal);
    zanto::Printer printer = zanto::makeWindowsPrinter(ZANTO_PRINTER, terminal.waitBreak());
    return zanto::runProgram(console, *printer.sink, *printer.port);
  });
}
