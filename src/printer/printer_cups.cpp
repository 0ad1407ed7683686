#include "printer_cups.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <poll.h>
#include <sys/socket.h>

#include "cp437.h"

namespace zanto {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStopped = 5;  // printer-state
constexpr const char* kJobTitle = "ZANTO Lite table";
// What the spooler calls a queue that has no driver and passes jobs through.
constexpr std::string_view kRawModel = "Local Raw Printer";
constexpr auto kFollowStep = std::chrono::milliseconds(100);

struct Destination {
  std::string name;
  bool ready = false;
  QueueKind kind = QueueKind::page;
  JobOptions options;  // everything the job carries
};

struct CupsState {
  CupsOptions options;
  std::optional<Destination> destination;  // found by the last ready probe
  std::string probeBlanks;                 // sent by that probe, as far as the job goes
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

void setOption(JobOptions& options, std::string name, std::string value) {
  const auto same = [&](const auto& option) { return option.first == name; };
  if (const auto found = std::find_if(options.begin(), options.end(), same);
      found != options.end()) {
    found->second = std::move(value);
  } else {
    options.emplace_back(std::move(name), std::move(value));
  }
}

// The destination's options are the user's and the administrator's choices
// mixed with what the server says of the printer; only the choices are job
// options.
bool isPrinterDescription(std::string_view name) {
  return name.starts_with("printer-") || name.starts_with("marker-") || name == "device-uri";
}

std::vector<std::string> documentFormats(const CupsLibrary& lib, http_t* http, cups_dest_t* dest,
                                         cups_dinfo_t* info) {
  std::vector<std::string> formats;
  if (ipp_attribute_t* attr = lib.findDestSupported(http, dest, info, "document-format")) {
    for (int i = 0; i < lib.ippGetCount(attr); ++i)
      if (const char* format = lib.ippGetString(attr, i, nullptr)) formats.emplace_back(format);
  }
  return formats;
}

// The queue's default sheet by its size and margins. Some queues give their
// default no name: a PDF writer set to Letter reports an empty one.
std::optional<PageArea> defaultSheet(const CupsLibrary& lib, http_t* http, cups_dest_t* dest,
                                     cups_dinfo_t* info) {
  const auto collection = [&](ipp_attribute_t* attr) {
    return attr != nullptr ? lib.ippGetCollection(attr, 0) : nullptr;
  };
  const auto number = [&](ipp_t* in, const char* name) {
    ipp_attribute_t* attr = lib.ippFindAttribute(in, name, IPP_TAG_INTEGER);
    return attr != nullptr ? std::max(0, lib.ippGetInteger(attr, 0)) : 0;
  };
  ipp_t* media = collection(lib.findDestDefault(http, dest, info, "media-col"));
  ipp_t* size =
      media != nullptr
          ? collection(lib.ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION))
          : nullptr;
  if (size == nullptr || number(size, "x-dimension") == 0 || number(size, "y-dimension") == 0)
    return std::nullopt;
  return PageArea{number(size, "x-dimension"),        number(size, "y-dimension"),
                  number(media, "media-left-margin"), number(media, "media-right-margin"),
                  number(media, "media-top-margin"),  number(media, "media-bottom-margin")};
}

// The page the job will be printed on: the one the user chose (media or
// PageSize among the destination's options), else the queue's default.
std::optional<PageArea> jobPage(const CupsLibrary& lib, http_t* http, cups_dest_t* dest,
                                cups_dinfo_t* info) {
  const char* name = nullptr;
  for (const char* option : {"media", "PageSize"})
    if (name == nullptr) name = lib.getOption(option, dest->num_options, dest->options);
  if (name == nullptr) {
    if (ipp_attribute_t* attr = lib.findDestDefault(http, dest, info, "media"))
      name = lib.ippGetString(attr, 0, nullptr);
    if (name == nullptr || *name == '\0') return defaultSheet(lib, http, dest, info);
  }
  cups_size_t size{};
  const auto find = [&](const std::string& sizeName) {
    if (lib.getDestMediaByName(http, dest, info, sizeName.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size))
      return true;
    // A size named as the driver names it: A4, Letter.
    const pwg_media_t* media = lib.pwgMediaForPPD(sizeName.c_str());
    return media != nullptr &&
           lib.getDestMediaByName(http, dest, info, media->pwg, CUPS_MEDIA_FLAGS_DEFAULT, &size);
  };
  // The spooler takes "letter" and "a4" for the driver's Letter and A4, and
  // the size first in a list with the paper's type and source ("A4,Tray1").
  std::string chosen(name);
  chosen = chosen.substr(0, chosen.find(','));
  std::string capitalized = chosen;
  if (!capitalized.empty() && capitalized[0] >= 'a' && capitalized[0] <= 'z')
    capitalized[0] = static_cast<char>(capitalized[0] - 'a' + 'A');
  const bool found = find(chosen) || (capitalized != chosen && find(capitalized));
  if (!found || size.width <= 0 || size.length <= 0) return std::nullopt;
  return PageArea{size.width, size.length, size.left, size.right, size.top, size.bottom};
}

// A4 is the narrower and Letter the shorter of the usual sizes; a layout for
// the smaller of each fits both.
constexpr PageArea kUnknownPage{20990, 27940, 0, 0, 0, 0};

std::string_view optionOf(const CupsLibrary& lib, const cups_dest_t* dest, const char* name) {
  const char* value = lib.getOption(name, dest->num_options, dest->options);
  return value != nullptr ? value : "";
}

bool canPrint(const CupsLibrary& lib, const cups_dest_t* dest) {
  const std::string_view state = optionOf(lib, dest, "printer-state");
  return !state.empty() && std::atoi(std::string(state).c_str()) != kStopped &&
         optionOf(lib, dest, "printer-is-accepting-jobs") == "true" &&
         reasonsLetPrint(optionOf(lib, dest, "printer-state-reasons"));
}

// Whether the printer of a job being followed still can print.
bool stillCanPrint(const CupsLibrary& lib, http_t* http, const std::string& name) {
  cups_dest_t* dest = lib.getNamedDest(http, name.c_str(), nullptr);
  if (dest == nullptr) return false;
  const bool ready = canPrint(lib, dest);
  lib.freeDests(1, dest);
  return ready;
}

std::optional<Destination> findDestination(const CupsLibrary& lib, http_t* http,
                                           const std::string& queue) {
  // QUEUE/INSTANCE names the user's own set of options for the queue, as
  // lp -d and lpoptions -p take it.
  const std::size_t slash = queue.find('/');
  const std::string printer = queue.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : queue.substr(slash + 1);
  cups_dest_t* dest = lib.getNamedDest(http, printer.empty() ? nullptr : printer.c_str(),
                                       instance.empty() ? nullptr : instance.c_str());
  if (dest == nullptr) return std::nullopt;
  const auto option = [&](const char* name) { return optionOf(lib, dest, name); };
  Destination found;
  found.name = dest->name;
  found.ready = canPrint(lib, dest);
  const std::string_view model = option("printer-make-and-model");
  cups_dinfo_t* info = model == kRawModel ? nullptr : lib.copyDestInfo(http, dest);
  found.kind = queueKind(
      model, info != nullptr ? documentFormats(lib, http, dest, info) : std::vector<std::string>());
  if (found.kind == QueueKind::unusable) found.ready = false;
  JobOptions chosen;
  for (int i = 0; i < dest->num_options; ++i) {
    const cups_option_t& choice = dest->options[i];
    if (!isPrinterDescription(choice.name)) chosen.emplace_back(choice.name, choice.value);
  }
  if (found.kind == QueueKind::page) {
    const std::optional<PageArea> page =
        info != nullptr ? jobPage(lib, http, dest, info) : std::nullopt;
    found.options = textLayoutOptions(page.value_or(kUnknownPage), chosen);
  }
  for (auto& [name, value] : chosen) setOption(found.options, std::move(name), std::move(value));
  if (info != nullptr) lib.freeDestInfo(info);
  lib.freeDests(1, dest);
  return found;
}

// The job's state, or nothing when the server does not answer.
std::optional<int> jobState(const CupsLibrary& lib, http_t* http, int jobId) {
  ipp_t* request = lib.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  // The server reads only the path of a job's URI.
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   lib.user());
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                   "job-state");
  ipp_t* response = lib.doRequest(http, request, "/");
  if (response == nullptr) return std::nullopt;
  int state = 0;
  if (ipp_attribute_t* attr = lib.ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
    state = lib.ippGetInteger(attr, 0);
  lib.ippDelete(response);
  return state;
}

