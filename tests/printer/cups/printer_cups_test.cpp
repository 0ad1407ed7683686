// Printing through a private print spooler: a cupsd of its own on a loopback
// port, with raw queues and queues with drivers whose devices are sockets
// this test listens on.
#ifdef ZANTO_HAVE_CUPS

#include "printer/cups/printer_cups.h"
#include "printer/cups/cups_destination.h"
#include "printer/cups/cups_library.h"
#include "printer/cups/cups_text.h"
#include "printer/linux/printer_setup.h"

#include "printer/support/driverless_printer.h"
#include "printer/support/loopback.h"
#include "printer/support/page_ink.h"
#include "printer/support/private_spooler.h"
#include "printer/support/stalling_proxy.h"
#include "testing/scratch_files.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "console/cp437.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zanto {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// About the size of a printed table: CR LF line ends, a degree sign, the
// page accounting at the end.
std::string tableBytes(bool pageEnd) {
  std::string bytes = "\r\n\r\n\r\n";
  for (int line = 0; line < 24; ++line) {
    bytes +=
        "        Typical Firearm  59\xF8 F  " + std::string(44, static_cast<char>('0' + line % 10));
    bytes += "\r\n";
  }
  bytes += pageEnd ? "\f\r\n" : "\r\n\r\n\r\n";
  return bytes;
}

bool print(Printer& printer, const std::string& bytes) {
  if (!printer.port->isReady(1) || !printer.sink->begin()) return false;
  for (const char c : bytes)
    if (!printer.sink->put(static_cast<std::uint8_t>(c))) return false;
  return printer.sink->end();
}

class Spooler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string cupsd = PrivateSpooler::findCupsd();
    if (cupsd.empty()) return;
    listener = new Listener;
    pdfListener = new Listener;
    psListener = new Listener;
    pageListener = new Listener;
    spareListener = new Listener;
    spooler = new PrivateSpooler(cupsd, listener->port());
    if (!spooler->waitUntilAnswering()) return;
    driverQueues = spooler->addDriverQueue("pdf", kPdfDriver, pdfListener->port()) &&
                   spooler->addDriverQueue("ps", kPostScriptDriver, psListener->port());
    // The page sizes and printers of an office, each queue printing to the
    // page listener; a text-only printer; printers whose filter reports paper
    // out, or fails.
    const int page = pageListener->port();
    const std::string paper = spooler->addFile(
        "paper-out", "#!/bin/sh\necho 'STATE: +media-empty-error' >&2\ncat\n", 0755);
    const std::string broken = spooler->addFile(
        "broken", "#!/bin/sh\ncat >/dev/null\necho 'ERROR: out of order' >&2\nexit 1\n", 0755);
    officeQueues = driverQueues &&
                   spooler->addDriverQueue("pdf-a4", kPdfDriver, page, "PageSize=A4") &&
                   spooler->addDriverQueue("pdf-letter", kPdfDriver, page, "PageSize=Letter") &&
                   spooler->addDriverQueue("ps-a4", kPostScriptDriver, page, "PageSize=A4") &&
                   spooler->addDriverQueue("pdf-edge", spooler->pdfDriverWithoutMargins(), page,
                                           "PageSize=A4") &&
                   spooler->addDriverQueue("pwg", kPwgRasterDriver, page) &&
                   spooler->addDriverQueue("off", kPdfDriver, freeLoopbackPort()) &&
                   spooler->addDriverQueue("text", kTextOnlyDriver, spareListener->port()) &&
                   spooler->addDriverQueue("paper", spooler->pdfDriverWithFilter(paper),
                                           spareListener->port()) &&
                   spooler->addDriverQueue("broken", spooler->pdfDriverWithFilter(broken),
                                           spareListener->port());
  }
  static void TearDownTestSuite() {
    delete spooler;
    delete spareListener;
    delete pageListener;
    delete psListener;
    delete pdfListener;
    delete listener;
    spooler = nullptr;
    spareListener = pageListener = psListener = pdfListener = listener = nullptr;
  }
  void SetUp() override {
    if (spooler == nullptr)
      GTEST_SKIP() << "cupsd not found (Debian package cups): print spooler tests skipped";
    ASSERT_TRUE(spooler->waitUntilAnswering()) << spooler->log();
  }
  // The driver queues need cups-filters, its core drivers and Ghostscript.
  void needDriverQueues() const {
    ASSERT_TRUE(driverQueues) << "driver queues not made: are cups-filters, "
                                 "cups-filters-core-drivers and ghostscript installed?\n"
                              << spooler->log();
  }

  void needOfficeQueues() const {
    ASSERT_NO_FATAL_FAILURE(needDriverQueues());
    ASSERT_TRUE(officeQueues) << spooler->log();
  }

  static CupsOptions queue(const char* name) {
    CupsOptions options;
    options.queue = name;
    options.probeTimeoutMs = 500;
    options.submitTimeoutMs = 2000;
    options.showMs = 0;  // the message's least time is the program's, not the tests'
    return options;
  }
  static void adminOk(const char* tool, const char* queue) {
    ASSERT_EQ(spooler->admin(tool, queue), 0) << tool << " " << queue;
  }
  std::string standInContents() const { return fileContents(standIn); }

  static inline Listener* listener = nullptr;  // of the raw queues
  static inline Listener* pdfListener = nullptr;
  static inline Listener* psListener = nullptr;
  static inline Listener* pageListener = nullptr;   // of the office queues
  static inline Listener* spareListener = nullptr;  // of the text-only and failing ones
  static inline PrivateSpooler* spooler = nullptr;
  static inline bool driverQueues = false;
  static inline bool officeQueues = false;
  ScratchDir scratch;
  std::string standIn = scratch.file("printer.txt");
};

