// The whole program, headless, over any key stream with virtual time: no
// crash, no hang, the cursor always on the screen, and the only ways out are
// Quit and *Break*, both with status 0 (or the keys running out).
#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/console.h"
#include "console/output_channel.h"
#include "console/printer_port.h"
#include "support/check.h"
#include "support/fuzz_script.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_printer_port.h"

namespace {

using namespace zanto;
using namespace zanto::fuzz;

// What reached the printer: lines of at most 80 characters, each carriage
// return followed by a line feed and no line feed without one.
void checkPrinted(const std::string& bytes) {
  std::size_t column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r') {
      require(i + 1 == bytes.size() || bytes[i + 1] == '\n',
              "a carriage return is followed by a line feed");
      column = 0;
    } else if (c == '\n') {
      require(i > 0 && bytes[i - 1] == '\r', "a line feed follows a carriage return");
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      require(++column <= 80, "printed lines hold at most 80 characters");
    }
  }
}

void checkPrinter(const MemoryPrinterSink& printer, const ScriptedPrinterPort& port) {
  require(port.askedForOthers == 0, "the probe asks for the first printer");
  checkPrinted(printer.bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 8192) return 0;
  // Ready or not by the bits of the first byte, in turn.
  std::vector<bool> bits;
  for (int bit = 0; bit < 8; ++bit) bits.push_back(((data[0] >> bit) & 1) != 0);
  ScriptedPrinterPort port(bits, true);
  MemoryPrinterSink printer;
  if (data[1] & 0x80) printer.failAfter = (data[1] & 0x7F) * 16;
  ScriptedBackend script;
  typeFuzzKeys(script, data + 2, size - 2);
  watchFuzzedRun(script);
  Console console(script, script);
  int status = 0;
  try {
    status = runProgram(console, printer, port);
  } catch (const ScriptExhausted&) {
    checkPrinter(printer, port);
    return 0;
  } catch (const ScriptStalled& stall) {
    failStalled(stall);
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const IllegalFunctionCall& e) {
    fail("the program misused the console", e.what());
  }
  require(status == 0, "the program ends with status 0", std::to_string(status));
  checkPrinter(printer, port);
  return 0;
}
