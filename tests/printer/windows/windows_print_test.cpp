// The Windows program's printing, run under Wine against a spooler of the
// tests' own: Wine's print spooler lists the queues of the cupsd that
// CUPS_SERVER names and hands its jobs to it. A Windows program of the tests'
// (print_driver.exe, ZANTO_WINDOWS_PRINT_DRIVER) prints one table and says how
// it went; Wine runs in a prefix of the suite's own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "printer/support/loopback.h"
#include "printer/support/page_ink.h"
#include "printer/support/private_spooler.h"
#include "testing/scratch_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace zanto {
namespace {

struct Outcome {
  bool ran = false;
  bool ready = false;
  bool printed = false;
  long probeMs = 0, printMs = 0;
  std::string output;
};

// Without address-space randomisation, under which Wine now and then fails
// to start, as ctest runs the Windows suites.
std::string wine() {
  for (const char* path : {"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"})
    if (::access(path, X_OK) == 0) return std::string("setarch x86_64 -R ") + path;
  return "";
}

std::string driver() {
  const char* path = std::getenv("ZANTO_WINDOWS_PRINT_DRIVER");
  return path != nullptr && ::access(path, R_OK) == 0 ? path : "";
}

// A short table: CR LF line ends, box and degree glyphs, the page accounting's
// form feed at the end.
const std::string kTable =
    "\r\n\r\n\r\n  \xC9\xCD\xCD\xCD\xBB Typical Firearm  59\xF8 F\r\n  Range  Velocity\r\n\f\r\n";

class WindowsPrint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string cupsd = PrivateSpooler::findCupsd();
    if (cupsd.empty() || wine().empty() || driver().empty()) return;
    scratch = new ScratchDir;
    prefix = scratch->file("wine");
    listener = new Listener;
    pageListener = new Listener;
    spareListener = new Listener;
    spooler = new PrivateSpooler(cupsd, listener->port());
    if (!spooler->waitUntilAnswering()) return;
    const std::string broken = spooler->addFile(
        "broken", "#!/bin/sh\ncat >/dev/null\necho 'ERROR: out of order' >&2\nexit 1\n", 0755);
    const int page = pageListener->port();
    queues = spooler->addDriverQueue("pdf-a4", kPdfDriver, page, "PageSize=A4") &&
             spooler->addDriverQueue("pdf-letter", kPdfDriver, page, "PageSize=Letter") &&
             spooler->addDriverQueue("pdf-legal", kPdfDriver, page, "PageSize=Legal") &&
             spooler->addDriverQueue("pdf-a5", kPdfDriver, page, "PageSize=A5") &&
             spooler->addDriverQueue("ps-a4", kPostScriptDriver, page, "PageSize=A4") &&
             spooler->addDriverQueue("text", kTextOnlyDriver, spareListener->port()) &&
             spooler->addDriverQueue("broken", spooler->pdfDriverWithFilter(broken),
                                     spareListener->port());
    // A prefix made afresh, so that no printer of an earlier server is left in it.
    const std::string boot = "WINEDEBUG=-all WINEPREFIX=" + prefix + " " + wine() +
                             " wineboot -i >/dev/null 2>&1 && WINEPREFIX=" + prefix +
                             " wineserver -w";
    booted = std::system(boot.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    if (scratch != nullptr) {
      const std::string stop = "WINEPREFIX=" + prefix + " wineserver -k >/dev/null 2>&1";
      [[maybe_unused]] const int ignored = std::system(stop.c_str());
    }
    delete spooler;
    delete spareListener;
    delete pageListener;
    delete listener;
    delete scratch;
    spooler = nullptr;
    spareListener = pageListener = listener = nullptr;
    scratch = nullptr;
  }
  void SetUp() override {
    if (wine().empty() || driver().empty())
      GTEST_SKIP() << "Wine (wine64) or the Windows test program (ZANTO_WINDOWS_PRINT_DRIVER) "
                      "not found: scripts/windows-test runs these";
    if (spooler == nullptr) GTEST_SKIP() << "cupsd not found (Debian package cups)";
    ASSERT_TRUE(spooler->waitUntilAnswering()) << spooler->log();
    ASSERT_TRUE(queues) << spooler->log();
    ASSERT_TRUE(booted) << "wineboot failed in " << prefix;
  }