// Waits until then, or less when the session must end (the terminal's
// signals and hang-up): true in that case. The session is asked first, since
// a signal that broke an earlier wait has been taken from the wake pipe and
// wakes no other.
bool sessionEndsBefore(const WaitBreak& stop, Clock::time_point until) {
  if (stop.giveUp && stop.giveUp()) return true;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{stop.wakeFd, POLLIN, 0}, {stop.terminalFd, 0, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    const bool woken = (ready < 0 && errno == EINTR) || fds[0].revents != 0 || fds[1].revents != 0;
    if (woken && stop.giveUp && stop.giveUp()) return true;
  }
}

// Whether the job's options ask the server to hold it.
bool heldByChoice(const Destination& dest) {
  for (const auto& [name, value] : dest.options)
    if (name == "job-hold-until") return value != "no-hold";
  return false;
}

// Watches the job until it is done, fails, or the time is up; a job still
// pending or printing then is on its way, and so is one the server took but
// no longer answers for. A held job nobody asked to hold is one whose
// document never arrived: a connection that gave up between Create-Job and
// the document can be made again by the library, which then reports the
// document sent.
bool followJob(const CupsLibrary& lib, http_t* http, const Destination& dest, int jobId,
               Clock::time_point until, const WaitBreak& stop) {
  for (;;) {
    const std::optional<int> state = jobState(lib, http, jobId);
    if (!state || state == IPP_JSTATE_COMPLETED) return true;
    if (state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_CANCELED ||
        state == IPP_JSTATE_ABORTED || (state == IPP_JSTATE_HELD && !heldByChoice(dest)))
      return false;
    if (!stillCanPrint(lib, http, dest.name)) return false;
    if (Clock::now() + kFollowStep > until) return true;
    if (sessionEndsBefore(stop, Clock::now() + kFollowStep)) return false;
  }
}

