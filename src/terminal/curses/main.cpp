// The calculator on the real terminal, printing to the printer chosen at build time.
#include "app/program.h"
#include "console/console.h"
#include "printer/linux/printer_setup.h"
#include "terminal/terminal.h"

int main() {
  return zanto::runOnTerminal([](zanto::TerminalSession& terminal) {
    zanto::Console console(terminal, terminal);
    zanto::Printer printer = zanto::makeConfiguredPrinter(ZANTO_PRINTER, terminal.waitBreak());
    return zanto::runProgram(console, *printer.sink, *printer.port);
  });
}
