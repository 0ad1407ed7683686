/*
 * Turns the printer setting into a sink and port pair. makeConfiguredPrinter tests the setting
 * from the most specific word to the least, and text that matches no keyword is taken as a path.
 * With "auto", both the device and the spooler printer are built up front, and the choice between
 * them waits for each probe.
 */
#include "printer/linux/printer_setup.h"

#include <string>
#include <utility>

#include <sys/stat.h>

#include "printer/printer_auto.h"
#ifdef ZANTO_HAVE_CUPS
#include "printer/cups/printer_cups.h"
#endif

namespace zanto {
namespace {

constexpr std::string_view kAutoDevice = "/dev/lp0";

class NoPort : public PrinterPort {
 public:
  bool isReady(int) override { return false; }
};

class NoSink : public PrinterSink {
 public:
  bool begin() override { return false; }
  bool put(std::uint8_t) override { return false; }
  bool end() override { return false; }
};

PrinterDeviceOptions deviceOptions(std::string_view path, const WaitBreak& waitBreak) {
  PrinterDeviceOptions options;
  options.path = std::string(path);
  options.waitBreak = waitBreak;
  // A missing stand-in file is created; a missing device never is.
  options.createIfMissing = !path.starts_with("/dev/");
  return options;
}

// Without ZANTO_HAVE_CUPS both parameters go unused and a spooler setting yields the printer that
// is never ready.
Printer spoolerPrinter([[maybe_unused]] std::string_view queue,
                       [[maybe_unused]] const WaitBreak& waitBreak) {
#ifdef ZANTO_HAVE_CUPS
  CupsOptions options;
  options.queue = std::string(queue);
  options.waitBreak = waitBreak;
  return makeCupsPrinter(std::move(options));
#else
  return makeNoPrinter();
#endif
}

}  // namespace

Printer makeNoPrinter() {
  return {std::make_unique<NoSink>(), std::make_unique<NoPort>()};
}

Printer makeDevicePrinter(PrinterDeviceOptions options) {
  // The options are copied for each half; moving them into the sink would leave the port an empty
  // path.
  return {std::make_unique<DevicePrinterSink>(options),
          std::make_unique<DevicePrinterPort>(options)};
}

Printer makeAutoPrinter(PrinterDeviceOptions device, Printer fallback) {
  // Copied before device is moved from below; the probe keeps its own path after this call
  // returns.
  std::string path = device.path;
  return makeAutoPrinter(
      [path] {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
      },
      makeDevicePrinter(std::move(device)), std::move(fallback));
}

Printer makeConfiguredPrinter(std::string_view setting, const WaitBreak& waitBreak) {
  constexpr std::string_view kCups = "cups";
  if (setting == "auto") {
    return makeAutoPrinter(deviceOptions(kAutoDevice, waitBreak), spoolerPrinter("", waitBreak));
  }
  if (setting == kCups) return spoolerPrinter("", waitBreak);
  // For "cups:office" the queue starts at 4 + 1 = 5, giving "office"; "cups:" gives an empty
  // queue, the same as "cups".
  if (setting.starts_with("cups:"))
    return spoolerPrinter(setting.substr(kCups.size() + 1), waitBreak);
  if (setting.empty()) return makeNoPrinter();
  return makeDevicePrinter(deviceOptions(setting, waitBreak));
}

}  // namespace zanto
