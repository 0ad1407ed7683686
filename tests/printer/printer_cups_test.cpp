// Printing through a private print spooler: a cupsd of its own on a loopback
// port, with raw queues and queues with drivers whose devices are sockets
// this test listens on.
#ifdef ZANTO_HAVE_CUPS

#include "printer_cups.h"
#include "printer_setup.h"

#include "scratch_files.h"
#include "support/private_spooler.h"

#include <chrono>
#include <optional>
#include <string>

#include <cups/cups.h>
#include <gtest/gtest.h>

namespace zanto {
namespace {

using Clock = std::chrono::steady_clock;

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
    spooler = new PrivateSpooler(cupsd, listener->port());
    if (spooler->waitUntilAnswering())
      driverQueues = spooler->addDriverQueue("pdf", kPdfDriver, pdfListener->port()) &&
                     spooler->addDriverQueue("ps", kPostScriptDriver, psListener->port());
  }
  static void TearDownTestSuite() {
    delete spooler;
    delete psListener;
    delete pdfListener;
    delete listener;
    spooler = nullptr;
    psListener = pdfListener = listener = nullptr;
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

  static CupsOptions queue(const char* name) {
    CupsOptions options;
    options.queue = name;
    options.probeTimeoutMs = 500;
    options.submitTimeoutMs = 2000;
    return options;
  }
  static void adminOk(const char* tool, const char* queue) {
    ASSERT_EQ(spooler->admin(tool, queue), 0) << tool << " " << queue;
  }
  std::string standInContents() const { return fileContents(standIn); }

  static inline Listener* listener = nullptr;  // of the raw queues
  static inline Listener* pdfListener = nullptr;
  static inline Listener* psListener = nullptr;
  static inline PrivateSpooler* spooler = nullptr;
  static inline bool driverQueues = false;
  ScratchDir scratch;
  std::string standIn = scratch.file("printer.txt");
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
  using Ms = std::chrono::duration<double, std::milli>;
  RecordProperty("probe_ms", std::to_string(Ms(begun - probed).count()));
  RecordProperty("table_bytes", std::to_string(table.size()));
  RecordProperty("begin_to_submitted_ms", std::to_string(Ms(Clock::now() - begun).count()));

  const std::optional<std::string> job = listener->nextJob();
  ASSERT_TRUE(job.has_value()) << spooler->log();
  EXPECT_EQ(*job, standInContents());
  EXPECT_EQ(job->substr(0, 2), "  ");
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

int nonEmptyLines(const std::string& text) {
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (text.find_first_not_of(" \f", start) < end) ++lines;
  return lines;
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

TEST(PrintedText, GlyphsInUtf8AndNoFormFeedAtTheEnd) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"60\xF8 F\r\n", "60° F\r\n"},
      {"table\r\n\r\n\r\n", "table\r\n\r\n\r\n"},  // the first table of a page
      {"table\r\n\f\r\n", "table\r\n"},            // the second
      {"table\r\n\f", "table\r\n"},
      {"one\r\n\ftwo\r\n", "one\r\n\ftwo\r\n"},  // a page break inside stays
      {"\f\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(printedText(c.bytes), c.text) << c.bytes;
}

// A library that is not there, and one that is but is not the spooler's.
TEST(CupsLibrary, UnusableLibraryIsNotReadyAndSaysNothing) {
  for (const char* name : {"libzanto-no-such-spooler.so.2", "libm.so.6"}) {
    SCOPED_TRACE(name);
    CupsOptions options;
    options.library = name;
    Printer cups = makeCupsPrinter(options);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cups.port->isReady(1));
    EXPECT_TRUE(cups.sink->begin());
    EXPECT_TRUE(cups.sink->put('x'));
    EXPECT_FALSE(cups.sink->end());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loadCupsLibrary(name), nullptr);
  }
  const CupsLibrary* lib = loadCupsLibrary();
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(loadCupsLibrary(), lib);  // loaded once, kept
  // The functions are the very ones this test links.
  EXPECT_EQ(lib->getOption, &cupsGetOption);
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