// A user's own client files, beside the private spooler: lpoptions writes
// them (as root it would write the system's file, so it is pointed at the
// user's), and the library reads them once per thread, so what is printed as
// that user goes out from a thread of its own.
class UserHome {
 public:
  explicit UserHome(const PrivateSpooler& spooler) : server_(spooler.server()) {
    std::filesystem::create_directories(home_.path() + "/.cups");
  }
  int lpoptions(const std::string& arguments) const {
    return std::system(("HOME=" + home_.path() + " CUPS_SERVERROOT=" + home_.path() +
                        "/.cups lpoptions -h " + server_ + " " + arguments + " >/dev/null")
                           .c_str());
  }
  void run(const std::function<void()>& work) const {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("CUPS_SERVER", server_.c_str(), 1);
    std::thread(work).join();
    ::unsetenv("CUPS_SERVER");
    if (oldHome != nullptr) ::setenv("HOME", savedHome.c_str(), 1);
  }

 private:
  ScratchDir home_;
  std::string server_;
};

TEST_F(Spooler, JobHoldsExactlyWhatTheDeviceFileReceives) {
  Printer device = makeDevicePrinter({.path = standIn, .createIfMissing = true});
  Printer cups = makeCupsPrinter(queue(""));
  const std::string table = tableBytes(false);

  ASSERT_TRUE(print(device, table));
  const auto probed = Clock::now();
  ASSERT_TRUE(cups.port->isReady(1));
  const auto begun = Clock::now();
  ASSERT_TRUE(cups.sink->begin());
  for (const char c : table) ASSERT_TRUE(cups.sink->put(static_cast<std::uint8_t>(c)));
  ASSERT_TRUE(cups.sink->end()) << cupsLastErrorString();
  RecordProperty("probe_ms", std::to_string(Ms(begun - probed).count()));
  RecordProperty("table_bytes", std::to_string(table.size()));
  RecordProperty("begin_to_submitted_ms", std::to_string(Ms(Clock::now() - begun).count()));

  const std::optional<std::string> job = listener->nextJob();
  ASSERT_TRUE(job.has_value()) << spooler->log();
  EXPECT_EQ(*job, standInContents());
  EXPECT_EQ(job->substr(0, 2), "  ");
}

// Under an address-space limit (ulimit -v) that leaves no room for a
// thread's stack, the job goes out without the thread that shuts its
// connection down at the deadline, and the process goes on. In a child, so
// the limit binds nothing else; the library is loaded before it, as the
// program's first Print loads it.
TEST_F(Spooler, PrintsWhereNoThreadCanStart) {
  ASSERT_NE(loadCupsLibrary(), nullptr);
  Printer cups = makeCupsPrinter(queue(""));
  pthread_attr_t attributes;
  std::size_t stack = 0;
  ASSERT_EQ(::pthread_getattr_default_np(&attributes), 0);
  ::pthread_attr_getstacksize(&attributes, &stack);
  ::pthread_attr_destroy(&attributes);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for the job's own allocations, not for a stack.
    const auto pages = std::strtoull(fileContents("/proc/self/statm").c_str(), nullptr, 10);
    const rlim_t room = std::min<rlim_t>(4 << 20, stack / 2);
    const rlimit limit{pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + room, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    // Stacks the process keeps from threads that ended would be used again:
    // threads that wait for good take them, until no other can start.
    int parking[2];
    if (::pipe(parking) != 0) ::_exit(2);
    std::vector<std::thread> parked;
    try {
      while (parked.size() < 1000)
        parked.emplace_back([fd = parking[0]] {
          char byte;
          [[maybe_unused]] const ssize_t never = ::read(fd, &byte, 1);
        });
      ::_exit(3);  // the limit leaves room for a thread after all
    } catch (const std::system_error&) {
    }
    ::_exit(print(cups, "tight\r\n") ? 0 : 1);
  }
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the child printing under the limit did not end in 20 s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), 3) << "a thread could still start under the limit";
  EXPECT_EQ(WEXITSTATUS(status), 0) << spooler->log();
  EXPECT_EQ(listener->nextJob(), "  tight\r\n");
}

TEST_F(Spooler, TwoPrintsInARowAreTwoJobsInOrder) {
  Printer device = makeDevicePrinter({.path = standIn, .createIfMissing = true});
  Printer cups = makeConfiguredPrinter("cups:table");
  std::string jobs;
  for (const bool pageEnd : {false, true}) {
    ASSERT_TRUE(print(device, tableBytes(pageEnd)));
    ASSERT_TRUE(print(cups, tableBytes(pageEnd)));
    const std::optional<std::string> job = listener->nextJob();
    ASSERT_TRUE(job.has_value()) << spooler->log();
    jobs += *job;
  }
  EXPECT_EQ(jobs, standInContents());
  EXPECT_EQ(jobs.substr(jobs.size() - 3), "\f\r\n");
}

