/*
 * Tests the probe of DevicePrinterPort and the byte-by-byte output of DevicePrinterSink, first on
 * injected system calls and then on real files. The FakeDevice tests pass a PrinterSyscalls table
 * whose functions read and change one FakeSystem, so errors and time-outs come out exactly and
 * take no real time. Those functions have no context argument and find their state through a
 * static pointer, which the fixture sets before each test. The RealFile tests pass no table of
 * their own and use scratch files, special devices, FIFOs and pseudo-terminals with short real
 * time-outs.
 */
#include "printer/linux/printer_device.h"

#include "testing/scratch_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace zanto {
namespace {

// A printer made of injected system-call results, on a clock that only
// moves when the code under test waits.
struct FakeSystem {
  int openErrno = 0;
  bool regularFile = false;
  int statusErrno = 0;
  // A BIOS byte XORed with 0x48 gives the Linux status: 0x90 becomes 0xD8, which the code under
  // test must turn back into 0x90, selected and without error.
  int linuxStatus = 0x90 ^ 0x48;
  int writesTaken = -1;  // writes that succeed before writeErrno (-1: all)
  int writeErrno = EIO;
  bool pollAlwaysWritable = false;  // like lp, which has no poll of its own
  // Number of writes that fail with EINTR before writesTaken is even looked at.
  int interruptFirstWrite = 0;
  // A wait still going at wakeAtMs ends then: with EINTR (a signal), or with
  // the break's wake descriptor readable or its terminal hung up.
  enum class Wake { signal, wakeFd, hangUp };
  // -1 means no wake; poll() sets it back to -1 once the wake has happened.
  std::int64_t wakeAtMs = -1;
  Wake wakeBy = Wake::signal;

  std::string written;
  int writeCalls = 0;
  // Raised by open() and lowered by close(), so 0 after a call means that nothing leaked and
  // nothing was closed twice.
  int openFds = 0;
  std::int64_t clockMs = 0;

  static FakeSystem* current;

  static constexpr int kFd = 7, kWakeFd = 8, kTerminalFd = 9;

  static int open(const char*, int, mode_t) {
    if (current->openErrno != 0) {
      errno = current->openErrno;
      return -1;
    }
    ++current->openFds;
    return kFd;
  }
  static int fstat(int, struct stat* info) {
    *info = {};
    info->st_mode = current->regularFile ? S_IFREG : S_IFCHR;
    return 0;
  }
  static int getStatus(int, int* status) {
    if (current->statusErrno != 0) {
      errno = current->statusErrno;
      return -1;
    }
    *status = current->linuxStatus;
    return 0;
  }
  // The checks run in a fixed order: interruption, refusal, success. A successful call takes its
  // whole size, so writesTaken counts calls, which equals bytes only while the caller writes one
  // byte at a time.
  static ssize_t write(int, const void* data, std::size_t size) {
    FakeSystem& s = *current;
    ++s.writeCalls;
    if (s.pollAlwaysWritable) ++s.clockMs;  // so a spinning caller still runs out of time
    if (s.interruptFirstWrite > 0) {
      --s.interruptFirstWrite;
      errno = EINTR;
      return -1;
    }
    if (s.writesTaken == 0) {
      errno = s.writeErrno;
      return -1;
    }
    if (s.writesTaken > 0) --s.writesTaken;
    s.written.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
  }
  // Never sleeps: it reports the device writable, ends at the planned wake, or moves the clock on
  // by the whole time-out and returns 0. With the clock at 0, a time-out of 2000 and a wake at
  // 150, it returns with the clock at 150.
  static int poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    FakeSystem& s = *current;
    for (nfds_t i = 0; i < count; ++i) fds[i].revents = 0;
    // The device counts as writable only as the first entry; a wait without it falls through and
    // moves the clock.
    if (count > 0 && fds[0].fd == kFd && s.pollAlwaysWritable) {
      fds[0].revents = POLLOUT;
      return 1;
    }
    if (s.wakeAtMs >= 0 && s.clockMs + timeoutMs >= s.wakeAtMs) {
      // A wake time already past must not turn the clock back.
      s.clockMs = std::max(s.clockMs, s.wakeAtMs);
      // One wake only, so a wait that is taken up again can run to its time-out.
      s.wakeAtMs = -1;
      for (nfds_t i = 0; i < count; ++i) {
        if (s.wakeBy == Wake::wakeFd && fds[i].fd == kWakeFd) fds[i].revents = POLLIN;
        if (s.wakeBy == Wake::hangUp && fds[i].fd == kTerminalFd) fds[i].revents = POLLHUP;
      }
      if (s.wakeBy != Wake::signal) return 1;
      errno = EINTR;
      return -1;
    }
    s.clockMs += timeoutMs;
    return 0;
  }
  static int close(int) {
    --current->openFds;
    return 0;
  }
  static std::int64_t nowMs() { return current->clockMs; }

