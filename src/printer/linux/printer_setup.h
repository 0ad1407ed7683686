// The printer the Print command uses, chosen by the build setting
// ZANTO_PRINTER.
#pragma once

#include <memory>
#include <string_view>

#include "printer/linux/printer_device.h"
#include "printer/printer.h"

namespace zanto {

// setting: "auto", "cups", "cups:QUEUE", a device path (/dev/lp0,
// /dev/usb/lp0) or the path of a regular file standing in for the printer.
// Anything unusable gives a printer that is never ready. waitBreak ends a
// device's or the spooler's waits early (the terminal session's, so that a
// signal is acted on).
Printer makeConfiguredPrinter(std::string_view setting, const WaitBreak& waitBreak = {});

// Never ready; every table is refused.
Printer makeNoPrinter();

Printer makeDevicePrinter(PrinterDeviceOptions options);

// The device when its file exists at the moment of the probe, otherwise the
// fallback; the table goes where the last probe looked.
Printer makeAutoPrinter(PrinterDeviceOptions device, Printer fallback);

}  // namespace zanto