TEST_F(Spooler, StoppedRejectingOrUnknownQueuesAreNotReady) {
  adminOk("cupsdisable", "held");
  adminOk("cupsreject", "closed");
  for (const char* name : {"held", "closed", "no-such-queue"}) {
    SCOPED_TRACE(name);
    Printer cups = makeCupsPrinter(queue(name));
    EXPECT_FALSE(cups.port->isReady(1));
  }
  adminOk("cupsenable", "held");
  adminOk("cupsaccept", "closed");
  EXPECT_TRUE(makeCupsPrinter(queue("held")).port->isReady(1));
  EXPECT_TRUE(makeCupsPrinter(queue("closed")).port->isReady(1));
}

// A class passes the job to a member: the class of line printers gets the
// device file's bytes, code page and form feed, not the page printer's text.
TEST_F(Spooler, ClassOfRawQueuesGetsWhatTheDeviceFileReceives) {
  Listener line;
  ASSERT_TRUE(spooler->addRawQueue("line-a", line.port()) &&
              spooler->addRawQueue("line-b", line.port()) &&
              spooler->addClass("lines", {"line-a", "line-b"}))
      << spooler->log();
  Printer device = makeDevicePrinter({.path = standIn, .createIfMissing = true});
  Printer cups = makeCupsPrinter(queue("lines"));
  std::string jobs;
  for (const bool pageEnd : {false, true}) {
    ASSERT_TRUE(print(device, tableBytes(pageEnd)));
    ASSERT_TRUE(print(cups, tableBytes(pageEnd))) << spooler->log();
    const std::optional<std::string> job = line.nextJob();
    ASSERT_TRUE(job.has_value()) << spooler->log();
    jobs += *job;
  }
  EXPECT_EQ(jobs, standInContents());
}

// A class of page printers is laid out for its members' sheets: all Letter,
// as on Letter; Letter and A4, to fit either.
TEST_F(Spooler, ClassOfPageQueuesIsLaidOutForItsMembersPaper) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  ASSERT_TRUE(
      spooler->addDriverQueue("pdf-letter-b", kPdfDriver, pageListener->port(), "PageSize=Letter"))
      << spooler->log();
  struct Case {
    const char* name;
    std::vector<std::string> members;
    const char* cpi;
    const char* lpi;
  };
  const Case cases[] = {
      {"letters", {"pdf-letter", "pdf-letter-b"}, "10", "6"},
      {"a4-and-letter", {"pdf-a4", "pdf-letter"}, "12", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(spooler->addClass(c.name, c.members)) << spooler->log();
    Printer cups = makeCupsPrinter(queue(c.name));
    EXPECT_TRUE(print(cups, workedExampleBytes())) << spooler->log();
    const int job = spooler->lastJobId();
    EXPECT_EQ(spooler->jobAttribute(job, "cpi"), c.cpi);
    EXPECT_EQ(spooler->jobAttribute(job, "lpi"), c.lpi);
    // The Generic PDF driver's own margins, wider than the least.
    EXPECT_EQ(spooler->jobAttribute(job, "page-left"), "18");
    EXPECT_EQ(spooler->jobAttribute(job, "page-top"), "36");
    const std::optional<std::string> page = pageListener->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(page.has_value()) << spooler->log();
    EXPECT_EQ(pdfPageCount(*page), 1);
  }
}

// Members that are disabled or refuse jobs get none from their class: with
// none left that can print, neither can the class.
TEST_F(Spooler, ClassWhoseMembersCannotPrintIsNotReady) {
  Listener line;
  ASSERT_TRUE(spooler->addRawQueue("pair-a", line.port()) &&
              spooler->addRawQueue("pair-b", line.port()) &&
              spooler->addClass("pair", {"pair-a", "pair-b"}))
      << spooler->log();
  struct Step {
    const char* tool;
    const char* member;
    bool ready;  // the class, after the step
  };
  const Step steps[] = {
      {"cupsdisable", "pair-a", true}, {"cupsreject", "pair-b", false},
      {"cupsaccept", "pair-b", true},  {"cupsdisable", "pair-b", false},
      {"cupsenable", "pair-a", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.tool) + " " + step.member);
    adminOk(step.tool, step.member);
    EXPECT_EQ(makeCupsPrinter(queue("pair")).port->isReady(1), step.ready);
  }
  adminOk("cupsenable", "pair-b");
}

TEST_F(Spooler, JobRefusedAfterTheProbeFailsTheTable) {
  Printer cups = makeCupsPrinter(queue("closed"));
  ASSERT_TRUE(cups.port->isReady(1));
  adminOk("cupsreject", "closed");
  ASSERT_TRUE(cups.sink->begin());
  EXPECT_TRUE(cups.sink->put('x'));
  EXPECT_FALSE(cups.sink->end());
  adminOk("cupsaccept", "closed");
}

TEST_F(Spooler, AutoFallsBackToTheDefaultQueueWithoutTheDevice) {
  Printer printer = makeAutoPrinter({.path = standIn + ".absent"}, makeCupsPrinter(queue("")));
  ASSERT_TRUE(print(printer, "auto\r\n"));
  EXPECT_EQ(listener->nextJob(), "  auto\r\n");
}

// What a page printer gets: the same text with its glyphs, less a form feed
// that only ends the document and would feed a blank sheet.
std::string asPrintedText(std::string bytes) {
  for (std::size_t at; (at = bytes.find('\xF8')) != std::string::npos;) bytes.replace(at, 1, "°");
  if (bytes.ends_with("\f\r\n")) bytes.resize(bytes.size() - 3);
  return bytes;
}

