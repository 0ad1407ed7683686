// One whole run without a terminal, through every path of the program: entry
// with refusals, a non-standard atmosphere, conditions that leave no coefficient,
// every Change command, a print that gets through, one the printer breaks off and
// one it cannot take, and Quit.
// Run under valgrind it shows the program clean of leaks and bad accesses.
#include <chrono>
#include <cstdio>

#include "app/program.h"
#include "console/console.h"
#include "console/output_channel.h"
#include "console/printer_port.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_backend.h"
#include "testing/scripted_printer_port.h"

int main() {
  using namespace std::chrono_literals;
  zanto::ScriptedBackend script;
  // clang-format off
  script.keys("Test \"load\"\r").wait(2s).keys("Test load\r")
      .keys("1.5\r").wait(2s).keys(".35\r150\rn\r40\r29.5\r5000\r1000\r3000\r")
      .keys("cz333\r").wait(2s).keys("z300\r")
      .keys("cm\r25\r29028\r").wait(2s).keys("\r\r\r")
      .keys("cr500\r")
      .keys("p").wait(3s).keys("p")
      .keys("cs\r.5\r600\ry\r\r4000\r")
      .keys("pp")
      .keys("q").key(zanto::extendedKey(zanto::scan::f1));
  // clang-format on
  zanto::Console console(script, script);
  zanto::MemoryPrinterSink printer;
  printer.failAfter = 3000;  // the first table gets through, the next one breaks off
  zanto::ScriptedPrinterPort port({true, false}, true);  // ready at every other ask
  int status = 0;
  try {
    status = zanto::runProgram(console, printer, port);
  } catch (const zanto::ScriptExhausted&) {
    std::puts("the run did not reach Quit");
    return 1;
  }
  if (status != 0 || !script.done() || printer.sessions != 2) {
    std::printf("status %d, %zu keys left, %d printer sessions\n", status, script.keysLeft(),
                printer.sessions);
    return 1;
  }
  return 0;
}
