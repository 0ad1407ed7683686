// The printer on Windows: a device name (LPT1, \\.\LPT1, PRN, COM1) or the
// path of a file standing in for the printer.
#pragma once

#include <string_view>

#include "console/wait_break.h"
#include "printer/printer.h"

namespace zanto {

// A device must exist; a stand-in file is made when missing and every table
// is appended to it in code page 437. An empty setting: never ready.
Printer makeWindowsPrinter(std::string_view setting, const WaitBreak& waitBreak = {});

// True for the DOS device names (LPT1-9, COM1-9, PRN, AUX), with or without
// a colon, in any case, and for every \\.\ name.
bool isWindowsDeviceName(std::string_view name);

}  // namespace zanto
