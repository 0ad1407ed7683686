// The whole program printing to a real device file that fails: missing,
// forbidden, full, never taking a byte, or failing in the middle of a table.
// Each gives its message within a bounded time, and the table on the screen
// and the page accounting stay as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "printer/linux/printer_device.h"
#ifdef ZANTO_HAVE_CUPS
#include "printer/cups/printer_cups.h"
#endif
#include "app/program.h"
#include "printer/linux/printer_setup.h"
#include "testing/scripted_backend.h"

namespace zanto {
namespace {

using namespace std::chrono_literals;

constexpr int kMessageColumn = 44;

// A key script that lets the test act at a key; it watches every drawing
// through the script's onPresent.
class WatchedScript : public ScriptedBackend {
 public:
  std::optional<Key> readKey(std::optional<std::chrono::milliseconds> timeout) override {
    auto key = ScriptedBackend::readKey(timeout);
    if (key && key->ch == '!' && onMark) onMark();
    return key;
  }
  std::function<void()> onMark;  // run when the script hands out '!', a key no menu knows
};

class PrinterFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zanto-faults-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    script.onPresent = [this](const Screen& screen, CursorShape) { watch(screen); };
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static PrinterDeviceOptions options(std::string path) {
    PrinterDeviceOptions o;
    o.path = std::move(path);
    o.probeTimeoutMs = 200;
    o.byteTimeoutMs = 300;
    return o;
  }

  // The worked example's table, then the given keys, then Quit.
  int run(const PrinterDeviceOptions& device, std::string_view keys) {
    return run(makeDevicePrinter(device), keys);
  }
  int run(Printer printer, std::string_view keys) {
    script.enter().keys(".5\r150\rY\r2800\r").wait(100ms);
    for (char c : keys) script.keys(std::string(1, c)).wait(3s);
    script.keys("q").wait(1s).keys(" ");
    Console console(script, script);
    const auto start = std::chrono::steady_clock::now();
    int status = -1;
    try {
      status = runProgram(console, *printer.sink, *printer.port);
    } catch (const ScriptExhausted&) {
    }
    elapsed = std::chrono::steady_clock::now() - start;
    return status;
  }

  // Records the messages beside the menu as they appear, and the table above
  // the menu each time the menu waits.
  void watch(const Screen& screen) {
    for (int row = 1; row <= kScreenRows; ++row) {
      const std::string text = screen.rowText(row);
      if (!text.starts_with("Next:")) continue;
      std::string table;
      for (int r = 1; r < row; ++r) table += screen.rowText(r) + "\n";
      tables.push_back(table);
      const std::string beside = text.substr(kMessageColumn - 1);
      for (const char* message : {"* Cannot Print *", "* Printing *", "* Print Failed *"}) {
        if (beside.starts_with(message) && (messages.empty() || messages.back() != message) &&
            screen.cell(row, kMessageColumn).attr == Attribute{0, 7, false})
          messages.push_back(message);
      }
    }
  }

  void expectTableKept() {
    ASSERT_FALSE(tables.empty());
    for (const std::string& table : tables) EXPECT_EQ(table, tables.front());
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string dir;
  WatchedScript script;
  std::vector<std::string> messages;
  std::vector<std::string> tables;
  std::chrono::steady_clock::duration elapsed{};
};

using Messages = std::vector<std::string>;

TEST_F(PrinterFaults, UnreachableDevicesCannotPrintAndTheProgramGoesOn) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string& dir)> make;
  };
  const Case cases[] = {
      {"missing device", [](const std::string& d) { return d + "/lp0"; }},
      {"no space", [](const std::string&) { return std::string("/dev/full"); }},
      {"FIFO without a reader",
       [](const std::string& d) {
         const std::string path = d + "/fifo";
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    tables.clear();
    script = WatchedScript();
    script.onPresent = [this](const Screen& screen, CursorShape) { watch(screen); };
    EXPECT_EQ(run(options(c.make(dir)), "pp"), 0);
    EXPECT_EQ(messages, (Messages{"* Cannot Print *"}));
    expectTableKept();
    EXPECT_LT(elapsed, 5s);
  }
}

#ifdef ZANTO_HAVE_CUPS
// The spooler's library is loaded at the first Print; one that is not
// installed is a printer that cannot print, and nothing is said elsewhere.
TEST_F(PrinterFaults, SpoolerLibraryThatWillNotLoadCannotPrint) {
  CupsOptions cups;
  cups.library = "libzanto-no-such-spooler.so.2";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = run(makeCupsPrinter(cups), "pp");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(messages, (Messages{"* Cannot Print *"}));
  expectTableKept();
}
#endif

TEST_F(PrinterFaults, ForbiddenDeviceCannotPrint) {
  const std::string path = dir + "/lp0";
  std::ofstream(path) << "";
  std::filesystem::permissions(path, std::filesystem::perms::none);
  // Root may write anything: the run takes a user's rights for the while.
  const bool dropped = geteuid() == 0 && seteuid(65534) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd >= 0) {
    ::close(fd);
    if (dropped) {
      ASSERT_EQ(seteuid(0), 0);
    }
    GTEST_SKIP() << "this user may write a file without write permission";
  }
  const int status = run(options(path), "p");
  if (dropped) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(messages, (Messages{"* Cannot Print *"}));
  expectTableKept();
  EXPECT_EQ(contents(path), "");
}