TEST_F(Spooler, PdfQueuePrintsEachTableOnOnePage) {
  ASSERT_NO_FATAL_FAILURE(needDriverQueues());
  for (const bool pageEnd : {false, true}) {
    SCOPED_TRACE(pageEnd ? "the second table of a page" : "the first table of a page");
    Printer cups = makeCupsPrinter(queue("pdf"));
    const std::string table = tableBytes(pageEnd);
    ASSERT_TRUE(print(cups, table)) << cupsLastErrorString();
    EXPECT_EQ(spooler->lastKeptDocument(), asPrintedText("  " + table));

    const std::optional<std::string> pdf = pdfListener->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(pdf.has_value()) << spooler->log();
    EXPECT_LT(pdf->find("%PDF-"), 1024u);  // after the driver's job-control header
    EXPECT_EQ(pdfPageCount(*pdf), 1);
    // Every line is on the page: a text filter given code-page bytes stops at
    // the first one above 127. The filter's embedded font has its own glyph
    // codes, so the lines are counted, not read.
    EXPECT_EQ(nonEmptyLines(pdfText(*pdf)), 24);
  }
}

TEST_F(Spooler, PostScriptQueuePrintsATableOnOnePage) {
  ASSERT_NO_FATAL_FAILURE(needDriverQueues());
  Printer cups = makeConfiguredPrinter("cups:ps");
  const std::string table = tableBytes(true);
  ASSERT_TRUE(print(cups, table)) << cupsLastErrorString();
  EXPECT_EQ(spooler->lastKeptDocument(), asPrintedText("  " + table));
  const std::optional<std::string> ps = psListener->nextJob(std::chrono::seconds(60));
  ASSERT_TRUE(ps.has_value()) << spooler->log();
  EXPECT_EQ(postScriptPageCount(*ps), 1) << ps->substr(0, 200);
}

// The sheet is the one wanted (width and height in points), it has as many
// lines of text as the report, and no ink falls in the margins.
void expectWholeLinesInside(const PageInk& ink, std::pair<int, int> sheet, int lines, int sides,
                            int topBottom) {
  EXPECT_NEAR(ink.width, sheet.first, 1);
  EXPECT_NEAR(ink.height, sheet.second, 1);
  EXPECT_EQ(ink.lines, lines);
  EXPECT_GE(ink.left, sides);
  EXPECT_GE(ink.right, sides);
  EXPECT_GE(ink.top, topBottom);
  EXPECT_GE(ink.bottom, topBottom);
}

TEST_F(Spooler, EveryLineOfTheTableIsOneLineInsideThePrintableArea) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  const std::string table = workedExampleBytes();
  ASSERT_NE(table.find(std::string(80, '=')), std::string::npos);
  const int lines = nonEmptyLines(printedText(table));
  struct Case {
    const char* queue;
    bool postScript;
    int width, height;     // the sheet, in points
    int sides, topBottom;  // its unprintable margins as the driver declares them, or the least
  };
  const Case cases[] = {
      {"pdf-a4", false, 595, 842, 18, 36},
      {"pdf-letter", false, 612, 792, 18, 36},
      {"ps-a4", true, 595, 842, 18, 18},      // declares 12
      {"pdf-edge", false, 595, 842, 18, 18},  // declares none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    Printer cups = makeCupsPrinter(queue(c.queue));
    ASSERT_TRUE(print(cups, table)) << cupsLastErrorString();
    const std::optional<std::string> page = pageListener->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(page.has_value()) << spooler->log();
    const PageInk ink = c.postScript ? postScriptFirstPageInk(*page) : pdfFirstPageInk(*page);
    ASSERT_GE(ink.lines, 0) << "not rendered: are poppler-utils and ghostscript installed?";
    if (!c.postScript) {
      EXPECT_EQ(pdfPageCount(*page), 1);
    }
    expectWholeLinesInside(ink, {c.width, c.height}, lines, c.sides, c.topBottom);
    if (c.queue == std::string_view("pdf-a4")) {
      const std::string png = std::string(ZANTO_BINARY_DIR) + "/printed-a4-page.png";
      EXPECT_TRUE(pdfFirstPageToPng(*page, png));
    }
  }
}

