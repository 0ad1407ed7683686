// The printer the Print command uses on Windows, chosen by the build setting
// ZANTO_PRINTER.
#pragma once

#include <string>
#include <string_view>

#include "console/wait_break.h"
#include "printer/printer.h"

namespace zanto {

// setting: "auto" (LPT1 when that device opens at the probe: a port, or a
// printer mapped to it with net use; otherwise the default printer),
// "windows" (the default printer), "windows:NAME" (the printer of that name),
// or a device or file name as makeWindowsPrinter takes it.
Printer makeWindowsConfiguredPrinter(std::string_view setting, const WaitBreak& waitBreak = {});

// Which of those the setting is, and the name it gives: the printer's for
// namedPrinter, the device's or file's for deviceOrFile.
enum class WindowsPrinterKind { lpt1ThenDefault, defaultPrinter, namedPrinter, deviceOrFile, none };
struct WindowsPrinterChoice {
  WindowsPrinterKind kind;
  std::string name;
};
WindowsPrinterChoice windowsPrinterChoice(std::string_view setting);

}  // namespace zanto
