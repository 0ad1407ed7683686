/*
 * Reads the printer setting and builds the matching printer: a device or file, a spooler printer,
 * or a pair of both with a test to choose between them. windowsPrinterChoice only sorts the text
 * and touches no device; makeWindowsConfiguredPrinter acts on its answer.
 */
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

// Closes the device at once: it is opened without sharing, and the LPT1 printer needs to open it
// itself afterwards. The name here has to stay the same as kAutoDevice.
bool lpt1Opens() {
  const HANDLE device = CreateFileW(L"\\\\.\\LPT1", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  CloseHandle(device);
  return true;
}

Printer spoolerPrinter(std::string_view name, const WaitBreak& waitBreak) {
  WindowsSpoolerOptions options;
  // The conversion fails on a length of 0, so an empty name is left alone; the spooler printer
  // then looks up the default one at each probe.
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

WindowsPrinterChoice windowsPrinterChoice(std::string_view setting) {
  // The words are matched in exact case, so "Windows" is taken as a file name. "windows:Office"
  // gives the name "Office"; "windows:" gives an empty name, which ends up as the default printer.
  if (setting == "auto") return {WindowsPrinterKind::lpt1ThenDefault, {}};
  if (setting == kSpooler) return {WindowsPrinterKind::defaultPrinter, {}};
  if (setting.starts_with("windows:"))
    return {WindowsPrinterKind::namedPrinter, std::string(setting.substr(kSpooler.size() + 1))};
  if (setting.empty()) return {WindowsPrinterKind::none, {}};
  return {WindowsPrinterKind::deviceOrFile, std::string(setting)};
}

Printer makeWindowsConfiguredPrinter(std::string_view setting, const WaitBreak& waitBreak) {
  const WindowsPrinterChoice choice = windowsPrinterChoice(setting);
  switch (choice.kind) {
    case WindowsPrinterKind::lpt1ThenDefault:
      return makeAutoPrinter(lpt1Opens, makeWindowsPrinter(kAutoDevice, waitBreak),
                             spoolerPrinter("", waitBreak));
    case WindowsPrinterKind::defaultPrinter: return spoolerPrinter("", waitBreak);
    case WindowsPrinterKind::namedPrinter: return spoolerPrinter(choice.name, waitBreak);
    case WindowsPrinterKind::deviceOrFile:
    case WindowsPrinterKind::none: break;
  }
  // No name opens nothing: Print cannot print.
  return makeWindowsPrinter(setting, waitBreak);
}

}  // namespace zanto