  // Prints the table through the printer setting under Wine, its spooler
  // reaching the server given.
  Outcome print(const std::string& printer, const std::string& answer = "",
                const std::string& server = "") const {
    const std::string bytes = scratch->file("table.bin");
    std::ofstream(bytes, std::ios::binary) << table;
    const std::string command = "CUPS_SERVER=" + (server.empty() ? spooler->server() : server) +
                                " WINEDEBUG=-all WINEPREFIX=" + prefix + " timeout 60 " + wine() +
                                " " + driver() + " '" + printer + "' " + bytes + " " + answer +
                                " 2>/dev/null";
    Outcome outcome;
    outcome.output = commandOutput(command);
    int ready = 0, printed = 0;
    outcome.ran =
        std::sscanf(outcome.output.c_str(), "ready %d printed %d probe-ms %ld print-ms %ld", &ready,
                    &printed, &outcome.probeMs, &outcome.printMs) == 4;
    outcome.ready = ready != 0;
    outcome.printed = printed != 0;
    // From P to the menu, less the program's least time for "* Printing *".
    std::printf("%s%s%s: probe %ld ms, print %ld ms\n", printer.c_str(), answer.empty() ? "" : " ",
                answer.c_str(), outcome.probeMs, outcome.printMs);
    return outcome;
  }

  static inline ScratchDir* scratch = nullptr;
  static inline std::string prefix;
  static inline Listener* listener = nullptr;      // of the raw queues
  static inline Listener* pageListener = nullptr;  // of the page queues
  static inline Listener* spareListener = nullptr;
  static inline PrivateSpooler* spooler = nullptr;
  static inline bool queues = false;
  static inline bool booted = false;
  std::string table = kTable;
};

// The program itself on a console of its own under Wine (tests/terminal/windows'
// driver presses P after the worked example), built for the default printer,
// a raw queue, and for the A4 and Letter queues, whose pages must hold as many
// lines as the raw queue's bytes. Its log gives the message shown and the
// time from P to the menu.
TEST_F(WindowsPrint, TheProgramPrintsToTheRawDefaultQueueAndOnA4AndLetterPages) {
  const std::filesystem::path built = std::filesystem::path(driver()).parent_path();
  const std::string console =
      (built.parent_path().parent_path() / "terminal" / "windows" / "console_driver.exe").string();
  struct Case {
    const char* queue;
    int width, height;  // points; none for the raw queue
  };
  const Case cases[] = {{"auto", 0, 0}, {"pdf-a4", 595, 842}, {"pdf-letter", 612, 792}};
  std::string bytes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    const std::string exe =
        (built / ("zanto_lite_print_" + std::string(c.queue) + ".exe")).string();
    const std::string log =
        commandOutput("CUPS_SERVER=" + spooler->server() + " WINEDEBUG=-all WINEPREFIX=" + prefix +
                      " sh " + ZANTO_SOURCE_DIR + "/tests/terminal/windows/run_on_console.sh " +
                      wine() + " " + console + " " + exe + " print-once");
    long ms = 0;
    char message[32] = {};
    ASSERT_EQ(std::sscanf(log.c_str(), "print * %31[^*]* %ld ms", message, &ms), 2) << log;
    EXPECT_STREQ(message, "Printing ");
    std::printf("zanto-lite.exe, %s: P to the menu %ld ms\n", c.queue, ms);
    if (c.width == 0) {
      bytes = listener->nextJob(std::chrono::seconds(20)).value_or("");
      EXPECT_TRUE(bytes.starts_with("  \r\n\r\n\r\n        TYPICAL FIREARM\r\n")) << bytes;
      EXPECT_NE(bytes.find("60\xF8"
                           "F"),
                std::string::npos)
          << "the degree sign in code page 437";
      continue;
    }
    const std::optional<std::string> page = pageListener->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(page.has_value()) << spooler->log();
    const PageInk ink = pdfFirstPageInk(*page);
    EXPECT_EQ(pdfPageCount(*page), 1);
    EXPECT_NEAR(ink.width, c.width, 1);
    EXPECT_NEAR(ink.height, c.height, 1);
    EXPECT_EQ(ink.lines, nonEmptyLines(bytes));
    for (const int edge : {ink.left, ink.right, ink.top, ink.bottom}) EXPECT_GE(edge, 18);
  }
}

