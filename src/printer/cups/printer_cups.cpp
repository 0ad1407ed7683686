// The job: the table handed to the spooler as one document, then followed
// until it is done, fails, waits for someone at the printer, or the time is
// up.
#include "printer/cups/printer_cups.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printer/cups/cups_connection.h"
#include "printer/cups/cups_destination.h"
#include "printer/job_follow.h"

namespace zanto {
namespace {

constexpr const char* kJobTitle = "ZANTO Lite table";
constexpr auto kFollowStep = std::chrono::milliseconds(100);
// A Cancel-Job gets a short time of its own: the job's time may be spent, and
// a signal may have come, after which it is the only request still sent.
constexpr auto kCancelTime = std::chrono::milliseconds(500);
constexpr auto kCancelTimeEnding = std::chrono::milliseconds(100);

struct CupsState {
  CupsOptions options;
  std::optional<Destination> destination;  // found by the last ready probe
  std::string probeBlanks;                 // sent by that probe, as far as the job goes
  std::string job;
  bool open = false;
};

// What the server says of a job: its state, or that it knows no such job.
struct JobReport {
  bool known = true;
  int state = 0;
};

// Asks the server for the job's state; nothing when it does not answer.
std::optional<JobReport> jobState(const CupsLibrary& lib, http_t* http, int jobId) {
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
  JobReport report;
  report.known = lib.ippGetStatusCode(response) != IPP_STATUS_ERROR_NOT_FOUND;
  if (ipp_attribute_t* attr = lib.ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
    report.state = lib.ippGetInteger(attr, 0);
  lib.ippDelete(response);
  return report;
}

// A job the server no longer knows although it took its document has left
// the spooler, printed: a server that keeps no job history (PreserveJobHistory
// No) forgets each one as it completes. One the server still lists, done or
// not, while it denies it is no job to count on. Nothing is known when the
// list does not come, and the job is taken as on its way, as when its state
// does not come.
bool leftTheSpooler(const CupsLibrary& lib, http_t* http, int jobId) {
  cups_job_t* jobs = nullptr;
  const int count = lib.getJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  bool listed = false;
  for (int i = 0; i < count; ++i) listed = listed || jobs[i].id == jobId;
  if (jobs != nullptr) lib.freeJobs(count, jobs);
  return !listed;
}

// Whether the job's options ask the server to hold it.
bool heldByChoice(const Destination& dest) {
  for (const auto& [name, value] : dest.options)
    if (name == "job-hold-until") return value != "no-hold";
  return false;
}

// Watches the job until it is done, fails, or the time is up; a job still
// pending or printing then is on its way, and so is one the server took but
// no longer answers for or has forgotten, one held because the user asked
// for it, and one whose printer waits for paper or a closed door. A held job
// nobody asked to hold is one whose document never arrived: a connection that
// gave up between Create-Job and the document can be made again by the
// library, which then reports the document sent.
JobProgress jobProgress(const CupsLibrary& lib, http_t* http, Conversation& conversation,
                        const Destination& dest, int jobId) {
  const auto doneIf = [](bool done) { return done ? JobProgress::done : JobProgress::failed; };
  const std::optional<JobReport> job = jobState(lib, http, jobId);
  if (conversation.sessionEnded()) return JobProgress::failed;
  if (!job) return JobProgress::done;
  if (!job->known) {
    const bool left = leftTheSpooler(lib, http, jobId);
    return doneIf(left && !conversation.sessionEnded());
  }
  if (job->state == IPP_JSTATE_COMPLETED) return JobProgress::done;
  if (job->state == IPP_JSTATE_HELD) return doneIf(heldByChoice(dest));
  if (job->state == IPP_JSTATE_STOPPED || job->state == IPP_JSTATE_CANCELED ||
      job->state == IPP_JSTATE_ABORTED)
    return JobProgress::failed;
  // The printer of the job, asked as the probe asks it.
  const std::optional<PrinterCondition> printer = printerNow(lib, http, dest.name);
  if (conversation.sessionEnded()) return JobProgress::failed;
  if (printer == PrinterCondition::waitingForUser) return JobProgress::done;
  if (printer != PrinterCondition::ready) return JobProgress::failed;
  return JobProgress::waiting;
}

bool followJob(const CupsLibrary& lib, http_t* http, Conversation& conversation,
               const Destination& dest, int jobId, Clock::time_point until) {
  return zanto::followJob(
      until, kFollowStep, [&] { return jobProgress(lib, http, conversation, dest, jobId); },
      [&](Clock::time_point next) { return conversation.sessionEndsBefore(next); });
}

// A job is canceled on a connection of its own: the one it was made on may
// be the one that stopped answering. It is the one request still sent after
// the session began to end, so the session does not break its wait.
void cancelJob(const CupsLibrary& lib, Conversation& job, const std::string& name, int jobId) {
  static const WaitBreak kNothing;
  const auto time = job.sessionEnded() ? kCancelTimeEnding : kCancelTime;
  Conversation conversation(Clock::now() + time, kNothing);
  const Connection http(lib, conversation);
  if (http) lib.cancelJob2(http.get(), name.c_str(), jobId, 0);
}

bool submit(const CupsLibrary& lib, http_t* http, Conversation& conversation,
            const CupsOptions& options, const Destination& dest, const char* format,
            const std::string& document, Clock::time_point begun) {
  std::vector<cups_option_t> jobOptions;
  for (const auto& [name, value] : dest.options)
    jobOptions.push_back({const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str())});
  const char* name = dest.name.c_str();
  // Create-Job: the server makes the job and answers its number. None is
  // made once the session ends or the time is spent.
  if (!conversation.mayWait()) return false;
  const int jobId =
      lib.createJob(http, name, kJobTitle, static_cast<int>(jobOptions.size()), jobOptions.data());
  // A number no server gives is no job of ours to follow or cancel.
  if (jobId <= 0) return false;
  // Send-Document: the table, as the job's one and last document. Each step
  // begins only while there is time left and the session goes on.
  const bool sent =
      conversation.mayWait() &&
      lib.startDocument(http, name, jobId, kJobTitle, format, 1) == HTTP_STATUS_CONTINUE &&
      conversation.mayWait() &&
      lib.writeRequestData(http, document.data(), document.size()) == HTTP_STATUS_CONTINUE;
  // Finishing also reads the answer to a document cut short.
  const bool finished = sent && lib.finishDocument(http, name) <= IPP_STATUS_OK_EVENTS_COMPLETE &&
                        conversation.mayWait();
  if (finished && followJob(lib, http, conversation, dest, jobId,
                            begun + std::chrono::milliseconds(options.followMs)))
    return true;
  cancelJob(lib, conversation, dest.name, jobId);
  return false;
}

bool submitTable(const CupsState& state, const std::string& bytes, Clock::time_point begun) {
  const CupsOptions& options = state.options;
  const CupsLibrary* lib = loadCupsLibrary(options.library);
  if (lib == nullptr) return false;
  Conversation conversation(begun + std::chrono::milliseconds(options.submitTimeoutMs),
                            options.waitBreak);
  const Connection http(*lib, conversation);
  if (!http) return false;
  std::optional<Destination> dest = state.destination;
  if (!dest) dest = findDestination(*lib, http.get(), conversation, options.queue);
  if (!dest || conversation.sessionEnded()) return false;
  switch (dest->kind) {
    case QueueKind::raw:
    case QueueKind::textOnly:
      return submit(*lib, http.get(), conversation, options, *dest, CUPS_FORMAT_RAW, bytes, begun);
    case QueueKind::page:
      return submit(*lib, http.get(), conversation, options, *dest, CUPS_FORMAT_TEXT,
                    printedText(bytes), begun);
    case QueueKind::unusable: break;
  }
  return false;
}

class CupsPort : public PrinterPort {
 public:
  explicit CupsPort(std::shared_ptr<CupsState> state) : state_(std::move(state)) {}

  // Asks the server for the queue and its description, all within the
  // probe's time.
  bool isReady(int) override {
    const auto begun = Clock::now();
    state_->destination.reset();
    state_->probeBlanks.clear();
    const CupsLibrary* lib = loadCupsLibrary(state_->options.library);
    if (lib == nullptr) return false;
    Conversation conversation(begun + std::chrono::milliseconds(state_->options.probeTimeoutMs),
                              state_->options.waitBreak);
    const Connection http(*lib, conversation);
    if (!http) return false;
    auto dest = findDestination(*lib, http.get(), conversation, state_->options.queue);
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

  // The whole table goes out as one job here; the message then stands for
  // its least time unless the session ends.
  bool end() override {
    if (!std::exchange(state_->open, false)) return false;
    const auto begun = Clock::now();
    const bool printed = submitTable(*state_, std::exchange(state_->job, {}), begun);
    Conversation(begun, state_->options.waitBreak)
        .sessionEndsBefore(begun + std::chrono::milliseconds(state_->options.showMs));
    return printed;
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