// The Generic PDF driver with A4 as its default sheet, to give a driverless
// printer an A4 sheet and its margins.
std::string pdfDriverOnA4() {
  std::ifstream in(kPdfDriver);
  std::string ppd;
  for (std::string line; std::getline(in, line);) {
    for (const char* key : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
      if (line.starts_with("*Default" + std::string(key) + ":"))
        line = "*Default" + std::string(key) + ": A4";
    ppd += line + "\n";
  }
  return ppd;
}

// A driverless queue has no driver of its own: CUPS asks the printer for its
// sheet, margins and formats, and the text is laid out and made into the
// printer's PDF or raster by the server's filters. What reaches the printer
// is read back.
TEST_F(Spooler, DriverlessQueuesKeepEveryLineOfTheTableOnOneLine) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  if (!DriverlessPrinter::installed())
    GTEST_SKIP() << "ippeveprinter (cups-ipp-utils) or dbus-daemon not installed";
  const std::string a4 = spooler->addFile("driverless-a4.ppd", pdfDriverOnA4(), 0644);
  const std::string table = workedExampleBytes();
  const int lines = nonEmptyLines(printedText(table));
  struct Case {
    const char* queue;
    bool onA4;          // otherwise the printer's own Letter sheet with quarter-inch margins
    bool raster;        // what reaches it: a PWG raster, otherwise a PDF
    int width, height;  // the sheet, in points
    int sides, topBottom;
    const char* cpi;
  };
  const Case cases[] = {
      {"everywhere-letter", false, true, 612, 792, 18, 18, "10"},
      {"everywhere-a4", true, false, 595, 842, 18, 36, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    DriverlessPrinter printer(c.onA4 ? a4 : "");
    ASSERT_TRUE(printer.waitUntilAnswering()) << printer.log();
    ASSERT_TRUE(spooler->addQueue(c.queue, printer.uri(), "-m everywhere")) << spooler->log();
    Printer cups = makeCupsPrinter(queue(c.queue));
    ASSERT_TRUE(print(cups, table)) << cupsLastErrorString();
    const int job = spooler->lastJobId();
    EXPECT_EQ(spooler->jobAttribute(job, "cpi"), c.cpi);
    EXPECT_EQ(spooler->jobAttribute(job, "page-left"), std::to_string(c.sides));
    EXPECT_EQ(spooler->jobAttribute(job, "page-top"), std::to_string(c.topBottom));
    const std::optional<std::string> page = printer.nextDocument(std::chrono::seconds(60));
    ASSERT_TRUE(page.has_value()) << spooler->log() << printer.log();
    const PageInk ink = c.raster ? pwgRasterFirstPageInk(*page) : pdfFirstPageInk(*page);
    ASSERT_GE(ink.lines, 0) << "not a page: " << page->substr(0, 8);
    expectWholeLinesInside(ink, {c.width, c.height}, lines, c.sides, c.topBottom);
  }
}

// The PDF writer (printer-driver-cups-pdf) makes each job a PDF file. It
// reads its settings only from /etc/cups, so its own spooler sees a
// directory of the test's there, which sends the files to the test.
TEST(PdfWriterQueue, EveryLineOfTheTableIsOneLineOnItsPdf) {
  const std::string cupsd = PrivateSpooler::findCupsd();
  if (cupsd.empty() || ::access(kPdfWriterBackend, F_OK) != 0 ||
      ::access(kPdfWriterDriver, R_OK) != 0 || ::access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "cupsd or the PDF writer (printer-driver-cups-pdf) not installed";
  // Installed is not enough: its backend is mode 0700 root, so only a
  // server run by root may start it, and the stand-in /etc/cups needs a
  // mount namespace, which only root may make.
  if (::geteuid() != 0)
    GTEST_SKIP() << "the PDF writer's backend " << kPdfWriterBackend
                 << " is mode 0700 root: this test runs only as root";
  // In a chroot the root is no mount point, so no mount namespace can be made
  // private, and a stand-in bound over /etc/cups would reach the outer one.
  if (std::system("/usr/bin/unshare -m --propagation private /bin/true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no private mount namespace can be made here (in a chroot / is no mount "
                    "point), which the stand-in /etc/cups needs";
  const ScratchDir scratch;
  const std::string etc = scratch.file("etc-cups"), out = scratch.file("pdf");
  std::filesystem::create_directories(etc);
  std::filesystem::create_directories(out);
  std::ofstream(etc + "/cups-pdf.conf")
      << "Out " << out << "\nAnonDirName " << out << "\nSpool " << scratch.file("spool") << "\nLog "
      << scratch.file("log") << "\nGrp lp\n";
  const Listener unused;
  const PrivateSpooler writer(cupsd, unused.port(), etc);
  ASSERT_TRUE(writer.waitUntilAnswering()) << writer.log();
  const std::string table = workedExampleBytes();
  const int lines = nonEmptyLines(printedText(table));
  struct Case {
    const char* queue;
    const char* size;
    int width, height;  // the sheet, in points; the driver declares no margins
    const char* cpi;
  };
  const Case cases[] = {
      {"writer-a4", "A4", 595, 842, "12"},
      {"writer-letter", "Letter", 612, 792, "10"},
  };
  std::vector<std::string> taken;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    ASSERT_TRUE(writer.addQueue(c.queue, "cups-pdf:/",
                                std::string("-P ") + kPdfWriterDriver + " -o PageSize=" + c.size))
        << writer.log();
    CupsOptions options;
    options.queue = c.queue;
    options.showMs = 0;
    Printer cups = makeCupsPrinter(options);
    ASSERT_TRUE(print(cups, table)) << cupsLastErrorString();
    EXPECT_EQ(writer.jobAttribute(writer.lastJobId(), "cpi"), c.cpi);
    const std::optional<std::string> pdf = nextWholeFile(out, taken, std::chrono::seconds(60));
    ASSERT_TRUE(pdf.has_value()) << writer.log() << fileContents(scratch.file("log/cups-pdf_log"));
    EXPECT_EQ(pdfPageCount(*pdf), 1);
    expectWholeLinesInside(pdfFirstPageInk(*pdf), {c.width, c.height}, lines, 18, 18);
  }
}

// The generic PWG raster driver declares borderless pages; its raster is not
// read back here, the layout the job carried is.
TEST_F(Spooler, RasterQueueDeclaringNoMarginsGetsAQuarterInch) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  Printer cups = makeCupsPrinter(queue("pwg"));
  ASSERT_TRUE(print(cups, workedExampleBytes())) << cupsLastErrorString();
  ASSERT_TRUE(pageListener->nextJob(std::chrono::seconds(60)).has_value()) << spooler->log();
  const int job = spooler->lastJobId();
  for (const char* margin : {"page-left", "page-right", "page-top", "page-bottom"})
    EXPECT_EQ(spooler->jobAttribute(job, margin), "18") << margin;
  EXPECT_EQ(spooler->jobAttribute(job, "cpi"), "10");  // the driver's default is Letter
}

TEST_F(Spooler, TextOnlyQueueGetsWhatTheDeviceFileReceives) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  Printer device = makeDevicePrinter({.path = standIn, .createIfMissing = true});
  Printer cups = makeCupsPrinter(queue("text"));
  const std::string table = workedExampleBytes() + "\f\r\n";
  ASSERT_TRUE(print(device, table));
  ASSERT_TRUE(print(cups, table)) << cupsLastErrorString();
  const std::optional<std::string> job = spareListener->nextJob(std::chrono::seconds(30));
  ASSERT_TRUE(job.has_value()) << spooler->log();
  EXPECT_EQ(*job, standInContents());
  EXPECT_NE(job->find("\xF8"), std::string::npos);
}

// The filter reports paper out and prints all the same: the condition stays
// on the queue after the job, with nothing to report it gone. While the job
// runs it is a printer waiting for paper, not a failed Print; on the idle
// queue afterwards it does not refuse the next one.
TEST_F(Spooler, PaperOutLeftOnAnIdleQueueDoesNotStopTheNextPrint) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  Printer cups = makeCupsPrinter(queue("paper"));
  ASSERT_TRUE(cups.port->isReady(1));
  ASSERT_TRUE(cups.sink->begin());
  ASSERT_TRUE(cups.sink->put('x'));
  EXPECT_TRUE(cups.sink->end());
  for (int i = 0; i < 300 && spooler->activeJobs() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(spooler->activeJobs(), 0);
  EXPECT_EQ(spooler->jobState(spooler->lastJobId()), IPP_JSTATE_COMPLETED);
  EXPECT_TRUE(cups.port->isReady(1));
  while (spareListener->nextJob(std::chrono::seconds(1))) {
  }
}

// A printer out of paper holds the job until paper is in, then prints it.
// Meanwhile the Print is on its way, not failed, and the busy queue that
// waits refuses the next; once it is printed, the next Print goes through.
TEST_F(Spooler, PrinterWaitingForPaperPrintsOnceItIsBack) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  // Run by the server as the queue's filter (the document is its sixth
  // argument); the paper is in once the file named loaded exists.
  const std::string loaded = spooler->addFile("paper-tray", "", 0644) + ".loaded";
  const std::string filter = spooler->addFile(
      "paper-wait",
      "#!/bin/sh\necho 'STATE: +media-empty-error' >&2\nwhile [ ! -e " + loaded +
          " ]; do sleep 0.1; done\necho 'STATE: -media-empty-error' >&2\ncat \"${6:--}\"\n",
      0755);
  ASSERT_TRUE(spooler->addDriverQueue("paper-wait", spooler->pdfDriverWithFilter(filter),
                                      spareListener->port()))
      << spooler->log();
  CupsOptions options = queue("paper-wait");
  options.followMs = 20000;
  Printer cups = makeCupsPrinter(options);
  const auto start = Clock::now();
  EXPECT_TRUE(print(cups, "first\r\n"));
  const auto took = Clock::now() - start;
  RecordProperty("paper_out_print_ms", std::to_string(Ms(took).count()));
  EXPECT_LT(took, std::chrono::seconds(10));  // not the 20 s it is followed at most
  const int job = spooler->lastJobId();
  EXPECT_EQ(spooler->activeJobs(), 1);
  EXPECT_FALSE(cups.port->isReady(1));

  std::ofstream(loaded) << "paper\n";
  const std::optional<std::string> printed = spareListener->nextJob(std::chrono::seconds(30));
  ASSERT_TRUE(printed.has_value()) << spooler->log();
  EXPECT_NE(printed->find("first"), std::string::npos);
  for (int i = 0; i < 100 && spooler->activeJobs() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(spooler->jobState(job), IPP_JSTATE_COMPLETED);
  EXPECT_TRUE(print(cups, "second\r\n"));
  const std::optional<std::string> next = spareListener->nextJob(std::chrono::seconds(30));
  ASSERT_TRUE(next.has_value()) << spooler->log();
  EXPECT_NE(next->find("second"), std::string::npos);
}

// The user's own options hold every job: the Print is on its way at once,
// not followed for its time, and the job waits on the server.
TEST_F(Spooler, JobHeldByTheUsersOwnOptionsReturnsAtOnce) {
  const UserHome user(*spooler);
  ASSERT_EQ(user.lpoptions("-p held -o job-hold-until=indefinite"), 0);
  bool printed = false;
  Clock::duration took{};
  user.run([&] {
    CupsOptions options = queue("held");
    options.followMs = 20000;
    Printer cups = makeCupsPrinter(options);
    const auto start = Clock::now();
    printed = print(cups, "held\r\n");
    took = Clock::now() - start;
  });
  EXPECT_TRUE(printed);
  RecordProperty("held_print_ms", std::to_string(Ms(took).count()));
  EXPECT_LT(took, std::chrono::seconds(10));  // not the 20 s it is followed at most
  EXPECT_EQ(spooler->jobState(spooler->lastJobId()), IPP_JSTATE_HELD);
  EXPECT_EQ(spooler->admin("cancel -a", "held"), 0);
}

TEST_F(Spooler, FailingFilterFailsThePrintAndLeavesNoJob) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  CupsOptions options = queue("broken");
  options.followMs = 3000;
  Printer cups = makeCupsPrinter(options);
  EXPECT_FALSE(print(cups, workedExampleBytes()));
  const int job = spooler->lastJobId();
  EXPECT_EQ(spooler->jobState(job), IPP_JSTATE_CANCELED) << spooler->log();
  EXPECT_EQ(spooler->activeJobs(), 0);
  EXPECT_EQ(spareListener->nextJob(std::chrono::seconds(0)), std::nullopt);
}

