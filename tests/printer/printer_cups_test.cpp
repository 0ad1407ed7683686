// Printing through a private print spooler: a cupsd of its own on a loopback
// port, with raw queues whose device is a socket this test listens on.
#ifdef ZANTO_HAVE_CUPS

#include "printer_cups.h"
#include "printer_setup.h"

#include "scratch_files.h"

#include <spawn.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zanto {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int listenOnLoopback(int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, backlog) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

int portOf(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

// The printer at the far end of the queues: keeps what each connection sent.
class Listener {
 public:
  Listener() : fd_(listenOnLoopback(8)), thread_([this] { run(); }) {}
  ~Listener() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port() const { return portOf(fd_); }

  std::optional<std::string> nextJob(std::chrono::seconds wait = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, wait, [this] { return taken_ < jobs_.size(); })) return {};
    return jobs_[taken_++];
  }

 private:
  void run() {
    while (!stop_) {
      pollfd incoming{fd_, POLLIN, 0};
      if (::poll(&incoming, 1, 50) <= 0) continue;
      const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::string bytes;
      char buffer[4096];
      for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
      ::close(connection);
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(bytes));
      arrived_.notify_all();
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> jobs_;
  std::size_t taken_ = 0;
  std::thread thread_;
};

std::string findCupsd() {
  for (const char* path : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd", "/sbin/cupsd"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}

// A cupsd of our own, in the foreground, stopped by its process id.
class PrivateSpooler {
 public:
  PrivateSpooler(const std::string& cupsd, int devicePort) : dir_(scratch_.path()) {
    const int probe = listenOnLoopback(1);
    port_ = portOf(probe);
    ::close(probe);
    writeConfiguration(devicePort);
    const std::string conf = dir_ + "/cupsd.conf";
    const std::string files = dir_ + "/cups-files.conf";
    const std::string log = dir_ + "/log/cupsd.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* argv[] = {cupsd.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
    if (posix_spawn(&pid_, cupsd.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) !=
        0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }

  ~PrivateSpooler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
  }

  std::string server() const { return "localhost:" + std::to_string(port_); }

  bool waitUntilAnswering() const {
    cupsSetServer(server().c_str());
    for (int i = 0; i < 100; ++i) {
      if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "table", nullptr)) {
        cupsFreeDests(1, dest);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // cupsdisable, cupsreject and their opposites, run against this server.
  void admin(const char* tool, const char* queue) const {
    const std::string command = std::string(tool) + " -h " + server() + " " + queue;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  std::string log() const { return fileContents(dir_ + "/log/error_log"); }

 private:
  void writeConfiguration(int devicePort) {
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"})
      fs::create_directories(dir_ + "/" + sub);
    std::ofstream(dir_ + "/cupsd.conf")
        << "LogLevel warn\nListen 127.0.0.1:" << port_
        << "\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream(dir_ + "/cups-files.conf")
        << "ServerRoot " << dir_ << "\nRequestRoot " << dir_ << "/spool\nTempDir " << dir_
        << "/tmp\nCacheDir " << dir_ << "/cache\nStateDir " << dir_ << "/state\nErrorLog " << dir_
        << "/log/error_log\nAccessLog " << dir_ << "/log/access_log\nPageLog " << dir_
        << "/log/page_log\nUser lp\nGroup lp\n";
    std::ofstream printers(dir_ + "/printers.conf");
    for (const char* queue : {"table", "held", "closed"}) {
      const bool isDefault = std::string_view(queue) == "table";
      printers << (isDefault ? "<DefaultPrinter " : "<Printer ") << queue
               << ">\nDeviceURI socket://127.0.0.1:" << devicePort
               << "/?snmp=false\nState Idle\nAccepting Yes\nShared No\n"
               << (isDefault ? "</DefaultPrinter>\n" : "</Printer>\n");
    }
    printers.close();
    // Filters and backends run as lp: everything must be readable to it.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }

  ScratchDir scratch_;
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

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
    const std::string cupsd = findCupsd();
    if (cupsd.empty()) return;
    listener = new Listener;
    spooler = new PrivateSpooler(cupsd, listener->port());
  }
  static void TearDownTestSuite() {
    delete spooler;
    delete listener;
    spooler = nullptr;
    listener = nullptr;
  }
  void SetUp() override {
    if (spooler == nullptr)
      GTEST_SKIP() << "cupsd not found (Debian package cups): print spooler tests skipped";
    ASSERT_TRUE(spooler->waitUntilAnswering()) << spooler->log();
  }

  static CupsOptions queue(const char* name) {
    CupsOptions options;
    options.queue = name;
    options.probeTimeoutMs = 500;
    options.submitTimeoutMs = 2000;
    return options;
  }
  std::string standInContents() const { return fileContents(standIn); }

  static inline Listener* listener = nullptr;
  static inline PrivateSpooler* spooler = nullptr;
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
  spooler->admin("cupsdisable", "held");
  spooler->admin("cupsreject", "closed");
  for (const char* name : {"held", "closed", "no-such-queue"}) {
    SCOPED_TRACE(name);
    Printer cups = makeCupsPrinter(queue(name));
    EXPECT_FALSE(cups.port->isReady(1));
  }
  spooler->admin("cupsenable", "held");
  spooler->admin("cupsaccept", "closed");
  EXPECT_TRUE(makeCupsPrinter(queue("held")).port->isReady(1));
  EXPECT_TRUE(makeCupsPrinter(queue("closed")).port->isReady(1));
}

TEST_F(Spooler, JobRefusedAfterTheProbeFailsTheTable) {
  Printer cups = makeCupsPrinter(queue("closed"));
  ASSERT_TRUE(cups.port->isReady(1));
  spooler->admin("cupsreject", "closed");
  ASSERT_TRUE(cups.sink->begin());
  EXPECT_TRUE(cups.sink->put('x'));
  EXPECT_FALSE(cups.sink->end());
  spooler->admin("cupsaccept", "closed");
}

TEST_F(Spooler, AutoFallsBackToTheDefaultQueueWithoutTheDevice) {
  Printer printer = makeAutoPrinter({.path = standIn + ".absent"}, makeCupsPrinter(queue("")));
  ASSERT_TRUE(print(printer, "auto\r\n"));
  EXPECT_EQ(listener->nextJob(), "  auto\r\n");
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
