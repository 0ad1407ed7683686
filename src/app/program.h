// The program from its title screen to Quit.
#pragma once

#include "console/console.h"
#include "console/output_channel.h"
#include "console/printer_port.h"

namespace zanto {

// Runs the calculator on the given console and printer; returns the exit status.
int runProgram(Console& console, PrinterSink& printer, PrinterPort& port);

}  // namespace zanto
