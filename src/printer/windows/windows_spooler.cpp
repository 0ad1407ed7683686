/*
 * Prints a table as one job of the Windows spooler, either as raw bytes or as pages drawn with
 * GDI. The port's probe finds the printer and which of the two it takes, and leaves that in the
 * WindowsState it shares with the sink; without a ready probe the sink accepts nothing. The sink
 * gathers bytes until end(), which sends and follows the job. Spooler calls run on detached
 * threads that are given copies, so the shared state stays with the caller's thread and a call
 * given up on can finish later by itself.
 */
#include "printer/windows/windows_spooler.h"

#include <windows.h>
#include <winspool.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "printer/windows/windows_print_rules.h"

namespace zanto {
namespace {

// The rules are written without Windows headers, so their numbers are compared with the system's
// here; a difference stops the build.
static_assert(winspool::kPaused == PRINTER_STATUS_PAUSED &&
              winspool::kError == PRINTER_STATUS_ERROR &&
              winspool::kPendingDeletion == PRINTER_STATUS_PENDING_DELETION &&
              winspool::kPaperJam == PRINTER_STATUS_PAPER_JAM &&
              winspool::kPaperOut == PRINTER_STATUS_PAPER_OUT &&
              winspool::kPaperProblem == PRINTER_STATUS_PAPER_PROBLEM &&
              winspool::kOffline == PRINTER_STATUS_OFFLINE &&
              winspool::kNotAvailable == PRINTER_STATUS_NOT_AVAILABLE &&
              winspool::kNoToner == PRINTER_STATUS_NO_TONER &&
              winspool::kUserIntervention == PRINTER_STATUS_USER_INTERVENTION &&
              winspool::kDoorOpen == PRINTER_STATUS_DOOR_OPEN &&
              winspool::kServerUnknown == PRINTER_STATUS_SERVER_UNKNOWN &&
              winspool::kWorkOffline == PRINTER_ATTRIBUTE_WORK_OFFLINE);
static_assert(winspool::kJobPaused == JOB_STATUS_PAUSED &&
              winspool::kJobError == JOB_STATUS_ERROR &&
              winspool::kJobDeleting == JOB_STATUS_DELETING &&
              winspool::kJobSpooling == JOB_STATUS_SPOOLING &&
              winspool::kJobPrinting == JOB_STATUS_PRINTING &&
              winspool::kJobOffline == JOB_STATUS_OFFLINE &&
              winspool::kJobPaperOut == JOB_STATUS_PAPEROUT &&
              winspool::kJobPrinted == JOB_STATUS_PRINTED &&
              winspool::kJobDeleted == JOB_STATUS_DELETED &&
              winspool::kJobBlocked == JOB_STATUS_BLOCKED_DEVQ &&
              winspool::kJobUserIntervention == JOB_STATUS_USER_INTERVENTION &&
              winspool::kJobComplete == JOB_STATUS_COMPLETE);

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr wchar_t kJobTitle[] = L"ZANTO Lite table";
constexpr auto kStep = milliseconds(25);
constexpr auto kFollowStep = milliseconds(100);
// After a break the job's deletion is waited for this long, within the few
// seconds Windows gives a closing console.
constexpr auto kDeleteWait = milliseconds(1000);
// The start of a driver's description file that tells what it takes.
constexpr std::size_t kDescriptionBytes = 64 * 1024;

// The printer's name as resolved by the probe, never empty, and whether its job is sent as bytes
// or drawn.
struct Found {
  std::wstring name;
  bool takesText = false;
};

// The spooler's library is loaded at the first probe, not with the program:
// loading it asks the spooler for its printers, which a spooler that does not
// answer (Wine's, with its Unix server gone quiet) makes take minutes.
struct SpoolerLibrary {
  // decltype only borrows the types from the header; the functions themselves are reached through
  // these pointers.
  decltype(&::OpenPrinterW) openPrinter = nullptr;
  decltype(&::ClosePrinter) closePrinter = nullptr;
  decltype(&::GetDefaultPrinterW) getDefaultPrinter = nullptr;
  decltype(&::GetPrinterW) getPrinter = nullptr;
  decltype(&::GetPrinterDriverW) getPrinterDriver = nullptr;
  decltype(&::StartDocPrinterW) startDocPrinter = nullptr;
  decltype(&::WritePrinter) writePrinter = nullptr;
  decltype(&::EndDocPrinter) endDocPrinter = nullptr;
  decltype(&::GetJobW) getJob = nullptr;
  decltype(&::SetJobW) setJob = nullptr;
};

template <typename Function>
bool load(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

// Nothing when the library or one of its calls is missing.
const SpoolerLibrary* spoolerLibrary() {
  // Runs once, even when several threads arrive together, and a failure is remembered as well:
  // later probes do not try again. The library is not unloaded, so the pointers stay valid for
  // threads still running.
  static const std::optional<SpoolerLibrary> library = []() -> std::optional<SpoolerLibrary> {
    HMODULE module = LoadLibraryW(L"winspool.drv");
    if (module == nullptr) return std::nullopt;
    SpoolerLibrary calls;
    const bool loaded = load(module, "OpenPrinterW", calls.openPrinter) &&
                        load(module, "ClosePrinter", calls.closePrinter) &&
                        load(module, "GetDefaultPrinterW", calls.getDefaultPrinter) &&
                        load(module, "GetPrinterW", calls.getPrinter) &&
                        load(module, "GetPrinterDriverW", calls.getPrinterDriver) &&
                        load(module, "StartDocPrinterW", calls.startDocPrinter) &&
                        load(module, "WritePrinter", calls.writePrinter) &&
                        load(module, "EndDocPrinter", calls.endDocPrinter) &&
                        load(module, "GetJobW", calls.getJob) &&
                        load(module, "SetJobW", calls.setJob);
    return loaded ? std::optional(calls) : std::nullopt;
  }();
  return library ? &*library : nullptr;
}

class PrinterHandle {
 public:
  explicit PrinterHandle(const std::wstring& name) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    // The members' initializers run before this body, so spool_ is already set. A handle that is
    // not null therefore implies a loaded library, which the destructor and the users of get()
    // rely on.
    if (spool_ == nullptr ||
        !spool_->openPrinter(const_cast<wchar_t*>(name.c_str()), &handle_, &defaults))
      handle_ = nullptr;
  }
  ~PrinterHandle() {
    if (handle_ != nullptr) spool_->closePrinter(handle_);
  }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  const SpoolerLibrary* spool_ = spoolerLibrary();
  HANDLE handle_ = nullptr;
};

// One of the spooler's variable-size answers, asked for twice: its size, then it.
template <typename Call>
std::vector<BYTE> spoolerAnswer(Call call) {
  DWORD needed = 0;
  // The first call is expected to fail and only fills in needed. If the answer has grown by the
  // second call, that one fails too and the result is empty, the same as no answer.
  call(nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> answer(needed);
  if (!call(answer.data(), needed, &needed)) return {};
  return answer;
}

std::optional<std::wstring> defaultPrinter() {
  DWORD size = 0;
  // The library must have loaded before this is called; probe() checks that first.
  const SpoolerLibrary& spool = *spoolerLibrary();
  spool.getDefaultPrinter(nullptr, &size);
  if (size == 0) return std::nullopt;
  std::wstring name(size, L'\0');
  if (!spool.getDefaultPrinter(name.data(), &size)) return std::nullopt;
  // The size counts the terminating null, which must not stay in the name.
  name.resize(wcsnlen(name.c_str(), name.size()));
  return name.empty() ? std::nullopt : std::optional(name);
}

std::string fileStart(const wchar_t* path, std::size_t most) {
  std::string start;
  if (path == nullptr) return start;
  if (FILE* file = _wfopen(path, L"rb")) {
    // Sized for the most that may be read, then cut to what was read; a file that cannot be opened
    // gives an empty text.
    start.resize(most);
    start.resize(std::fread(start.data(), 1, most, file));
    std::fclose(file);
  }
  return start;
}

bool driverTakesText(HANDLE printer) {
  const std::vector<BYTE> answer = spoolerAnswer([&](BYTE* data, DWORD size, DWORD* needed) {
    return spoolerLibrary()->getPrinterDriver(printer, nullptr, 2, data, size, needed);
  });
  if (answer.empty()) return false;
  // The strings this structure points to lie in the same buffer, so answer has to outlive every
  // use of driver.
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(answer.data());
  std::string name;
  // The names looked for are plain ASCII, so any other character can become a question mark
  // without changing the outcome.
  for (const wchar_t* c = driver->pName; c != nullptr && *c != 0; ++c)
    name.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
  return windowsDriverTakesText(name, fileStart(driver->pDataFile, kDescriptionBytes));
}

// What a probe learned of a printer that exists; ready is false when its state keeps it from
// printing.
struct ProbeAnswer {
  Found found;
  bool ready = false;
};

// Nothing means that no printer or no state was found. The name and answers must be the thread's
// own, since the caller may have stopped waiting.
std::optional<ProbeAnswer> probe(std::wstring name, const WindowsSpoolerAnswers& answers) {
  if (spoolerLibrary() == nullptr) return std::nullopt;
  if (name.empty()) {
    std::optional<std::wstring> chosen = defaultPrinter();
    if (!chosen) return std::nullopt;
    name = std::move(*chosen);
  }
  const PrinterHandle printer(name);
  if (!printer) return std::nullopt;
  std::optional<WindowsSpoolerAnswers::PrinterState> state;
  // A supplied printerState replaces only the state: the printer is still opened above and its
  // driver still asked below.
  if (answers.printerState) {
    state = answers.printerState(name);
  } else {
    const std::vector<BYTE> answer = spoolerAnswer([&](BYTE* data, DWORD size, DWORD* needed) {
      return spoolerLibrary()->getPrinter(printer.get(), 2, data, size, needed);
    });
    if (!answer.empty()) {
      const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(answer.data());
      state = WindowsSpoolerAnswers::PrinterState{info->Status, info->Attributes};
    }
  }
  if (!state) return std::nullopt;
  ProbeAnswer probed;
  // Keeps the resolved name, so that the table goes to the printer that was probed even if the
  // default changes in between.
  probed.found = {name, driverTakesText(printer.get())};
  probed.ready = windowsPrinterLetsPrint(state->status, state->attributes);
  return probed;
}

// Threads started by runAside that have not finished, including those nobody waits for any more.
std::atomic<int> callsRunning{0};

void runAside(std::function<void()> work) {
  // Counted before the thread starts, so that there is no moment when a started call is missing
  // from the count.
  ++callsRunning;
  std::thread([work = std::move(work)] {
    work();
    --callsRunning;
  }).detach();
}

// Runs a spooler call on a thread of its own, so that a spooler that does not
// answer, or a break, never holds the program: nothing when the time ran out
// or the session ends. The call goes on by itself then.
template <typename T>
std::optional<T> within(milliseconds time, const WaitBreak& stop, std::function<T()> work) {
  // Shared between this function and the thread: the task must survive a return from here while
  // the call still runs. The future of a packaged_task does not block when it is destroyed, so
  // giving up returns at once.
  auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
  std::future<T> result = task->get_future();
  runAside([task] { (*task)(); });
  const auto until = Clock::now() + time;
  // The result is looked at before the clock and the break, so an answer that is already there is
  // used. With a time of 1000 ms the wait ends at most about one step of 25 ms late.
  while (result.wait_for(kStep) != std::future_status::ready) {
    if (Clock::now() >= until || (stop.giveUp && stop.giveUp())) return std::nullopt;
  }
  return result.get();
}

// Waits the time out unless the session ends first: true then. The spooler's
// waits see no descriptors, so the session is asked every step.
bool sessionEndsBefore(const WaitBreak& stop, Clock::time_point until) {
  return zanto::sessionEndsBefore(
      until, [&] { return stop.giveUp && stop.giveUp(); },
      [](Clock::duration left) {
        std::this_thread::sleep_for(std::min<Clock::duration>(left, kStep));
        return true;
      });
}

// What the thread that sends a job and the program waiting for it share: the
// program gives up on the job by setting abandoned.
struct JobWork {
  // Set by the waiting thread and read by the sending one, hence atomic; it is looked at when the
  // job's progress is asked.
  std::atomic<bool> abandoned{false};
};

// Opens a handle of its own, so it does not depend on one that sending or following used. A
// printer that cannot be opened leaves the job as it is.
void deleteJob(const std::wstring& name, DWORD job) {
  const PrinterHandle printer(name);
  if (printer) spoolerLibrary()->setJob(printer.get(), job, 0, nullptr, JOB_CONTROL_DELETE);
}

// Returns the job's number, or 0 when nothing is left to follow. The RAW type passes the bytes on
// without rendering them.
DWORD sendText(const std::wstring& name, const std::string& bytes) {
  const PrinterHandle printer(name);
  if (!printer) return 0;
  DOC_INFO_1W document{const_cast<wchar_t*>(kJobTitle), nullptr, const_cast<wchar_t*>(L"RAW")};
  const SpoolerLibrary& spool = *spoolerLibrary();
  const DWORD job = spool.startDocPrinter(printer.get(), 1, reinterpret_cast<BYTE*>(&document));
  if (job == 0) return 0;
  bool sent = true;
  // A write may take only part of the bytes, so the rest is offered again from where it stopped. A
  // write that reports success but takes nothing counts as failed, or the loop would not end.
  for (std::size_t at = 0; sent && at < bytes.size();) {
    DWORD written = 0;
    sent = spool.writePrinter(printer.get(), const_cast<char*>(bytes.data() + at),
                              static_cast<DWORD>(bytes.size() - at), &written) &&
           written > 0;
    at += written;
  }
  // endDocPrinter comes first in the condition so that the document is closed even after a failed
  // write. A job cut short is deleted rather than printed in part.
  if (spool.endDocPrinter(printer.get()) && sent) return job;
  spool.setJob(printer.get(), job, 0, nullptr, JOB_CONTROL_DELETE);
  return 0;
}

class DeviceContext {
 public:
  explicit DeviceContext(const std::wstring& name)
      : dc_(CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr)) {}
  ~DeviceContext() {
    if (font_ != nullptr) DeleteObject(font_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;
  HDC get() const { return dc_; }
  // Takes over the font, which the destructor deletes; meant to be called once for each context.
  void use(HFONT font) {
    font_ = font;
    SelectObject(dc_, font);
  }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
};

// Values are in device pixels, the unit in which windowsTextLayout works.
DevicePage devicePage(HDC dc) {
  DevicePage page;
  page.printableWidth = GetDeviceCaps(dc, HORZRES);
  page.printableHeight = GetDeviceCaps(dc, VERTRES);
  page.dpiX = GetDeviceCaps(dc, LOGPIXELSX);
  page.dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  page.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  page.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  page.sheetWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  page.sheetHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  return page;
}

// The table drawn in the printer's own resolution: each character in a cell
// of the layout's width, so that 80 columns take the same room in any font.
DWORD sendPages(const std::wstring& name, const std::string& bytes) {
  DeviceContext dc(name);
  if (dc.get() == nullptr) return 0;
  const std::vector<std::u16string> lines = windowsPageLines(bytes);
  // The layout is settled before StartDocW, so a page without room returns without leaving a job
  // behind.
  const TextLayout layout = windowsTextLayout(devicePage(dc.get()), static_cast<int>(lines.size()));
  if (layout.cellWidth <= 0) return 0;
  // The negative height asks for that character height rather than a cell height, which would
  // include the font's internal leading.
  dc.use(CreateFontW(-layout.glyphHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                     L"Courier New"));
  SetBkMode(dc.get(), TRANSPARENT);
  SetTextAlign(dc.get(), TA_TOP | TA_LEFT | TA_NOUPDATECP);
  DOCINFOW document{};
  document.cbSize = sizeof document;
  document.lpszDocName = kJobTitle;
  const int job = StartDocW(dc.get(), &document);
  if (job <= 0) return 0;
  bool drawn = StartPage(dc.get()) > 0;
  std::vector<INT> cells;
  int row = 0;
  for (const std::u16string& line : lines) {
    if (!drawn) break;
    // The new page starts only when another line is there to draw, so a table that exactly fills a
    // page is not followed by a blank one.
    if (row == layout.linesPerPage) {
      drawn = EndPage(dc.get()) > 0 && StartPage(dc.get()) > 0;
      row = 0;
    }
    if (!line.empty()) {
      // Gives the advance of each character in place of the font's own: with cells of 42, the
      // character at index 10 starts 420 pixels from the left edge. The cast holds because wchar_t
      // has 16 bits on Windows.
      cells.assign(line.size(), layout.cellWidth);
      drawn = drawn && ExtTextOutW(dc.get(), layout.left, layout.top + row * layout.lineHeight, 0,
                                   nullptr, reinterpret_cast<const wchar_t*>(line.data()),
                                   static_cast<UINT>(line.size()), cells.data());
    }
    // Empty lines are not drawn but still take up their row.
    ++row;
  }
  drawn = drawn && EndPage(dc.get()) > 0;
  // The job counts as sent only if each step down to EndDoc succeeded; otherwise AbortDoc ends it
  // and 0 tells the caller that there is no job.
  if (drawn && EndDoc(dc.get()) > 0) return static_cast<DWORD>(job);
  AbortDoc(dc.get());
  return 0;
}

std::optional<std::uint32_t> jobStatus(HANDLE printer, DWORD job) {
  const std::vector<BYTE> answer = spoolerAnswer([&](BYTE* data, DWORD size, DWORD* needed) {
    return spoolerLibrary()->getJob(printer, job, 1, data, size, needed);
  });
  // An empty answer becomes nothing, which windowsJobProgress reads as a job that has left the
  // queue.
  if (answer.empty()) return std::nullopt;
  return reinterpret_cast<const JOB_INFO_1W*>(answer.data())->Status;
}

// Sends the table and follows its job until it is done, fails, the time is
// up (a job still spooling or printing then is on its way) or the program
// gives up on it; a job that does not print is deleted.
bool sendAndFollow(const Found& found, const std::string& bytes,
                   const WindowsSpoolerAnswers& answers, Clock::time_point until,
                   const JobWork& work) {
  const DWORD job = found.takesText ? sendText(found.name, bytes) : sendPages(found.name, bytes);
  if (job == 0) return false;
  const PrinterHandle printer(found.name);
  const bool printed = zanto::followJob(
      until, kFollowStep,
      [&] {
        // Giving up is reported as a failure, so it takes the same way out as a failed job and
        // ends in deleteJob below. It is checked before the spooler is asked anything more.
        if (work.abandoned) return JobProgress::failed;
        std::optional<std::uint32_t> status;
        if (answers.jobStatus) {
          status = answers.jobStatus(found.name, job);
        } else if (printer) {
          status = jobStatus(printer.get(), job);
        }
        return windowsJobProgress(status);
      },
      [](Clock::time_point next) {
        std::this_thread::sleep_until(next);
        return false;
      });
  if (!printed) deleteJob(found.name, job);
  return printed;
}

// Shared by the port and the sink of one printer. Threads receive copies of what they need from
// it, so it has no lock.
struct WindowsState {
  WindowsSpoolerOptions options;
  std::optional<Found> found;  // by the last ready probe
  std::string job;
  bool open = false;
};

class WindowsPort : public PrinterPort {
 public:
  explicit WindowsPort(std::shared_ptr<WindowsState> state) : state_(std::move(state)) {}

  bool isReady(int) override {
    // Cleared before the probe, so a probe that fails or times out also withdraws the result of an
    // earlier one.
    state_->found.reset();
    const WindowsSpoolerOptions& options = state_->options;
    const std::optional<std::optional<ProbeAnswer>> answer = within<std::optional<ProbeAnswer>>(
        milliseconds(options.probeTimeoutMs), options.waitBreak,
        [name = options.printer, answers = options.answers] { return probe(name, answers); });
    // The outer optional is empty when the time ran out or the session ended, the inner one when
    // no printer was found.
    if (!answer || !*answer || !(*answer)->ready) return false;
    state_->found = (*answer)->found;
    return true;
  }

 private:
  std::shared_ptr<WindowsState> state_;
};

class WindowsSink : public PrinterSink {
 public:
  explicit WindowsSink(std::shared_ptr<WindowsState> state) : state_(std::move(state)) {}

  bool begin() override {
    // A device gets the probe's two blanks before the table; so does a
    // printer of text, which prints what a device would.
    state_->job = "  ";
    // Set even when no printer was found; put() and end() check found for themselves. Assigning
    // job above drops whatever an unfinished table left.
    state_->open = true;
    return state_->found.has_value();
  }

  bool put(std::uint8_t byte) override {
    if (!state_->open || !state_->found) return false;
    state_->job.push_back(static_cast<char>(byte));
    return true;
  }

  bool end() override {
    // The exchange comes first, so open is cleared on every path and a second end() returns false.
    if (!std::exchange(state_->open, false) || !state_->found) return false;
    const WindowsSpoolerOptions& options = state_->options;
    const auto begun = Clock::now();
    // Both limits count from begun. With followMs 3000 and submitTimeoutMs 5000 the job is
    // followed until 3 s, while a sending call that hangs is waited for until 8 s.
    const auto until = begun + milliseconds(options.followMs);
    auto work = std::make_shared<JobWork>();
    // Everything is captured by value, work as a shared pointer, because the thread can outlive
    // this call and even the sink.
    auto sent = std::make_shared<std::packaged_task<bool()>>(
        [found = *state_->found, bytes = std::exchange(state_->job, {}), answers = options.answers,
         until, work] { return sendAndFollow(found, bytes, answers, until, *work); });
    std::future<bool> printed = sent->get_future();
    runAside([sent] { (*sent)(); });
    const auto giveUpAt = until + milliseconds(options.submitTimeoutMs);
    bool ok = false;
    for (;;) {
      if (printed.wait_for(kStep) == std::future_status::ready) {
        ok = printed.get();
        break;
      }
      if (Clock::now() >= giveUpAt || (options.waitBreak.giveUp && options.waitBreak.giveUp())) {
        // The follower sees this the next time it asks for the job's progress, normally within its
        // 100 ms step, and then deletes the job. The wait gives it time for that; the result is
        // false either way.
        work->abandoned = true;
        printed.wait_for(kDeleteWait);
        return false;
      }
    }
    // Also counted from begun: with showMs 2000, a job that took 1500 ms leaves 500 ms to wait. A
    // session that ends during this wait does not change the result.
    sessionEndsBefore(options.waitBreak, begun + milliseconds(options.showMs));
    return ok;
  }

 private:
  std::shared_ptr<WindowsState> state_;
};

}  // namespace

// Stays true while a call that was given up on is still running, not only while someone waits for
// one.
bool windowsSpoolerCallsRunning() {
  return callsRunning > 0;
}

Printer makeWindowsSpoolerPrinter(WindowsSpoolerOptions options) {
  auto state = std::make_shared<WindowsState>();
  state->options = std::move(options);
  return {std::make_unique<WindowsSink>(state), std::make_unique<WindowsPort>(state)};
}

}  // namespace zanto