  // Initialised by position, so the order must match the members of PrinterSyscalls.
  static constexpr PrinterSyscalls calls{open, fstat, getStatus, write, poll, close, nowMs};
};

FakeSystem* FakeSystem::current = nullptr;

// Tests reset the system with fake = {}, which assigns in place, so the static pointer set in
// SetUp stays valid.
class FakeDevice : public ::testing::Test {
 protected:
  void SetUp() override { FakeSystem::current = &fake; }
  void TearDown() override { FakeSystem::current = nullptr; }

  PrinterDeviceOptions options() const {
    PrinterDeviceOptions o;
    o.path = "/dev/lp0";
    o.probeTimeoutMs = 300;
    o.byteTimeoutMs = 2000;
    o.sys = &FakeSystem::calls;
    return o;
  }

  FakeSystem fake;
};

struct StatusCase {
  unsigned bios;
  bool ready;
};

// The number of blanks shows how far the probe went: a bad status stops it after the first, a good
// one lets the second follow.
TEST_F(FakeDevice, ProbeReadsTheLinuxStatusAsTheBiosByte) {
  const StatusCase cases[] = {
      {0x90, true},  {0x10, true},  {0xD0, true},                  // selected, no error
      {0x30, false}, {0x18, false}, {0x80, false}, {0x00, false},  // paper, error, off line
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.bios);
    fake = {};
    fake.linuxStatus = static_cast<int>(c.bios ^ 0x48u);
    ASSERT_EQ(biosStatusFromLinux(fake.linuxStatus), c.bios);
    DevicePrinterPort port(options());
    EXPECT_EQ(port.isReady(1), c.ready);
    EXPECT_EQ(fake.written, c.ready ? "  " : " ");
    EXPECT_EQ(fake.openFds, 0);
  }
}

// The clock must stop at exactly 300: the time-out covers the probe as a whole, and a blank that
// was never taken is not followed by a wait for another.
TEST_F(FakeDevice, ProbeThatGetsNoAnswerTimesOutOnce) {
  fake.writesTaken = 0;
  fake.writeErrno = EAGAIN;
  DevicePrinterPort port(options());
  EXPECT_FALSE(port.isReady(1));
  EXPECT_EQ(fake.clockMs, 300);
  EXPECT_EQ(fake.written, "");
  EXPECT_EQ(fake.openFds, 0);
}

