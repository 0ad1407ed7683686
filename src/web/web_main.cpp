// The calculator in a browser page. The program runs as it does on a terminal;
// when it ends the page keeps the last screen and starts it again on request.
#include <emscripten.h>

#include <exception>

#include "console.h"
#include "program.h"
#include "web_keys.h"
#include "web_printer.h"
#include "web_terminal.h"

namespace {

zanto::WebTerminal gTerminal;
zanto::WebPrinter gPrinter;

// The status the page shows for an exception the program did not expect
// (the terminal build's internal error).
constexpr int kInternalErrorStatus = 70;

}  // namespace

extern "C" {

// The page's key handler: 1 when the program takes the event (the page then
// keeps it from the browser), 0 when it is the browser's.
EMSCRIPTEN_KEEPALIVE int zanto_key(const char* key, int shift, int ctrl, int alt, int meta) {
  const auto keys = zanto::keysForBrowserEvent(key, {shift != 0, alt != 0, ctrl != 0}, meta != 0);
  gTerminal.push(keys);
  return keys.empty() ? 0 : 1;
}

}  // extern "C"

int main() {
  gTerminal.start();
  for (;;) {
    int status = 0;
    try {
      zanto::Console console(gTerminal, gTerminal);
      status = zanto::runProgram(console, gPrinter, gPrinter);
    } catch (const zanto::ProgramExit& exit) {
      status = exit.status;
    } catch (const std::exception&) {
      status = kInternalErrorStatus;
    }
    gTerminal.waitForRestart(status);
  }
}
