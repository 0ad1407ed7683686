#include "printer/linux/printer_device.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <linux/lp.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zanto {
namespace {

constexpr unsigned kSelectedNotBusy = 0x90;
constexpr unsigned kTimeOut = 0x01;
constexpr unsigned kIoError = 0x08;
// Drivers without a poll of their own (lp) always answer "writable"; a
// refused write after such an answer waits this long before the next try.
constexpr int kRetryMs = 10;

int openQuietly(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

int lpStatus(int fd, int* status) {
  return ::ioctl(fd, LPGETSTATUS, status);
}

// A FIFO or socket whose reader has gone must give EPIPE, and a stand-in file
// at the file-size limit EFBIG, not kill the program: the two signals are held
// back for the write, and one that it raised is taken away again.
ssize_t writeQuietly(int fd, const void* data, std::size_t size) {
  sigset_t held;
  sigset_t saved;
  sigemptyset(&held);
  sigaddset(&held, SIGPIPE);
  sigaddset(&held, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &held, &saved);
  sigset_t pending;
  sigpending(&pending);
  const ssize_t written = ::write(fd, data, size);
  const int error = errno;
  const int raised = written >= 0 ? 0 : error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
  if (raised != 0 && sigismember(&pending, raised) != 1) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, raised);
    const timespec noWait{};
    while (sigtimedwait(&only, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  errno = error;
  return written;
}

std::int64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

constexpr int kWriteFlags = O_WRONLY | O_NONBLOCK | O_APPEND | O_NOCTTY | O_CLOEXEC;

int openRetrying(const PrinterSyscalls& sys, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = sys.open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The path is a symbolic link. Where it may lie in a directory that others
// can write, it could point at any file or disk of the user's: only what a
// link to a printer points at (a character device made by udev, a FIFO) is taken.
int openThroughLink(const PrinterSyscalls& sys, const char* path) {
  const int fd = openRetrying(sys, path, kWriteFlags, 0);
  if (fd < 0) return -1;
  struct stat info {};
  if (sys.fstat(fd, &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) return fd;
  sys.close(fd);
  errno = ELOOP;
  return -1;
}

}  // namespace

const PrinterSyscalls& systemPrinterSyscalls() {
  static const PrinterSyscalls calls{openQuietly, ::fstat, lpStatus,   writeQuietly,
                                     ::poll,      ::close, monotonicMs};
  return calls;
}

ByteResult writeByte(const PrinterSyscalls& sys, int fd, std::uint8_t byte, int timeoutMs,
                     const WaitBreak& stop) {
  const std::int64_t deadline = sys.nowMs() + timeoutMs;
  bool pollSaidWritable = false;
  for (;;) {
    const ssize_t written = sys.write(fd, &byte, 1);
    if (written == 1) return ByteResult::sent;
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return ByteResult::refused;
    const std::int64_t left = deadline - sys.nowMs();
    if (left <= 0) return ByteResult::timedOut;
    const int waitMs = static_cast<int>(left);
    // The printer, then what may end the wait early (ignored while negative).
    pollfd fds[3] = {{fd, POLLOUT, 0}, {stop.wakeFd, POLLIN, 0}, {stop.terminalFd, 0, 0}};
    int ready;
    if (pollSaidWritable) {
      ready = sys.poll(fds + 1, 2, std::min(waitMs, kRetryMs));
      pollSaidWritable = false;
    } else {
      ready = sys.poll(fds, 3, waitMs);
      if (ready < 0 && errno != EINTR) return ByteResult::refused;
      pollSaidWritable = fds[0].revents != 0;
    }
    const bool woken = (ready < 0 && errno == EINTR) || fds[1].revents != 0 || fds[2].revents != 0;
    if (woken && stop.giveUp && stop.giveUp()) return ByteResult::refused;
  }
}

int openPrinterFile(const PrinterDeviceOptions& options) {
  if (options.path.empty()) return -1;
  const PrinterSyscalls& sys = *options.sys;
  const char* path = options.path.c_str();
  // A stand-in file made by someone else between the two opens is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = openRetrying(sys, path, kWriteFlags | O_NOFOLLOW, 0);
    if (fd >= 0) return fd;
    if (errno == ELOOP) return openThroughLink(sys, path);
    if (errno != ENOENT || !options.createIfMissing) return -1;
    const int created = openRetrying(sys, path, kWriteFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (created >= 0 || errno != EEXIST) return created;
  }
  return -1;
}

bool DevicePrinterPort::isReady(int) {
  const int fd = openPrinterFile(options_);
  if (fd < 0) return false;
  const bool ready = statusIsReady(probeStatus(fd));
  // The second blank's fate is not looked at: a printer that fails now
  // fails on the table's first byte.
  if (ready) writeByte(*options_.sys, fd, ' ', options_.probeTimeoutMs, options_.waitBreak);
  options_.sys->close(fd);
  return ready;
}

unsigned DevicePrinterPort::probeStatus(int fd) {
  const PrinterSyscalls& sys = *options_.sys;
  struct stat info {};
  if (sys.fstat(fd, &info) < 0) return kIoError;
  // A stand-in file, a terminal or a FIFO has no status lines: the blank
  // alone decides.
  unsigned status = kSelectedNotBusy;
  if (!S_ISREG(info.st_mode)) {
    int linuxStatus = 0;
    if (sys.getStatus(fd, &linuxStatus) == 0) {
      status = biosStatusFromLinux(linuxStatus);
    } else if (errno != ENOTTY && errno != EINVAL) {
      return kIoError;
    }
  }
  switch (writeByte(sys, fd, ' ', options_.probeTimeoutMs, options_.waitBreak)) {
    case ByteResult::sent: return status;
    case ByteResult::timedOut: return status | kTimeOut;
    case ByteResult::refused: break;
  }
  return status | kIoError;
}

DevicePrinterSink::~DevicePrinterSink() {
  if (fd_ >= 0) options_.sys->close(fd_);
}

bool DevicePrinterSink::begin() {
  if (fd_ >= 0) options_.sys->close(fd_);
  fd_ = openPrinterFile(options_);
  failed_ = fd_ < 0;
  return !failed_;
}

bool DevicePrinterSink::put(std::uint8_t byte) {
  if (failed_ || fd_ < 0) return false;
  if (writeByte(*options_.sys, fd_, byte, options_.byteTimeoutMs, options_.waitBreak) ==
      ByteResult::sent)
    return true;
  // Let go of the device at once; end() still reports the failure.
  failed_ = true;
  options_.sys->close(fd_);
  fd_ = -1;
  return false;
}

bool DevicePrinterSink::end() {
  bool ok = !failed_ && fd_ >= 0;
  if (fd_ >= 0 && options_.sys->close(fd_) != 0 && errno != EINTR) ok = false;
  fd_ = -1;
  failed_ = false;
  return ok;
}

}  // namespace zanto