// Without LPT1 the default printer; with it (a printer mapped to the port is
// a device to the program as a port is), the device and no job.
TEST_F(WindowsPrint, AutoIsLpt1WhenItOpensAndTheDefaultPrinterOtherwise) {
  const Outcome spooled = print("auto");
  ASSERT_TRUE(spooled.ran) << spooled.output;
  EXPECT_TRUE(spooled.printed);
  EXPECT_EQ(listener->nextJob(std::chrono::seconds(20)), "  " + table) << spooler->log();
  const int jobs = spooler->lastJobId();

  const std::string port = scratch->file("lpt1.out");
  std::ofstream(port).close();
  const std::filesystem::path lpt1 = prefix + "/dosdevices/lpt1";
  std::filesystem::create_symlink(port, lpt1);
  const Outcome device = print("auto");
  std::filesystem::remove(lpt1);
  ASSERT_TRUE(device.ran) << device.output;
  EXPECT_TRUE(device.printed);
  // A file behind LPT1 is written from its start at each opening, as a port
  // has no place: the table's writing covers the probe's blanks.
  EXPECT_TRUE(fileContents(port).ends_with(table)) << fileContents(port);
  EXPECT_EQ(spooler->lastJobId(), jobs);
}

TEST_F(WindowsPrint, DefaultPrinterIsTheServersDefaultAndARawQueueGetsTheDevicesBytes) {
  for (const char* printer : {"windows", "windows:table"}) {
    SCOPED_TRACE(printer);
    const Outcome outcome = print(printer);
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_TRUE(outcome.ready);
    EXPECT_TRUE(outcome.printed);
    EXPECT_EQ(listener->nextJob(std::chrono::seconds(20)), "  " + table) << spooler->log();
    EXPECT_EQ(spooler->lastKeptDocument(), "  " + table);
  }
}

// The server then types the document by itself and runs its text filter,
// which Wine's spooler gives no way to turn off: only what it took is compared.
TEST_F(WindowsPrint, TextOnlyQueueIsHandedTheDevicesBytes) {
  const Outcome outcome = print("windows:text");
  ASSERT_TRUE(outcome.ran) << outcome.output;
  EXPECT_TRUE(outcome.printed);
  EXPECT_EQ(spooler->lastKeptDocument(), "  " + table);
}

// What the page printer receives is rendered, without reading any text: the
// sheet, a line of ink for each line of the report, nothing within a quarter
// inch of an edge, one page.
TEST_F(WindowsPrint, PageQueuesGetTheTableDrawnWholeOnOnePageOfTheirSheet) {
  table = workedExampleBytes();
  const int lines = nonEmptyLines(table);
  struct Case {
    const char* queue;
    bool postScript;
    int width, height;  // points
  };
  const Case cases[] = {
      {"pdf-a4", false, 595, 842}, {"pdf-letter", false, 612, 792}, {"pdf-legal", false, 612, 1008},
      {"pdf-a5", false, 420, 595}, {"ps-a4", true, 595, 842},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    const Outcome outcome = print(std::string("windows:") + c.queue);
    ASSERT_TRUE(outcome.ran) << outcome.output;
    ASSERT_TRUE(outcome.printed);
    const std::optional<std::string> page = pageListener->nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(page.has_value()) << spooler->log();
    const PageInk ink = c.postScript ? postScriptFirstPageInk(*page) : pdfFirstPageInk(*page);
    ASSERT_GE(ink.lines, 0) << "not rendered: are poppler-utils and ghostscript installed?";
    EXPECT_EQ(c.postScript ? postScriptPageCount(*page) : pdfPageCount(*page), 1);
    EXPECT_NEAR(ink.width, c.width, 1);
    EXPECT_NEAR(ink.height, c.height, 1);
    EXPECT_EQ(ink.lines, lines);
    for (const int edge : {ink.left, ink.right, ink.top, ink.bottom}) EXPECT_GE(edge, 18);
    if (c.queue == std::string_view("pdf-a4")) {
      EXPECT_TRUE(pdfFirstPageToPng(*page, std::string(ZANTO_BINARY_DIR) + "/windows-a4-page.png"));
    }
  }
}

