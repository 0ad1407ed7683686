// The program from its title screen to Quit.
#pragma once

#include "console.h"
#include "printer_port.h"
#include "output_channel.h"

namespace zanto {

// Runs the calculator on the given console and printer; returns the exit status.
int runProgram(Console& console, PrinterSink& printer, PrinterPort& port);

}  // namespace zanto
