#include "printer/windows/windows_printer_setup.h"

#include <windows.h>

#include <string>

#include "printer/printer_auto.h"
#include "printer/windows/printer_windows.h"
#include "printer/windows/windows_spooler.h"

namespace zanto {
namespace {

constexpr std::string_view kAutoDevice = "\\\\.\\LPT1";
constexpr std::string_view kSpooler = "windows";

bool lpt1Opens() {
  const HANDLE device = CreateFileW(L"\\\\.\\LPT1", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  CloseHandle(device);
  return true;
}

Printer spoolerPrinter(std::string_view name, const WaitBreak& waitBreak) {
  WindowsSpoolerOptions options;
  if (!name.empty()) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    options.printer.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                        options.printer.data(), size);
  }
  options.waitBreak = waitBreak;
  return makeWindowsSpoolerPrinter(std::move(options));
}

}  // namespace

Printer makeWindowsConfiguredPrinter(std::string_view setting, const WaitBreak& waitBreak) {
  if (setting == "auto") {
    return makeAutoPrinter(lpt1Opens, makeWindowsPrinter(kAutoDevice, waitBreak),
                           spoolerPrinter("", waitBreak));
  }
  if (setting == kSpooler) return spoolerPrinter("", waitBreak);
  if (setting.starts_with("windows:"))
    return spoolerPrinter(setting.substr(kSpooler.size() + 1), waitBreak);
  return makeWindowsPrinter(setting, waitBreak);
}

}  // namespace zanto
