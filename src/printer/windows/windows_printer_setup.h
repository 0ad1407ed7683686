// The printer the Print command uses on Windows, chosen by the build setting
// ZANTO_PRINTER.
#pragma once

#include <string_view>

#include "console/wait_break.h"
#include "printer/printer.h"

namespace zanto {

// setting: "auto" (LPT1 when that device opens at the probe: a port, or a
// printer mapped to it with net use; otherwise the default printer),
// "windows" (the default printer), "windows:NAME" (the printer of that name),
// or a device or file name as makeWindowsPrinter takes it.
Printer makeWindowsConfiguredPrinter(std::string_view setting, const WaitBreak& waitBreak = {});

}  // namespace zanto