// A job is canceled on a connection of its own: the one it was made on may
// be the one that stopped answering.
void cancelJob(const CupsLibrary& lib, const CupsOptions& options, const std::string& name,
               int jobId) {
  const Connection http(lib, options.probeTimeoutMs);
  if (http) lib.cancelJob2(http.get(), name.c_str(), jobId, 0);
}

bool submit(const CupsLibrary& lib, http_t* http, const CupsOptions& options,
            const Destination& dest, const char* format, const std::string& document,
            Clock::time_point begun) {
  std::vector<cups_option_t> jobOptions;
  for (const auto& [name, value] : dest.options)
    jobOptions.push_back({const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str())});
  const char* name = dest.name.c_str();
  const int jobId =
      lib.createJob(http, name, kJobTitle, static_cast<int>(jobOptions.size()), jobOptions.data());
  if (jobId == 0) return false;
  const bool sent =
      lib.startDocument(http, name, jobId, kJobTitle, format, 1) == HTTP_STATUS_CONTINUE &&
      lib.writeRequestData(http, document.data(), document.size()) == HTTP_STATUS_CONTINUE;
  // Finishing also reads the answer to a document cut short.
  const bool finished = lib.finishDocument(http, name) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (sent && finished &&
      followJob(lib, http, dest, jobId, begun + std::chrono::milliseconds(options.followMs),
                options.waitBreak))
    return true;
  cancelJob(lib, options, dest.name, jobId);
  return false;
}

bool submitTable(const CupsState& state, const std::string& bytes, Clock::time_point begun) {
  const CupsLibrary* lib = loadCupsLibrary(state.options.library);
  if (lib == nullptr) return false;
  const Connection http(*lib, state.options.submitTimeoutMs);
  if (!http) return false;
  std::optional<Destination> dest = state.destination;
  if (!dest) dest = findDestination(*lib, http.get(), state.options.queue);
  if (!dest) return false;
  switch (dest->kind) {
    case QueueKind::raw:
    case QueueKind::textOnly:
      return submit(*lib, http.get(), state.options, *dest, CUPS_FORMAT_RAW, bytes, begun);
    case QueueKind::page:
      return submit(*lib, http.get(), state.options, *dest, CUPS_FORMAT_TEXT, printedText(bytes),
                    begun);
    case QueueKind::unusable: break;
  }
  return false;
}

