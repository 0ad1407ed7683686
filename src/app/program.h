// The program from its title screen to Quit.
#pragma once

#include "app/screens.h"
#include "console/console.h"
#include "console/output_channel.h"
#include "console/printer_port.h"
#include "state/calculator_state.h"

namespace zanto {

// Told what the screen's latest table was made from, for a front end that also
// offers it in other forms (the browser page's plot and saved files).
class TableWatcher {
 public:
  // After each table written on the screen and each zero range the Zero command
  // takes: the record as it then stands (its zero range the one shown), and the
  // bullet weight as entered, which the record keeps only in pounds.
  virtual void tableShown(const CalculatorState& state, float enteredGrains) = 0;

 protected:
  ~TableWatcher() = default;
};

// Runs the calculator on the given console and printer; returns the exit status.
// The exit screen's contact lines say where the keys and menus are described;
// a watcher, when given, is told of each table the screen shows.
int runProgram(Console& console, PrinterSink& printer, PrinterPort& port,
               const ContactLines& contact = contactLines(), TableWatcher* watcher = nullptr);

}  // namespace zanto