// The server takes Create-Job and then stops answering; the job is canceled
// on a fresh connection.
TEST_F(Spooler, StallAfterCreateJobFailsThePrintAndCancelsTheJob) {
  const std::string direct = spooler->server();
  StallingProxy proxy(std::atoi(direct.substr(direct.rfind(':') + 1).c_str()));
  CupsOptions options = queue("table");
  options.submitTimeoutMs = 1000;
  Printer cups = makeCupsPrinter(options);
  cupsSetServer(direct.c_str());
  ASSERT_TRUE(cups.port->isReady(1));
  cupsSetServer(proxy.server().c_str());
  ASSERT_TRUE(cups.sink->begin());
  ASSERT_TRUE(cups.sink->put('x'));
  const auto start = Clock::now();
  EXPECT_FALSE(cups.sink->end());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // a hang guard
  cupsSetServer(direct.c_str());
  const std::vector<int> operations = proxy.operations();
  EXPECT_NE(std::find(operations.begin(), operations.end(), IPP_OP_CREATE_JOB), operations.end());
  ASSERT_FALSE(operations.empty());
  EXPECT_EQ(operations.back(), IPP_OP_CANCEL_JOB);
  EXPECT_EQ(spooler->jobState(spooler->lastJobId()), IPP_JSTATE_CANCELED);
  EXPECT_EQ(spooler->activeJobs(), 0);
  EXPECT_EQ(listener->nextJob(std::chrono::seconds(0)), std::nullopt);
}