class CupsPort : public PrinterPort {
 public:
  explicit CupsPort(std::shared_ptr<CupsState> state) : state_(std::move(state)) {}

  bool isReady(int) override {
    state_->destination.reset();
    state_->probeBlanks.clear();
    const CupsLibrary* lib = loadCupsLibrary(state_->options.library);
    if (lib == nullptr) return false;
    const Connection http(*lib, state_->options.probeTimeoutMs);
    if (!http) return false;
    auto dest = findDestination(*lib, http.get(), state_->options.queue);
    if (!dest || !dest->ready) return false;
    state_->destination = std::move(dest);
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
    const auto begun = Clock::now();
    const bool printed = submitTable(*state_, std::exchange(state_->job, {}), begun);
    sessionEndsBefore(state_->options.waitBreak,
                      begun + std::chrono::milliseconds(state_->options.showMs));
    return printed;
  }

 private:
  std::shared_ptr<CupsState> state_;
};

std::string points(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", value);
  return text.data();
}

}  // namespace

JobOptions textLayoutOptions(const PageArea& page, const JobOptions& chosen) {
  constexpr double kPointsPerUnit = 72.0 / 2540.0;  // hundredths of a millimetre
  constexpr double kLeastMargin = 18.0;
  constexpr double kColumns = 80.0;
  constexpr double kLines = 40.0;  // a table with its empty lines, and room to spare
  // A margin the user chose is theirs to keep; the pitch still has to fit
  // the lines between it and the other side.
  const auto margin = [&](const char* name, int declared) {
    for (const auto& [option, value] : chosen) {
      if (option != name) continue;
      char* end = nullptr;
      const double points = std::strtod(value.c_str(), &end);
      if (end != value.c_str() && *end == '\0' && points >= 0 && points < 1000) return points;
    }
    return std::ceil(std::max(declared * kPointsPerUnit, kLeastMargin));
  };
  const double left = margin("page-left", page.left), right = margin("page-right", page.right);
  const double top = margin("page-top", page.top), bottom = margin("page-bottom", page.bottom);
  const double width = page.width * kPointsPerUnit - left - right;
  const double length = page.length * kPointsPerUnit - top - bottom;
  const auto fits = [&](double cpi) { return kColumns * 72.0 / cpi <= width; };
  double cpi = 10.0, lpi = 6.0;
  if (!fits(cpi)) {
    cpi = 12.0;
    lpi = 7.0;
  }
  if (!fits(cpi)) {
    cpi = std::ceil(kColumns * 72.0 / width * 10.0) / 10.0;
    lpi = std::round(cpi * 0.6);
  }
  if (length > 0 && kLines * 72.0 / lpi > length) lpi = std::ceil(kLines * 72.0 / length);
  return {{"cpi", points(cpi)},        {"lpi", points(lpi)},
          {"page-left", points(left)}, {"page-right", points(right)},
          {"page-top", points(top)},   {"page-bottom", points(bottom)}};
}

bool reasonsLetPrint(std::string_view reasons) {
  constexpr std::array<std::string_view, 10> kStandStill = {
      "media-empty", "media-needed", "media-jam", "door-open",        "cover-open",
      "offline",     "shutdown",     "paused",    "moving-to-paused", "interlock-open"};
  while (!reasons.empty()) {
    const std::size_t comma = reasons.find(',');
    const std::string_view reason = reasons.substr(0, comma);
    reasons = comma == std::string_view::npos ? std::string_view() : reasons.substr(comma + 1);
    if (reason.ends_with("-warning") || reason.ends_with("-report")) continue;
    if (reason.ends_with("-error")) return false;
    if (std::find(kStandStill.begin(), kStandStill.end(), reason) != kStandStill.end())
      return false;
  }
  return true;
}

QueueKind queueKind(std::string_view makeAndModel, const std::vector<std::string>& formats) {
  if (makeAndModel == kRawModel) return QueueKind::raw;
  if (formats.empty()) return QueueKind::page;  // not told: the usual kind
  const auto accepts = [&](std::string_view format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
  };
  if (!accepts("text/plain")) return QueueKind::unusable;
  if (accepts("application/pdf") || accepts("application/postscript")) return QueueKind::page;
  return QueueKind::textOnly;
}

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
