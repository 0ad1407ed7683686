// A console over a key script, with its channels and a memory printer.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/console.h"
#include "console/output_channel.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_backend.h"

namespace zanto::test {

using namespace std::chrono_literals;

inline constexpr Key kLeft = extendedKey(scan::left), kRight = extendedKey(scan::right),
                     kHome = extendedKey(scan::home), kEnd = extendedKey(scan::end),
                     kIns = extendedKey(scan::insert), kDel = extendedKey(scan::del),
                     kUp = extendedKey(scan::up), kCtrlLeft = extendedKey(scan::ctrlLeft),
                     kCtrlRight = extendedKey(scan::ctrlRight),
                     kCtrlEnd = extendedKey(scan::ctrlEnd);

class ConsoleTest : public ::testing::Test {
 protected:
  Screen& screen() { return console.screen(); }
  // Trailing blanks are left out, so an untouched row compares equal to "".
  std::string row(int r) { return screenRow(screen(), r); }
  double elapsedMs() { return std::chrono::duration<double, std::milli>(script.now()).count(); }

  // Members are built in this order and destroyed in reverse. The console is given the script, and
  // the channels are given the console and the printer, so what is handed on has to be declared
  // first.
  ScriptedBackend script;
  // One script serves as both arguments, so a test steers and observes the console through a
  // single object.
  Console console{script, script};
  MemoryPrinterSink printer;
  Channels channels{console, printer};
};

}  // namespace zanto::test