// A printer nobody answers for keeps its job printing; a signal to the
// session while the job is followed ends the wait at once, and the job is
// canceled.
TEST_F(Spooler, SessionEndingWhileTheJobIsFollowedCancelsIt) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  int wake[2];
  ASSERT_EQ(::pipe(wake), 0);
  CupsOptions options = queue("off");
  options.showMs = 20000;
  options.followMs = 20000;
  // As the terminal's: the signal is taken from the pipe when it is first
  // seen, and the session stays ending.
  bool ending = false;
  options.waitBreak = {wake[0], -1, [&] {
                         char signal = 0;
                         pollfd in{wake[0], POLLIN, 0};
                         if (::poll(&in, 1, 0) > 0 && ::read(wake[0], &signal, 1) == 1)
                           ending = true;
                         return ending;
                       }};
  Printer cups = makeCupsPrinter(options);
  ASSERT_TRUE(cups.port->isReady(1));
  ASSERT_TRUE(cups.sink->begin());
  ASSERT_TRUE(cups.sink->put('x'));
  std::thread signal([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::write(wake[1], "!", 1), 1);
  });
  const auto start = Clock::now();
  EXPECT_FALSE(cups.sink->end());
  const auto took = Clock::now() - start;
  signal.join();
  // Not the 20 s it would follow the job, nor the 20 s the message stands.
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_EQ(spooler->jobState(spooler->lastJobId()), IPP_JSTATE_CANCELED);
  EXPECT_EQ(spooler->activeJobs(), 0);
  ::close(wake[0]);
  ::close(wake[1]);
}

// A user's own options (lpoptions -p QUEUE -o ...) reach the job and win
// over the layout the program chooses. The library reads the user's files
// once per thread, so the job goes out from a thread of its own.
TEST_F(Spooler, UsersOwnOptionsReachTheJobAndWin) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  const UserHome user(*spooler);
  const auto lpoptions = [&](const std::string& arguments) { return user.lpoptions(arguments); };
  ASSERT_EQ(lpoptions("-p pdf-a4 -o cpi=15"), 0);
  ASSERT_EQ(lpoptions("-p pdf-letter -o media=A4"), 0);      // the layout follows the page chosen
  ASSERT_EQ(lpoptions("-p pwg -o page-left=72"), 0);         // and the margins chosen
  ASSERT_EQ(lpoptions("-p ps-a4 -o media=letter,auto"), 0);  // as the spooler's own manual has it
  ASSERT_EQ(lpoptions("-p pdf-a4/small -o cpi=17"), 0);      // an instance, named as lp -d takes it
  bool printed = false;
  int letterJob = 0;
  user.run([&] {
    Printer letter = makeCupsPrinter(queue("pdf-letter"));
    printed = print(letter, workedExampleBytes());
    letterJob = spooler->lastJobId();
    Printer cups = makeCupsPrinter(queue("pdf-a4"));
    printed = printed && print(cups, workedExampleBytes());
    Printer pwg = makeCupsPrinter(queue("pwg"));
    printed = printed && print(pwg, workedExampleBytes());
    Printer ps = makeCupsPrinter(queue("ps-a4"));
    printed = printed && print(ps, workedExampleBytes());
    Printer small = makeCupsPrinter(queue("pdf-a4/small"));
    printed = printed && print(small, workedExampleBytes());
  });
  ASSERT_TRUE(printed);
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(pageListener->nextJob(std::chrono::seconds(60)).has_value());
  EXPECT_EQ(spooler->jobAttribute(letterJob, "media"), "A4");
  EXPECT_EQ(spooler->jobAttribute(letterJob, "cpi"), "12");
  const int job = spooler->lastJobId() - 3;
  EXPECT_EQ(spooler->jobAttribute(job, "cpi"), "15");
  EXPECT_EQ(spooler->jobAttribute(job, "lpi"), "7");  // the program's own, for A4
  EXPECT_EQ(spooler->jobAttribute(job, "page-left"), "18");
  // Letter, whose 10 to the inch no longer fit beside the user's inch.
  EXPECT_EQ(spooler->jobAttribute(job + 1, "page-left"), "72");
  EXPECT_EQ(spooler->jobAttribute(job + 1, "cpi"), "12");
  // Letter on the A4 queue, named in lower case with a paper source.
  EXPECT_EQ(spooler->jobAttribute(job + 2, "cpi"), "10");
  EXPECT_EQ(spooler->jobAttribute(job + 3, "cpi"), "17");
}

