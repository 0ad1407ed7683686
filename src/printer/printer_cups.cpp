#include "printer_cups.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/socket.h>

#include "cp437.h"

namespace zanto {
namespace {

constexpr int kStopped = 5;  // printer-state
constexpr const char* kJobTitle = "ZANTO Lite table";
// What the spooler calls a queue that has no driver and passes jobs through.
constexpr std::string_view kRawModel = "Local Raw Printer";

struct CupsState {
  CupsOptions options;
  std::string destination;  // found by the last ready probe
  bool rawQueue = false;    // of that destination
  std::string probeBlanks;  // sent by that probe, as far as the job goes
  std::string job;
  bool open = false;
};

// The default password callback asks on the terminal, which is ours.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

class Connection {
 public:
  Connection(const CupsLibrary& lib, int timeoutMs) : lib_(lib) {
    lib.setPasswordCB2(noPassword, nullptr);
    http_ = lib.connect2(lib.server(), lib.port(), nullptr, AF_UNSPEC, lib.encryption(), 1,
                         timeoutMs, nullptr);
    // Without a callback a wait that runs out fails the request.
    if (http_ != nullptr) lib.setTimeout(http_, timeoutMs / 1000.0, nullptr, nullptr);
  }
  ~Connection() {
    if (http_ != nullptr) lib_.close(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  explicit operator bool() const { return http_ != nullptr; }
  http_t* get() const { return http_; }

 private:
  const CupsLibrary& lib_;
  http_t* http_ = nullptr;
};

struct Destination {
  std::string name;
  bool ready = false;
  bool rawQueue = false;
};

std::optional<Destination> findDestination(const CupsLibrary& lib, http_t* http,
                                           const std::string& queue) {
  cups_dest_t* dest = lib.getNamedDest(http, queue.empty() ? nullptr : queue.c_str(), nullptr);
  if (dest == nullptr) return std::nullopt;
  const auto option = [&](const char* name) -> std::string_view {
    const char* value = lib.getOption(name, dest->num_options, dest->options);
    return value != nullptr ? value : "";
  };
  const std::string_view state = option("printer-state");
  Destination found;
  found.name = dest->name;
  found.ready = !state.empty() && std::atoi(std::string(state).c_str()) != kStopped &&
                option("printer-is-accepting-jobs") == "true";
  // Neither the formats a queue lists nor its type bits tell a raw queue
  // from one with a driver; its make and model does.
  found.rawQueue = option("printer-make-and-model") == kRawModel;
  lib.freeDests(1, dest);
  return found;
}

bool submit(const CupsLibrary& lib, http_t* http, const std::string& destination,
            const char* format, const std::string& document) {
  const char* name = destination.c_str();
  const int jobId = lib.createJob(http, name, kJobTitle, 0, nullptr);
  if (jobId == 0) return false;
  const bool sent =
      lib.startDocument(http, name, jobId, kJobTitle, format, 1) == HTTP_STATUS_CONTINUE &&
      lib.writeRequestData(http, document.data(), document.size()) == HTTP_STATUS_CONTINUE;
  // Finishing also reads the answer to a document cut short.
  const bool finished = lib.finishDocument(http, name) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (sent && finished) return true;
  lib.cancelJob2(http, name, jobId, 0);
  return false;
}

class CupsPort : public PrinterPort {
 public:
  explicit CupsPort(std::shared_ptr<CupsState> state) : state_(std::move(state)) {}

  bool isReady(int) override {
    state_->destination.clear();
    state_->probeBlanks.clear();
    const CupsLibrary* lib = loadCupsLibrary(state_->options.library);
    if (lib == nullptr) return false;
    const Connection http(*lib, state_->options.probeTimeoutMs);
    if (!http) return false;
    const auto dest = findDestination(*lib, http.get(), state_->options.queue);
    if (!dest || !dest->ready) return false;
    state_->destination = dest->name;
    state_->rawQueue = dest->rawQueue;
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
    const CupsLibrary* lib = loadCupsLibrary(state_->options.library);
    if (lib == nullptr) return false;
    const Connection http(*lib, state_->options.submitTimeoutMs);
    if (!http) return false;
    std::string destination = state_->destination;
    bool rawQueue = state_->rawQueue;
    if (destination.empty()) {
      const auto dest = findDestination(*lib, http.get(), state_->options.queue);
      if (!dest) return false;
      destination = dest->name;
      rawQueue = dest->rawQueue;
    }
    if (rawQueue) return submit(*lib, http.get(), destination, CUPS_FORMAT_RAW, bytes);
    return submit(*lib, http.get(), destination, CUPS_FORMAT_TEXT, printedText(bytes));
  }

 private:
  std::shared_ptr<CupsState> state_;
};

}  // namespace

std::string printedText(std::string_view bytes) {
  const std::size_t formFeed = bytes.find_last_of('\f');
  if (formFeed != std::string_view::npos &&
      bytes.find_first_not_of("\r\n", formFeed + 1) == std::string_view::npos) {
    bytes = bytes.substr(0, formFeed);
  }
  return cp437ToUtf8Text(bytes);
}

Printer makeCupsPrinter(CupsOptions options) {
  auto state = std::make_shared<CupsState>();
  state->options = std::move(options);
  return {std::make_unique<CupsSink>(state), std::make_unique<CupsPort>(state)};
}

}  // namespace zanto
