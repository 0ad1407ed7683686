#include "printer_device.h"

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

// A FIFO or socket whose reader has gone must give EPIPE, not kill the
// program: SIGPIPE is held back for the write and a signal it raised is
// taken away again.
ssize_t writeQuietly(int fd, const void* data, std::size_t size) {
  sigset_t pipeOnly;
  sigset_t saved;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &saved);
  sigset_t pending;
  sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t written = ::write(fd, data, size);
  const int error = errno;
  if (written < 0 && error == EPIPE && !pendingBefore) {
    const timespec noWait{};
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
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

}  // namespace

const PrinterSyscalls& systemPrinterSyscalls() {
  static const PrinterSyscalls calls{openQuietly, ::fstat, lpStatus,   writeQuietly,
                                     ::poll,      ::close, monotonicMs};
  return calls;
}

ByteResult writeByte(const PrinterSyscalls& sys, int fd, std::uint8_t byte, int timeoutMs) {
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
    if (pollSaidWritable) {
      sys.poll(nullptr, 0, std::min(waitMs, kRetryMs));
      pollSaidWritable = false;
      continue;
    }
    pollfd writable{fd, POLLOUT, 0};
    const int ready = sys.poll(&writable, 1, waitMs);
    if (ready < 0 && errno != EINTR) return ByteResult::refused;
    pollSaidWritable = ready > 0;
  }
}

int openPrinterFile(const PrinterDeviceOptions& options) {
  if (options.path.empty()) return -1;
  const int flags = O_WRONLY | O_NONBLOCK | O_APPEND | O_NOCTTY | O_CLOEXEC |
                    (options.createIfMissing ? O_CREAT : 0);
  int fd;
  do {
    fd = options.sys->open(options.path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool DevicePrinterPort::isReady(int) {
  const int fd = openPrinterFile(options_);
  if (fd < 0) return false;
  const bool ready = statusIsReady(probeStatus(fd));
  // The second blank's fate is not looked at: a printer that fails now
  // fails on the table's first byte.
  if (ready) writeByte(*options_.sys, fd, ' ', options_.probeTimeoutMs);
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
  switch (writeByte(sys, fd, ' ', options_.probeTimeoutMs)) {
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
  if (writeByte(*options_.sys, fd_, byte, options_.byteTimeoutMs) == ByteResult::sent) return true;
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