// Wine's spooler shows every queue of the server as ready whatever its state
// (stopped, paper out): those states are fed to the program instead. A queue
// that rejects jobs is found out when the document is refused.
TEST_F(WindowsPrint, PrintersThatCannotPrint) {
  ASSERT_EQ(spooler->admin("cupsreject", "closed"), 0);
  const Outcome rejecting = print("windows:closed");
  ASSERT_EQ(spooler->admin("cupsaccept", "closed"), 0);
  ASSERT_TRUE(rejecting.ran) << rejecting.output;
  EXPECT_TRUE(rejecting.ready);
  EXPECT_FALSE(rejecting.printed);

  const Outcome paperOut = print("windows:table", "paper-out");
  ASSERT_TRUE(paperOut.ran) << paperOut.output;
  EXPECT_FALSE(paperOut.ready);

  const Outcome unknown = print("windows:nowhere");
  ASSERT_TRUE(unknown.ran) << unknown.output;
  EXPECT_FALSE(unknown.ready);
  EXPECT_EQ(spooler->activeJobs(), 0);
}

// No server: no printers, so no default one either. A server that takes the
// connection and never answers holds the probe no longer than its time.
TEST_F(WindowsPrint, NoSpoolerOrOneThatDoesNotAnswerIsNotReady) {
  Listener silent;
  const std::string closed = "localhost:" + std::to_string(freeLoopbackPort());
  const std::string mute = "localhost:" + std::to_string(silent.port());
  for (const std::string& server : {closed, mute}) {
    SCOPED_TRACE(server);
    for (const char* printer : {"windows", "windows:table"}) {
      SCOPED_TRACE(printer);
      const Outcome outcome = print(printer, "", server);
      ASSERT_TRUE(outcome.ran) << outcome.output;
      EXPECT_FALSE(outcome.ready);
      EXPECT_LE(outcome.probeMs, 2500);
    }
  }
  // Wine's own processes may still be waiting on the silent server: the next
  // tests start with a Wine of their own.
  const std::string stop = "WINEPREFIX=" + prefix + " wineserver -k >/dev/null 2>&1";
  [[maybe_unused]] const int ignored = std::system(stop.c_str());
}

// The job's outcome as the spooler reports it; Wine hands a job to the server
// at once and keeps none, so the states are fed for it.
TEST_F(WindowsPrint, JobThatFailsOrIsBrokenOffIsAFailedPrintAndOneStillPrintingIsOnItsWay) {
  const Outcome failed = print("windows:table", "job-error");
  ASSERT_TRUE(failed.ran) << failed.output;
  EXPECT_FALSE(failed.printed);
  EXPECT_LT(failed.printMs, 1000);
  const Outcome printing = print("windows:table", "job-printing");
  ASSERT_TRUE(printing.ran) << printing.output;
  EXPECT_TRUE(printing.printed);
  EXPECT_GE(printing.printMs, 2800);
  EXPECT_LE(printing.printMs, 4000);
  // The session ending while the job is followed ends the wait at once.
  const Outcome broken = print("windows:table", "job-printing-break");
  ASSERT_TRUE(broken.ran) << broken.output;
  EXPECT_FALSE(broken.printed);
  EXPECT_LT(broken.printMs, 1500);
  for (int i = 0; i < 3; ++i) listener->nextJob(std::chrono::seconds(20));
}

}  // namespace
}  // namespace zanto
