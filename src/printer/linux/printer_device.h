// The printer as a file: an lp or usblp device, any other byte stream (a
// terminal, a FIFO), or a regular file standing in for the printer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "console/printer_port.h"
#include "console/printer_sink.h"
#include "console/wait_break.h"

namespace zanto {

// Every system call the printer end makes, so tests can fail any of them.
// Each behaves as the call of the same name: -1 and errno on failure.
struct PrinterSyscalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*fstat)(int fd, struct stat* info);
  int (*getStatus)(int fd, int* status);  // the LPGETSTATUS ioctl
  // Never raises SIGPIPE or SIGXFSZ: a reader gone or the file-size limit is EPIPE or EFBIG.
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*poll)(struct pollfd* fds, nfds_t count, int timeoutMs);  // no fds: a plain sleep
  int (*close)(int fd);
  std::int64_t (*nowMs)();  // a monotonic clock
};

const PrinterSyscalls& systemPrinterSyscalls();

struct PrinterDeviceOptions {
  std::string path;
  bool createIfMissing = false;  // stand-in files only; never a missing device
  int probeTimeoutMs = 1000;     // per probe blank
  int byteTimeoutMs = 5000;      // per table byte
  WaitBreak waitBreak{};         // what ends a wait for the printer at once
  const PrinterSyscalls* sys = &systemPrinterSyscalls();
};

// True when a BIOS-style printer status byte means selected, with no
// time-out, I/O error or paper-out condition.
constexpr bool statusIsReady(unsigned status) {
  return (status & 0x3Fu) == 0x10u;
}

// The BIOS status byte for a Linux parallel-port status (LPGETSTATUS):
// not-busy and error are active low there.
constexpr unsigned biosStatusFromLinux(int linuxStatus) {
  return (static_cast<unsigned>(linuxStatus) & 0xF8u) ^ 0x48u;
}

enum class ByteResult { sent, refused, timedOut };

// Writes one byte to a non-blocking descriptor, waiting at most timeoutMs
// for it to be taken. ENOSPC, EIO, EPIPE, EFBIG and the like are refusals, and
// so is a wait that the break gives up.
ByteResult writeByte(const PrinterSyscalls& sys, int fd, std::uint8_t byte, int timeoutMs,
                     const WaitBreak& stop = {});

// Opens the printer for writing, non-blocking and appending; -1 when it cannot
// be. A symbolic link is followed to a character device or a FIFO only, never
// to a regular file, and a missing stand-in file (createIfMissing) is made anew
// with mode 0644 less the umask, never through a link.
int openPrinterFile(const PrinterDeviceOptions& options);

class DevicePrinterPort : public PrinterPort {
 public:
  explicit DevicePrinterPort(PrinterDeviceOptions options) : options_(std::move(options)) {}
  bool isReady(int n) override;  // n is ignored: the file is the first printer

 private:
  unsigned probeStatus(int fd);

  PrinterDeviceOptions options_;
};

class DevicePrinterSink : public PrinterSink {
 public:
  explicit DevicePrinterSink(PrinterDeviceOptions options) : options_(std::move(options)) {}
  ~DevicePrinterSink() override;
  DevicePrinterSink(const DevicePrinterSink&) = delete;
  DevicePrinterSink& operator=(const DevicePrinterSink&) = delete;

  bool begin() override;
  bool put(std::uint8_t byte) override;  // after one failure every byte fails at once
  bool end() override;

 private:
  PrinterDeviceOptions options_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace zanto
