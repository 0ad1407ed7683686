// A whole program run over a key script, with a memory printer and a printer
// port whose answer the test sets.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console.h"
#include "cp437.h"
#include "output_channel.h"
#include "printer_port.h"
#include "program.h"
#include "scripted_backend.h"

namespace zanto::test {

using namespace std::chrono_literals;

class FakePrinterPort : public PrinterPort {
 public:
  bool isReady(int n) override {
    ++asked;
    lastPrinter = n;
    return ready;
  }
  bool ready = true;
  int asked = 0;
  int lastPrinter = 0;
};

inline constexpr Attribute kNormal{7, 0, false}, kBright{15, 0, false}, kReverse{0, 7, false};

class ProgramTest : public ::testing::Test {
 protected:
  // The exit status, or -1 when the script ran out while the program waited.
  int run() {
    try {
      return runProgram(console, printer, port);
    } catch (const ScriptExhausted&) {
      return -1;
    }
  }
  // The worked example's load: standard atmosphere, 500 yards, 2800 ft/s.
  ScriptedBackend& typeWorkedExample() {
    return script.enter().keys(".5\r150\rY\r2800\r");
  }
  Screen& screen() { return console.screen(); }
  std::string row(int r) {
    std::string text = screen().rowText(r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  Attribute attr(int r, int c) { return screen().cell(r, c).attr; }
  // True when every cell of the row's columns first to last has the attribute.
  bool spanHas(int r, int first, int last, Attribute a) {
    for (int c = first; c <= last; ++c) {
      if (!(attr(r, c) == a)) return false;
    }
    return true;
  }

  ScriptedBackend script;
  Console console{script, script};
  MemoryPrinterSink printer;
  FakePrinterPort port;
};

}  // namespace zanto::test
