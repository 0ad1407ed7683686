// The Linux side of the Windows console's comparison: each load of the file
// typed on the scripted terminal, its table's screen printed as cells in the
// form console_driver prints the Windows console's. With "print OUT" the
// first load's table is printed too, its bytes written to OUT.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/console.h"
#include "console/cp437.h"
#include "terminal/screen_cells.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_backend.h"
#include "testing/scripted_printer_port.h"

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "print")) {
    std::fprintf(stderr, "usage: screen_cells_run LOADS [print OUT]\n");
    return 2;
  }
  const bool printing = argc == 4;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  for (const zanto::Load& load : zanto::readLoads(text)) {
    zanto::ScriptedBackend script;
    // Each answer typed once its prompt is up, as the driver types it.
    const auto answer = [&script](const std::string& keys) { script.wait(50ms).keys(keys); };
    answer(load.name + "\r");
    answer(load.coefficient + "\r");
    answer(load.weight + "\r");
    if (load.temperature.empty()) {
      answer("y");
    } else {
      answer("n");
      answer(load.temperature + "\r");
      answer(load.pressure + "\r");
      answer(load.altitude + "\r");
    }
    answer(load.range + "\r");
    answer(load.velocity + "\r");
    if (printing) answer("p");
    zanto::MemoryPrinterSink sink;
    zanto::ScriptedPrinterPort port;
    zanto::Console console(script, script);
    try {
      zanto::runProgram(console, sink, port);
    } catch (const zanto::ScriptExhausted&) {
      // The usual end: the program waits at the Next menu for a key the script lacks.
    }
    std::vector<std::uint16_t> chars, attrs;
    for (int row = 1; row <= zanto::kScreenRows; ++row) {
      for (int col = 1; col <= zanto::kScreenColumns; ++col) {
        const zanto::Cell cell = console.screen().cell(row, col);
        chars.push_back(static_cast<std::uint16_t>(zanto::cp437ToUnicode(cell.ch)));
        attrs.push_back(
            static_cast<std::uint16_t>((cell.attr.fg & 15) | ((cell.attr.bg & 7) << 4)));
      }
    }
    std::fputs(zanto::cellsText(chars, attrs, zanto::kScreenColumns).c_str(), stdout);
    if (printing) {
      std::ofstream(argv[3], std::ios::binary) << sink.bytes;
      break;
    }
  }
}
