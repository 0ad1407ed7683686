// The calculator in a browser page. The program runs as it does on a terminal;
// when it ends the page keeps the last screen and starts it again on request.
#include <emscripten.h>

#include <exception>

#include "app/program.h"
#include "console/console.h"
#include "web/web_contact.h"
#include "web/web_keys.h"
#include "web/web_plot.h"
#include "web/web_printer.h"
#include "web/web_terminal.h"

namespace {

zanto::WebTerminal gTerminal;
zanto::WebPrinter gPrinter;
zanto::WebPlot gPlot;

// The status the page shows for an exception the program did not expect
// (the terminal build's internal error).
constexpr int kInternalErrorStatus = 70;

// The page writes a key event's name here (UTF-8, ended by a zero) before
// each zanto_key call: a key name is at most a few dozen bytes.
char gKeyName[64];

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* zanto_key_name() {
  return gKeyName;
}

// The page's key handler: 1 when the program takes the event (the page then
// keeps it from the browser), 0 when it is the browser's. It never waits, so
// the page calls the export directly and has the answer at once, also while
// the program is suspended in a wait.
EMSCRIPTEN_KEEPALIVE int zanto_key(int shift, int ctrl, int alt, int meta) {
  gKeyName[sizeof gKeyName - 1] = '\0';
  const auto keys =
      zanto::keysForBrowserEvent(gKeyName, {shift != 0, alt != 0, ctrl != 0}, meta != 0);
  gTerminal.push(keys);
  return keys.empty() ? 0 : 1;
}

// The page asks for the plot and the files of the latest table once it has
// painted the screen that shows it; like zanto_key, this never waits.
EMSCRIPTEN_KEEPALIVE void zanto_table_files() {
  gPlot.sendFiles();
}

}  // extern "C"

int main() {
  gTerminal.start();
  for (;;) {
    zanto::Console console(gTerminal, gTerminal);
    int status = 0;
    try {
      status = zanto::runProgram(console, gPrinter, gPrinter, zanto::webContactLines(), &gPlot);
    } catch (const zanto::ProgramExit& exit) {
      status = exit.status;
    } catch (const std::exception&) {
      status = kInternalErrorStatus;
    }
    // The page keeps the screen the program ended with, not the last one it
    // waited on: after Quit that is the cleared window.
    gTerminal.present(console.screen(), zanto::CursorShape::hidden);
    gTerminal.waitForRestart(status);
    gPlot.forget();
  }
}
