#include "printer_cups.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include <cups/cups.h>
#include <sys/socket.h>

namespace zanto {
namespace {

constexpr int kStopped = 5;  // printer-state
constexpr const char* kJobTitle = "ZANTO Lite table";

struct CupsState {
  CupsOptions options;
  std::string destination;  // found by the last ready probe
  std::string probeBlanks;  // sent by that probe, as far as the job goes
  std::string job;
  bool open = false;
};

using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;

// The default password callback asks on the terminal, which is ours.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

Connection connectToServer(int timeoutMs) {
  cupsSetPasswordCB2(noPassword, nullptr);
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              timeoutMs, nullptr);
  // Without a callback a wait that runs out fails the request.
  if (http != nullptr) httpSetTimeout(http, timeoutMs / 1000.0, nullptr, nullptr);
  return {http, httpClose};
}

using Destination = std::unique_ptr<cups_dest_t, void (*)(cups_dest_t*)>;

Destination findDestination(http_t* http, const std::string& queue) {
  cups_dest_t* dest = cupsGetNamedDest(http, queue.empty() ? nullptr : queue.c_str(), nullptr);
  return {dest, [](cups_dest_t* d) { cupsFreeDests(1, d); }};
}

bool canPrint(const cups_dest_t& dest) {
  const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  return state != nullptr && std::atoi(state) != kStopped && accepting != nullptr &&
         std::string_view(accepting) == "true";
}

bool submit(http_t* http, const std::string& destination, const std::string& bytes) {
  const char* name = destination.c_str();
  const int jobId = cupsCreateJob(http, name, kJobTitle, 0, nullptr);
  if (jobId == 0) return false;
  const bool sent =
      cupsStartDocument(http, name, jobId, kJobTitle, CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE &&
      cupsWriteRequestData(http, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
  // Finishing also reads the answer to a document cut short.
  const bool finished = cupsFinishDocument(http, name) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (sent && finished) return true;
  cupsCancelJob2(http, name, jobId, 0);
  return false;
}

class CupsPort : public PrinterPort {
 public:
  explicit CupsPort(std::shared_ptr<CupsState> state) : state_(std::move(state)) {}

  bool isReady(int) override {
    state_->destination.clear();
    state_->probeBlanks.clear();
    const Connection http = connectToServer(state_->options.probeTimeoutMs);
    if (!http) return false;
    const Destination dest = findDestination(http.get(), state_->options.queue);
    if (!dest || !canPrint(*dest)) return false;
    state_->destination = dest->name;
    state_->probeBlanks = "  ";
    return true;
  }

 private:
  std::shared_ptr<CupsState> state_;
};

class CupsSink : public PrinterSink {
 public:
  explicit CupsSink(std::shared_ptr<CupsState> state) : state_(std::move(state)) {}

  bool begin() override {
    state_->job = std::exchange(state_->probeBlanks, {});
    state_->open = true;
    return true;
  }

  bool put(std::uint8_t byte) override {
    if (!state_->open) return false;
    state_->job.push_back(static_cast<char>(byte));
    return true;
  }

  bool end() override {
    if (!std::exchange(state_->open, false)) return false;
    const std::string bytes = std::exchange(state_->job, {});
    const Connection http = connectToServer(state_->options.submitTimeoutMs);
    if (!http) return false;
    std::string destination = state_->destination;
    if (destination.empty()) {
      const Destination dest = findDestination(http.get(), state_->options.queue);
      if (!dest) return false;
      destination = dest->name;
    }
    return submit(http.get(), destination, bytes);
  }

 private:
  std::shared_ptr<CupsState> state_;
};

}  // namespace

Printer makeCupsPrinter(CupsOptions options) {
  auto state = std::make_shared<CupsState>();
  state->options = std::move(options);
  return {std::make_unique<CupsSink>(state), std::make_unique<CupsPort>(state)};
}

}  // namespace zanto
