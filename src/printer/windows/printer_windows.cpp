/*
 * Sends bytes one at a time to a Windows device or to a file, and probes whether that target takes
 * them. makeWindowsPrinter works out the path once and puts it in a Target that the port and the
 * sink share and neither changes. The port opens and closes a handle of its own within one probe;
 * the sink holds another from begin() to end(). Since open() grants others no write access, one
 * handle has to be closed before the other can be opened.
 */
#include "printer/windows/printer_windows.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>

namespace zanto {
namespace {

// The length is passed in, so no terminating null is counted or written and size is the exact
// number of UTF-16 units. A failed conversion gives an empty path, which open() refuses.
std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

struct Target {
  std::wstring path;
  bool device = false;
  WaitBreak waitBreak;

  // A device is opened as it is, never made; a stand-in file is appended to.
  HANDLE open() const {
    if (path.empty()) return INVALID_HANDLE_VALUE;
    if (device) {
      return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Append access without general write access puts each write at the end of the file, so
    // earlier tables stay. Others may read the file meanwhile.
    return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  bool write(HANDLE file, std::uint8_t byte) const {
    // Asked before each byte, so a break ends a table between two bytes; the sink then treats it
    // like a failed write.
    if (waitBreak.giveUp && waitBreak.giveUp()) return false;
    DWORD written = 0;
    return WriteFile(file, &byte, 1, &written, nullptr) != 0 && written == 1;
  }
};

// The probe the program makes of a printer sends a blank; a second one once
// the printer answered.
class WindowsPort : public PrinterPort {
 public:
  explicit WindowsPort(std::shared_ptr<const Target> target) : target_(std::move(target)) {}
  bool isReady(int) override {
    const HANDLE file = target_->open();
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ready = target_->write(file, ' ');
    if (ready) target_->write(file, ' ');
    CloseHandle(file);
    return ready;
  }

 private:
  std::shared_ptr<const Target> target_;
};

class WindowsSink : public PrinterSink {
 public:
  explicit WindowsSink(std::shared_ptr<const Target> target) : target_(std::move(target)) {}
  ~WindowsSink() override { close(); }
  WindowsSink(const WindowsSink&) = delete;
  WindowsSink& operator=(const WindowsSink&) = delete;

  bool begin() override {
    // A handle left by a table that never reached end() would stand in the way of the new open.
    close();
    file_ = target_->open();
    failed_ = file_ == INVALID_HANDLE_VALUE;
    return !failed_;
  }
  bool put(std::uint8_t byte) override {
    if (failed_ || file_ == INVALID_HANDLE_VALUE) return false;
    if (target_->write(file_, byte)) return true;
    // Let go of the device at once; end() still reports the failure.
    failed_ = true;
    close();
    return false;
  }
  bool end() override {
    // A put() that failed has already closed the handle, so the failure is known here only from
    // the fields. Both are reset, and a second end() without a begin() returns false.
    bool ok = !failed_ && file_ != INVALID_HANDLE_VALUE;
    if (file_ != INVALID_HANDLE_VALUE && CloseHandle(file_) == 0) ok = false;
    file_ = INVALID_HANDLE_VALUE;
    failed_ = false;
    return ok;
  }

 private:
  void close() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

  std::shared_ptr<const Target> target_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool failed_ = false;
};

}  // namespace

// "lpt1:" loses its colon and matches as LPT1; "LPT0", "LPT10" and "COM1.txt" do not match and are
// taken as file names.
bool isWindowsDeviceName(std::string_view name) {
  if (name.substr(0, 4) == "\\\\.\\") return true;
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  std::string upper;
  for (const char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "PRN" || upper == "AUX") return true;
  return upper.size() == 4 && (upper.substr(0, 3) == "LPT" || upper.substr(0, 3) == "COM") &&
         upper[3] >= '1' && upper[3] <= '9';
}

Printer makeWindowsPrinter(std::string_view setting, const WaitBreak& waitBreak) {
  auto target = std::make_shared<Target>();
  target->device = isWindowsDeviceName(setting);
  std::string path(setting);
  // LPT1: names the device LPT1.
  if (target->device && path.substr(0, 4) != "\\\\.\\") {
    // The name passed the device test, so it is not empty and back() is valid. "com1:" becomes
    // \\.\com1.
    if (path.back() == ':') path.pop_back();
    path = "\\\\.\\" + path;
  }
  target->path = wide(path);
  target->waitBreak = waitBreak;
  return {std::make_unique<WindowsSink>(target), std::make_unique<WindowsPort>(target)};
}

}  // namespace zanto