TEST_F(PrinterFaults, TerminalNobodyReadsTimesOutInTheProbe) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);
  // Fill the terminal's buffers so that not even the probe's blank is taken.
  const int slave = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // The kernel moves written bytes on to the other side a little later, which
  // makes room again: fill until two pauses in a row make none.
  const char block[256] = {};
  for (int quiet = 0; quiet < 2; std::this_thread::sleep_for(50ms)) {
    bool took = false;
    while (::write(slave, block, sizeof block) > 0) took = true;
    while (::write(slave, block, 1) > 0) took = true;
    quiet = took ? 0 : quiet + 1;
  }
  EXPECT_EQ(run(options(path), "p"), 0);
  EXPECT_EQ(messages, (Messages{"* Cannot Print *"}));
  expectTableKept();
  EXPECT_LT(elapsed, 5s);
  ::close(slave);
  ::close(master);
}

// The device stops in the middle of the table: first a reader that stops
// reading (the pipe fills and a byte times out), then a reader that leaves
// (EPIPE). After each, a regular file takes the link's place (a link is never
// followed to one) and two more tables print: the failed one was not counted,
// so the form feed follows the second good one.
TEST_F(PrinterFaults, DeviceFailingInTheTableIsReportedAndNotCounted) {
  struct Case {
    const char* what;
    bool readerLeaves;
  };
  for (const Case c : {Case{"reader stops", false}, Case{"reader leaves", true}}) {
    SCOPED_TRACE(c.what);
    messages.clear();
    tables.clear();
    script = WatchedScript();
    script.onPresent = [this](const Screen& screen, CursorShape) { watch(screen); };
    const std::string fifo = dir + "/fifo", link = dir + "/lp0";
    std::filesystem::remove(fifo);
    std::filesystem::remove(link);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, link);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // A pipe with room for the probe's blanks and a few lines of the table only.
    ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string filler(4096 - 200, 'x');
    ASSERT_EQ(::write(writer, filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    ::close(writer);
    std::atomic<bool> printing = false;
    script.onPresent = [this, &printing](const Screen& screen, CursorShape) {
      watch(screen);
      if (!messages.empty() && messages.back() == "* Printing *") printing = true;
    };
    std::thread drain;
    if (c.readerLeaves) {
      // Once the table is on its way, takes some of it and goes.
      drain = std::thread([reader, &printing] {
        while (!printing) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(50ms);
        char buffer[600];
        [[maybe_unused]] const ssize_t n = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
      });
    }
    script.onMark = [&] {
      std::filesystem::remove(link);
      std::ofstream(link) << "";
    };
    EXPECT_EQ(run(options(link), "p!pp"), 0);
    if (drain.joinable()) drain.join();
    else ::close(reader);
    EXPECT_EQ(messages, (Messages{"* Printing *", "* Print Failed *", "* Printing *"}));
    expectTableKept();
    EXPECT_LT(elapsed, 5s);
    const std::string printed = contents(link);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 1);
    EXPECT_TRUE(printed.ends_with("=\r\n\f\r\n")) << "the form feed follows the second table";
  }
}

}  // namespace
}  // namespace zanto
