// The program from its title screen to Quit.
#pragma once

#include "app/screens.h"
#include "console/console.h"
#include "console/output_channel.h"
#include "console/printer_port.h"

namespace zanto {

// Runs the calculator on the given console and printer; returns the exit status.
// The exit screen's contact lines say where the keys and menus are described.
int runProgram(Console& console, PrinterSink& printer, PrinterPort& port,
               const ContactLines& contact = contactLines());

}  // namespace zanto