TEST_F(FakeDevice, ProbeFailuresMeanNotReady) {
  struct Case {
    const char* what;
    int openErrno, statusErrno, writeErrno;
  };
  const Case cases[] = {
      {"no device", ENOENT, 0, 0},   {"no permission", EACCES, 0, 0},
      {"device gone", 0, ENODEV, 0}, {"status unreadable", 0, EIO, 0},
      {"blank refused", 0, 0, EIO},  {"no paper", 0, 0, ENOSPC},
      {"reader gone", 0, 0, EPIPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake = {};
    fake.openErrno = c.openErrno;
    fake.statusErrno = c.statusErrno;
    // Zero stands for writes that succeed, so the open and status cases keep the default of taking
    // all of them.
    if (c.writeErrno != 0) {
      fake.writesTaken = 0;
      fake.writeErrno = c.writeErrno;
    }
    DevicePrinterPort port(options());
    EXPECT_FALSE(port.isReady(1));
    EXPECT_EQ(fake.openFds, 0);
    // None of these errors is worth waiting for; only a busy device uses up time.
    EXPECT_EQ(fake.clockMs, 0);
  }
}

TEST_F(FakeDevice, FileWithoutStatusLinesIsReadyWhenItTakesTheBlanks) {
  for (const bool regular : {true, false}) {
    fake = {};
    fake.regularFile = regular;
    // EIO from the status call makes a character device not ready, as the test above shows, so a
    // ready regular file proves that the answer played no part. ENOTTY instead marks a device
    // without status lines, which is judged by its writes alone.
    fake.statusErrno = regular ? EIO : ENOTTY;  // a regular file is never asked
    // The interrupted blank must be written again, neither lost nor doubled.
    fake.interruptFirstWrite = 1;
    DevicePrinterPort port(options());
    EXPECT_TRUE(port.isReady(1));
    EXPECT_EQ(fake.written, "  ");
  }
}

// Only EAGAIN is waited out, for the 2000 ms of byteTimeoutMs; the other errors fail the byte at
// once.
TEST_F(FakeDevice, SinkStopsAtTheFirstRefusedByte) {
  struct Case {
    int error;
    std::int64_t waitedMs;
  };
  const Case cases[] = {{EIO, 0}, {ENOSPC, 0}, {EPIPE, 0}, {EAGAIN, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    fake = {};
    fake.writesTaken = 100;
    fake.writeErrno = c.error;
    DevicePrinterSink sink(options());
    ASSERT_TRUE(sink.begin());
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(sink.put('x'));
    EXPECT_FALSE(sink.put('y'));
    EXPECT_EQ(fake.clockMs, c.waitedMs);
    EXPECT_EQ(fake.openFds, 0) << "a failed sink lets go of the device";
    // Failure sticks until the next begin(): a later put() neither writes nor waits, so a dead
    // printer costs one time-out and not one for each remaining byte.
    const int callsAtFailure = fake.writeCalls;
    EXPECT_FALSE(sink.put('z'));
    EXPECT_EQ(fake.writeCalls, callsAtFailure);
    EXPECT_EQ(fake.clockMs, c.waitedMs);
    EXPECT_FALSE(sink.end());
    EXPECT_EQ(fake.written, std::string(100, 'x'));
  }
}

// Here poll() returns at once although the write keeps failing with EAGAIN, so the sink has to
// pause by other means than polling the device.
TEST_F(FakeDevice, BusyDeviceThatAlwaysPollsWritableIsRetriedWithoutSpinning) {
  fake.writesTaken = 0;
  fake.writeErrno = EAGAIN;
  fake.pollAlwaysWritable = true;
  DevicePrinterSink sink(options());
  ASSERT_TRUE(sink.begin());
  EXPECT_FALSE(sink.put('x'));
  EXPECT_GE(fake.clockMs, 2000);
  // The bound is 402 writes, about two for each 10 ms. A caller that retried at once would get
  // near 2000, as each fake write moves the clock by only 1 ms.
  EXPECT_LE(fake.writeCalls, 2 * 2000 / 10 + 2);
}

// A stalled printer waits its whole time-out for a byte, unless the session
// must end meanwhile: then the byte fails at once (a resize does not end it).
TEST_F(FakeDevice, WaitForTheDeviceEndsWhenTheBreakGivesUp) {
  using Wake = FakeSystem::Wake;
  struct Case {
    const char* what;
    Wake by;
    bool ending;
    std::int64_t failsAtMs;
  };
  const Case cases[] = {
      {"signal that ends the session", Wake::signal, true, 150},
      {"signal as the wake byte", Wake::wakeFd, true, 150},
      {"terminal gone", Wake::hangUp, true, 150},
      {"resize", Wake::signal, false, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake = {};
    // The ten accepted bytes cost no time, so the stalled eleventh starts waiting at 0.
    fake.writesTaken = 10;
    fake.writeErrno = EAGAIN;
    fake.wakeAtMs = 150;
    fake.wakeBy = c.by;
    int asked = 0;
    PrinterDeviceOptions o = options();
    // The callback decides whether the wait ends; the wake itself only causes the question. It
    // holds references to asked and c, both of which outlive the sink.
    o.waitBreak = {FakeSystem::kWakeFd, FakeSystem::kTerminalFd, [&asked, &c] {
                     ++asked;
                     return c.ending;
                   }};
    DevicePrinterSink sink(o);
    ASSERT_TRUE(sink.begin());
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(sink.put('x'));
    EXPECT_FALSE(sink.put('y'));
    // After a resize the wait goes on with what is left, 1850 ms after the first 150, and ends at
    // 2000. A deadline started afresh would end at 2150.
    EXPECT_EQ(fake.clockMs, c.failsAtMs);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(sink.end());
  }
}

TEST_F(FakeDevice, ProbeWaitEndsWhenTheBreakGivesUp) {
  fake.writesTaken = 0;
  fake.writeErrno = EAGAIN;
  fake.wakeAtMs = 100;
  PrinterDeviceOptions o = options();
  // With -1 for both descriptors there is nothing extra to poll, so only the EINTR at 100 ms can
  // lead to the callback, well before the probe's 300.
  o.waitBreak = {-1, -1, [] { return true; }};
  EXPECT_FALSE(DevicePrinterPort(o).isReady(1));
  EXPECT_EQ(fake.clockMs, 100);
  EXPECT_EQ(fake.openFds, 0);
}

TEST_F(FakeDevice, SinkSessionsOpenAndCloseTheDevice) {
  DevicePrinterSink sink(options());
  EXPECT_FALSE(sink.end()) << "end without begin";
  for (int session = 0; session < 2; ++session) {
    ASSERT_TRUE(sink.begin());
    EXPECT_EQ(fake.openFds, 1);
    EXPECT_TRUE(sink.put('\r'));
    EXPECT_TRUE(sink.end());
    EXPECT_EQ(fake.openFds, 0);
  }
  EXPECT_EQ(fake.written, "\r\r");
  fake.openErrno = EACCES;
  // A begin() that fails leaves the sink closed, so put() and end() must fail too.
  EXPECT_FALSE(sink.begin());
  EXPECT_FALSE(sink.put('x'));
  EXPECT_FALSE(sink.end());
}

// Real files: a stand-in, the kernel's special devices, FIFOs and terminals.
class RealFile : public ::testing::Test {
 protected:
  static PrinterDeviceOptions options(std::string path, bool create = false) {
    PrinterDeviceOptions o;
    o.path = std::move(path);
    o.createIfMissing = create;
    // These waits pass in real time, so they are kept short.
    o.probeTimeoutMs = 50;
    o.byteTimeoutMs = 50;
    return o;
  }
  // The iterator's own descriptor is counted as well, so only a comparison of two counts means
  // anything.
  static int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++count;
    return count;
  }
  // Puts bytes until one is refused; the count of bytes taken.
  static long fill(PrinterSink& sink, long limit) {
    // The limit ends the loop for a sink that never refuses; a result equal to it means that no
    // byte was refused.
    long taken = 0;
    while (taken < limit && sink.put('x')) ++taken;
    return taken;
  }

  ScratchDir scratch;
};

// Each round appends two probe blanks and then its table, and "old" stays in front, so neither the
// port nor the sink may truncate the file.
TEST_F(RealFile, StandInFileReceivesProbeBlanksAndTablesAppended) {
  const std::string path = scratch.file("printer.txt");
  { std::ofstream(path) << "old"; }
  DevicePrinterPort port(options(path));
  DevicePrinterSink sink(options(path));
  const int descriptors = openDescriptors();
  for (const char* table : {"T1\r\n", "T2\r\n\f"}) {
    ASSERT_TRUE(port.isReady(1));
    ASSERT_TRUE(sink.begin());
    for (const char* p = table; *p != '\0'; ++p)
      ASSERT_TRUE(sink.put(static_cast<std::uint8_t>(*p)));
    ASSERT_TRUE(sink.end());
  }
  EXPECT_EQ(fileContents(path), "old  T1\r\n  T2\r\n\f");
  EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(RealFile, MissingFileIsCreatedOnlyWhenAllowed) {
  const std::string path = scratch.file("new.txt");
  EXPECT_FALSE(DevicePrinterPort(options(path)).isReady(1));
  EXPECT_FALSE(DevicePrinterSink(options(path)).begin());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(DevicePrinterPort(options(path, true)).isReady(1));
  EXPECT_EQ(fileContents(path), "  ");
}

// /dev/full opens normally and fails each write with ENOSPC, so begin() succeeds and the first
// byte shows the fault.
TEST_F(RealFile, DevNullIsReadyAndDevFullIsNot) {
  EXPECT_TRUE(DevicePrinterPort(options("/dev/null")).isReady(1));
  EXPECT_FALSE(DevicePrinterPort(options("/dev/full")).isReady(1));
  DevicePrinterSink full(options("/dev/full"));
  ASSERT_TRUE(full.begin());
  EXPECT_FALSE(full.put(' '));
  EXPECT_FALSE(full.end());
}

// Linux refuses a non-blocking open for writing with ENXIO while a FIFO has no reader; a blocking
// open would hang here.
TEST_F(RealFile, FifoWithoutReaderIsNotReady) {
  const std::string path = scratch.file("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(DevicePrinterPort(options(path)).isReady(1));
  EXPECT_FALSE(DevicePrinterSink(options(path)).begin());
}

TEST_F(RealFile, FifoWhoseReaderStopsReadingOrLeavesRefusesBytes) {
  const std::string path = scratch.file("fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return before there is a writer. Nothing is ever read, so the bytes
  // pile up until the pipe is full, by default at 64 KiB and far below the limit of 1 MiB.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(DevicePrinterPort(options(path)).isReady(1));
  DevicePrinterSink sink(options(path));
  ASSERT_TRUE(sink.begin());
  EXPECT_LT(fill(sink, 1 << 20), 1 << 20) << "a full pipe times out";
  EXPECT_FALSE(sink.end());

  // The reader must still be open here, or begin() itself would fail; it leaves only afterwards,
  // so that the write meets EPIPE.
  ASSERT_TRUE(sink.begin());
  ::close(reader);
  EXPECT_FALSE(sink.put('x')) << "EPIPE, and the process is still here";
  EXPECT_FALSE(sink.end());
}

TEST_F(RealFile, TerminalNobodyReadsRefusesBytesOnceFull) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // ptsname() returns a static buffer, so the name is copied.
  const std::string path = ptsname(master);
  EXPECT_TRUE(DevicePrinterPort(options(path)).isReady(1));
  DevicePrinterSink sink(options(path));
  ASSERT_TRUE(sink.begin());
  EXPECT_LT(fill(sink, 1 << 21), 1 << 21);
  EXPECT_FALSE(sink.end());
  ::close(master);
}

// The configured path may lie in a directory where others can make links:
// a link is followed to a character device or FIFO only, and a missing
// stand-in file is made afresh, never through a link.
TEST_F(RealFile, LinkToARegularFileOrToNothingIsRefused) {
  const std::string precious = scratch.file("precious"), link = scratch.file("printer.txt");
  { std::ofstream(precious) << "keep"; }
  struct Case {
    const char* what;
    std::string target;
  };
  std::vector<Case> cases = {{"link to a file", precious}, {"dangling link", scratch.file("made")}};
  // A disk the user may write is no printer either.
  if (std::filesystem::is_block_file("/dev/loop0"))
    cases.push_back({"link to a disk", "/dev/loop0"});
  for (const Case& c : cases) {
    for (const bool create : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (create ? ", created when missing" : ""));
      // Removes the link of the round before, not its target; create_symlink() throws if the name
      // is taken.
      std::filesystem::remove(link);
      std::filesystem::create_symlink(c.target, link);
      const int descriptors = openDescriptors();
      EXPECT_FALSE(DevicePrinterPort(options(link, create)).isReady(1));
      DevicePrinterSink sink(options(link, create));
      EXPECT_FALSE(sink.begin());
      EXPECT_FALSE(sink.put('x'));
      EXPECT_EQ(openDescriptors(), descriptors);
      EXPECT_EQ(fileContents(precious), "keep");
      // With creation allowed, an open that followed the dangling link would have made this file.
      EXPECT_FALSE(std::filesystem::exists(scratch.file("made")));
    }
  }
}

TEST_F(RealFile, LinkToADeviceIsFollowed) {
  // O_NONBLOCK makes a read from an empty master return at once, so the loop below can give up
  // after 100 tries.
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminalLink = scratch.file("lp-terminal"), nullLink = scratch.file("lp-null");
  std::filesystem::create_symlink(ptsname(master), terminalLink);
  std::filesystem::create_symlink("/dev/null", nullLink);
  EXPECT_TRUE(DevicePrinterPort(options(nullLink, true)).isReady(1));
  // A terminal in raw mode passes the bytes on unchanged.
  const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  // Default output processing would turn "\n" into "\r\n" and the table's line end into "\r\r\n".
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  EXPECT_TRUE(DevicePrinterPort(options(terminalLink, true)).isReady(1));
  DevicePrinterSink sink(options(terminalLink, true));
  ASSERT_TRUE(sink.begin());
  for (const char c : std::string("T1\r\n")) ASSERT_TRUE(sink.put(static_cast<std::uint8_t>(c)));
  EXPECT_TRUE(sink.end());
  std::string received;
  char buffer[64];
  // Six bytes are due: the probe's two blanks and the four of "T1\r\n". They may arrive in several
  // pieces.
  for (int tries = 0; tries < 100 && received.size() < 6; ++tries) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    else usleep(1000);
  }
  EXPECT_EQ(received, "  T1\r\n");
  ::close(slave);
  ::close(master);
}

TEST_F(RealFile, NewStandInFileTakesMode0644LessTheUmask) {
  struct Case {
    mode_t umask, mode;
  };
  for (const Case c : {Case{0, 0644}, Case{027, 0640}}) {
    SCOPED_TRACE(c.umask);
    // The mode is applied only on creation, so each case needs a file of its own: 0644 less 027
    // gives 0640.
    const std::string path = scratch.file("new-" + std::to_string(c.umask));
    // The umask belongs to the whole process, so it is put back before anything is checked.
    const mode_t saved = ::umask(c.umask);
    const bool ready = DevicePrinterPort(options(path, true)).isReady(1);
    ::umask(saved);
    EXPECT_TRUE(ready);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
  }
}

// Under a file-size limit the byte past it is refused, and the signal that
// came with it neither ends the process nor stays pending.
TEST_F(RealFile, StandInFileAtTheSizeLimitRefusesTheByteWithoutTheSignal) {
  const std::string path = scratch.file("limited.txt");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
  // again.
  limited.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  DevicePrinterSink sink(options(path, true));
  // Results are stored and checked later: an ASSERT that returned from here would leave the limit
  // on for the rest of the process.
  const bool began = sink.begin();
  // -1 tells a failed begin() from a first byte refused.
  const long taken = began ? fill(sink, 1000) : -1;
  const bool ended = sink.end();
  sigset_t pending;
  sigpending(&pending);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_TRUE(began);
  EXPECT_EQ(taken, 100);
  EXPECT_FALSE(ended);
  EXPECT_EQ(sigismember(&pending, SIGXFSZ), 0);
  EXPECT_EQ(fileContents(path).size(), 100u);
}

}  // namespace
}  // namespace zanto
