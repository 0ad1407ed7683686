/*
 * Turns the printer setting into a sink and port pair for a device file, the print spooler or
 * nothing at all. The automatic choice ties its port and sink together through one shared state:
 * the probe looks whether the device file exists and records the matching sink, and the table is
 * then passed on to that sink. A probe must come before the first table, since until then no sink
 * is chosen and begin, put and end all return false.
 */
#include "printer_setup.h"

#include <string>
#include <utility>

#include <sys/stat.h>

#ifdef ZANTO_HAVE_CUPS
#include "printer_cups.h"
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

struct AutoState {
  PrinterDeviceOptions device;
  Printer devicePrinter;
  Printer fallback;
  // Points into one of the two printers above; the port and the sink share ownership of this
  // state, so it stays valid for both.
  PrinterSink* chosen = nullptr;
};

class AutoPort : public PrinterPort {
 public:
  explicit AutoPort(std::shared_ptr<AutoState> state) : state_(std::move(state)) {}
  bool isReady(int n) override {
    struct stat info {};
    // Existence alone decides: a device file that is present but not ready is not replaced by the
    // fallback.
    Printer& printer =
        ::stat(state_->device.path.c_str(), &info) == 0 ? state_->devicePrinter : state_->fallback;
    // Set whatever the probe then answers, and kept until the next probe, so begin, put and end
    // reach the same sink.
    state_->chosen = printer.sink.get();
    return printer.port->isReady(n);
  }

 private:
  std::shared_ptr<AutoState> state_;
};

class AutoSink : public PrinterSink {
 public:
  explicit AutoSink(std::shared_ptr<AutoState> state) : state_(std::move(state)) {}
  bool begin() override { return state_->chosen != nullptr && state_->chosen->begin(); }
  bool put(std::uint8_t byte) override {
    return state_->chosen != nullptr && state_->chosen->put(byte);
  }
  bool end() override { return state_->chosen != nullptr && state_->chosen->end(); }

 private:
  std::shared_ptr<AutoState> state_;
};

PrinterDeviceOptions deviceOptions(std::string_view path, const WaitBreak& waitBreak) {
  PrinterDeviceOptions options;
  options.path = std::string(path);
  options.waitBreak = waitBreak;
  // A missing stand-in file is created; a missing device never is.
  options.createIfMissing = !path.starts_with("/dev/");
  return options;
}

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
  return {std::make_unique<DevicePrinterSink>(options),
          std::make_unique<DevicePrinterPort>(options)};
}

Printer makeAutoPrinter(PrinterDeviceOptions device, Printer fallback) {
  auto state = std::make_shared<AutoState>();
  // Copies the options, so it has to come before they are moved into the state.
  state->devicePrinter = makeDevicePrinter(device);
  state->device = std::move(device);
  state->fallback = std::move(fallback);
  return {std::make_unique<AutoSink>(state), std::make_unique<AutoPort>(state)};
}

Printer makeConfiguredPrinter(std::string_view setting, const WaitBreak& waitBreak) {
  constexpr std::string_view kCups = "cups";
  if (setting == "auto") {
    return makeAutoPrinter(deviceOptions(kAutoDevice, waitBreak), spoolerPrinter("", waitBreak));
  }
  if (setting == kCups) return spoolerPrinter("", waitBreak);
  // "cups:office" gives the queue "office"; "cups:" with nothing after it gives an empty queue,
  // the same as plain "cups".
  if (setting.starts_with("cups:"))
    return spoolerPrinter(setting.substr(kCups.size() + 1), waitBreak);
  if (setting.empty()) return makeNoPrinter();
  return makeDevicePrinter(deviceOptions(setting, waitBreak));
}

}  // namespace zanto