// The sheet a job prints on when the server's defaults and the user's own
// options name it in different ways: media (what lpadmin -o media-default
// sets) and PageSize (a driver's name). The page is rendered and every line
// must be whole on the sheet it came out on.
TEST_F(Spooler, TheLayoutIsForTheSheetTheJobPrintsOn) {
  ASSERT_NO_FATAL_FAILURE(needOfficeQueues());
  const UserHome user(*spooler);
  struct Case {
    const char* queue;
    const char* server;  // lpadmin -o, after the driver's Letter default
    const char* user;    // lpoptions -o, empty for none
    int width, height;   // the sheet it prints on, in points
  };
  const Case cases[] = {
      {"server-media-user-pagesize", "media-default=A4", "PageSize=A5", 420, 595},
      {"letter-media-user-pagesize", "media-default=Letter", "PageSize=A4", 595, 842},
      {"server-media-user-media", "media-default=A4", "media=A5", 420, 595},
      {"server-pagesize-user-media", "PageSize-default=A4", "media=A5", 420, 595},
      {"user-both", "media-default=Letter", "media=A4 -o PageSize=A5", 420, 595},
      {"server-both", "media-default=A4 -o PageSize-default=A5", "", 420, 595},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(spooler->addDriverQueue(c.queue, kPdfDriver, pageListener->port(), c.server))
        << c.queue << spooler->log();
    if (*c.user != '\0') {
      ASSERT_EQ(user.lpoptions(std::string("-p ") + c.queue + " -o " + c.user), 0);
    }
  }
  const std::string table = workedExampleBytes();
  std::vector<bool> printed;
  user.run([&] {
    for (const Case& c : cases) {
      Printer cups = makeCupsPrinter(queue(c.queue));
      printed.push_back(print(cups, table));
    }
  });
  const int lines = nonEmptyLines(printedText(table));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.queue);
    EXPECT_TRUE(printed[i]);
    const std::optional<std::string> page = pageListener->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(page.has_value()) << spooler->log();
    const PageInk ink = pdfFirstPageInk(*page);
    ASSERT_GE(ink.lines, 0) << "not rendered: are poppler-utils and ghostscript installed?";
    EXPECT_EQ(pdfPageCount(*page), 1);
    expectWholeLinesInside(ink, {c.width, c.height}, lines, 18, 18);
  }
}

// A server that keeps no job history forgets each job as it completes, and
// is asked about it after that: the job printed, each table as a device file
// gets it, and the second still ends its page.
TEST(NoJobHistory, AJobTheServerForgetsOnceItIsDonePrinted) {
  const std::string cupsd = PrivateSpooler::findCupsd();
  if (cupsd.empty()) GTEST_SKIP() << "cupsd not found (Debian package cups)";
  Listener raw;
  PrivateSpooler spooler(cupsd, raw.port(), "", "PreserveJobHistory No\n");
  ASSERT_TRUE(spooler.waitUntilAnswering()) << spooler.log();
  CupsOptions options;
  options.queue = "table";
  options.showMs = 0;
  Printer cups = makeCupsPrinter(options);
  for (const bool pageEnd : {false, true}) {
    SCOPED_TRACE(pageEnd ? "second table" : "first table");
    const int before = spooler.lastJobId();
    EXPECT_TRUE(print(cups, tableBytes(pageEnd))) << spooler.log();
    EXPECT_EQ(raw.nextJob(), "  " + tableBytes(pageEnd));
    // Forgotten: the server lists no job it made for this one.
    EXPECT_EQ(spooler.lastJobId(), before);
  }
  cupsSetServer(nullptr);
}

// No spooler at all, and one that takes the connection but never answers.
TEST(SpoolerAbsent, NotReadyWithinTheTimeOut) {
  const int mute = listenOnLoopback(8);
  ASSERT_GE(mute, 0);
  const int closedPort = [] {
    const int fd = listenOnLoopback(1);
    const int port = portOf(fd);
    ::close(fd);
    return port;
  }();
  for (const int port : {closedPort, portOf(mute)}) {
    SCOPED_TRACE(port);
    cupsSetServer(("localhost:" + std::to_string(port)).c_str());
    CupsOptions options;
    options.probeTimeoutMs = 200;
    options.submitTimeoutMs = 200;
    Printer cups = makeCupsPrinter(options);
    const auto start = Clock::now();
    EXPECT_FALSE(cups.port->isReady(1));
    ASSERT_TRUE(cups.sink->begin());
    EXPECT_FALSE(cups.sink->end());
    // A guard against a hang, far above the time-outs, not a speed goal.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  }
  ::close(mute);
  cupsSetServer(nullptr);
}

}  // namespace
}  // namespace zanto

#endif  // ZANTO_HAVE_CUPS
