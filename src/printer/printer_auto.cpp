/*
 * Joins two printers into one through a state shared by a port and a sink. The port picks a
 * printer at each probe and the sink forwards to that pick, so a probe has to come before begin.
 */
#include "printer/printer_auto.h"

#include <memory>
#include <utility>

namespace zanto {
namespace {

struct AutoState {
  std::function<bool()> deviceIsThere;
  Printer device;
  Printer fallback;
  // Points at a sink owned by device or fallback above, so it lives as long as the state; null
  // until the first probe, and the sink refuses everything then.
  PrinterSink* chosen = nullptr;
};

class AutoPort : public PrinterPort {
 public:
  explicit AutoPort(std::shared_ptr<AutoState> state) : state_(std::move(state)) {}
  bool isReady(int n) override {
    Printer& printer = state_->deviceIsThere() ? state_->device : state_->fallback;
    // Recorded even if the printer then proves not ready.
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

}  // namespace

Printer makeAutoPrinter(std::function<bool()> deviceIsThere, Printer device, Printer fallback) {
  auto state = std::make_shared<AutoState>();
  state->deviceIsThere = std::move(deviceIsThere);
  state->device = std::move(device);
  state->fallback = std::move(fallback);
  return {std::make_unique<AutoSink>(state), std::make_unique<AutoPort>(state)};
}

}  // namespace zanto
