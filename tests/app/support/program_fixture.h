// A whole program run over a key script, with a memory printer and a printer
// port whose answers the test sets. Every drawn screen is kept, so that a message
// that stands only for the length of a pause can be looked at afterwards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/output_channel.h"
#include "console/printer_port.h"
#include "testing/case_names.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_backend.h"
#include "testing/scripted_printer_port.h"

namespace zanto::test {

using namespace std::chrono_literals;

// The worked example's load: standard atmosphere, 500 yards, 2800 ft/s.
inline constexpr const char* kWorkedExampleKeys = "\r.5\r150\rY\r2800\r";

inline constexpr Attribute kNormal{7, 0, false}, kBright{15, 0, false}, kReverse{0, 7, false};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    script.onPresent = [this](const Screen& drawn, CursorShape) { frames.push_back(drawn); };
  }
  // The exit status, or -1 when the script ran out while the program waited.
  int run() { return run(printer); }
  int run(PrinterSink& sink) {
    try {
      return runProgram(console, sink, port);
    } catch (const ScriptExhausted&) {
      return -1;
    }
  }
  ScriptedBackend& typeWorkedExample() { return script.keys(kWorkedExampleKeys); }
  Screen& screen() { return console.screen(); }
  // The first drawn screen whose row holds the text at the column, or null.
  const Screen* frameShowing(int r, int c, const std::string& text) {
    for (const Screen& frame : frames) {
      if (frame.rowText(r).compare(static_cast<std::size_t>(c - 1), text.size(), text) == 0) {
        return &frame;
      }
    }
    return nullptr;
  }
  std::string row(int r) { return screenRow(screen(), r); }
  Attribute attr(int r, int c) { return screen().cell(r, c).attr; }
  // True when every cell of the row's columns first to last has the attribute.
  bool spanHas(int r, int first, int last, Attribute a) {
    for (int c = first; c <= last; ++c) {
      if (!(attr(r, c) == a)) return false;
    }
    return true;
  }

  ScriptedBackend script;
  std::vector<Screen> frames;
  Console console{script, script};
  MemoryPrinterSink printer;
  ScriptedPrinterPort port;
};

}  // namespace zanto::test
