// A printer that is a device when the device is there at the moment of the
// probe, and another printer otherwise.
#pragma once

#include <functional>

#include "printer/printer.h"

namespace zanto {

// The table goes where the last probe looked.
Printer makeAutoPrinter(std::function<bool()> deviceIsThere, Printer device, Printer fallback);

}  // namespace zanto
