/*
 * Writes results to an open C stream or to an output file that takes its name only when complete.
 * openOutputFile looks at what the name stands for: a regular or absent file gets a temporary file
 * beside it, which finish syncs, closes and renames over the target, while a device or pipe is
 * opened directly. The sinks share one rule: the first failure is kept in error_, and a non-empty
 * error_ makes every later write or finish fail.
 */
#include "table/result_sink.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zanto {
namespace {

namespace fs = std::filesystem;

// Through char8_t, the path takes the bytes as UTF-8 on every platform; from plain char, Windows
// would read them in its code page.
fs::path pathFromUtf8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string errnoText(int error) {
  return std::strerror(error);
}

// Creates a file of a new name beside the target, open for writing.
std::FILE* createBeside(const fs::path& target, fs::path& created, std::string& whyNot) {
  // A bare name has an empty parent path, hence ".". Staying in the target's directory keeps the
  // final rename within one file system.
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
#ifdef _WIN32
  // Wide, since the name may hold what the code page cannot.
  std::wstring stem(1, L'.');
  (stem += target.filename().wstring()) += L'.';
  // Process 1234 writing out.csv tries .out.csv.1234-0.tmp first. _O_EXCL refuses a name that
  // exists, and only that refusal leads to the next number.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    created =
        directory / (stem + std::to_wstring(_getpid()) + L"-" + std::to_wstring(attempt) + L".tmp");
    int fd = -1;
    const errno_t error =
        _wsopen_s(&fd, created.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYWR,
                  _S_IREAD | _S_IWRITE);
    if (error == 0) return _fdopen(fd, "wb");
    if (error != EEXIST) {
      whyNot = errnoText(error);
      return nullptr;
    }
  }
  whyNot = "no free temporary name";
  return nullptr;
#else
  // Appended a piece at a time: GCC 12 under the package's hardening flags takes
  // "." + string for an overlapping copy.
  std::string stem(1, '.');
  (stem += target.filename().string()) += '.';
  // mkstemp replaces the six X's in this string itself, so afterwards name holds the real file
  // name.
  std::string name = (directory / (stem + "XXXXXX")).string();
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    whyNot = errnoText(errno);
    return nullptr;
  }
  // mkstemp makes the file private; an output file gets the usual permissions.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
  // file gets 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  created = name;
  return fdopen(fd, "w");
#endif
}

bool flushToDisk(std::FILE* file) {
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0 || errno == EINVAL;  // EINVAL: a file that cannot be synced
#endif
}

// file_ is not null as long as the temporary file is pending. finish and discard both clear it, so
// a sink destroyed without finish removes its file, and a discard after finish does nothing.
class RenamedFileSink : public StdioSink {
 public:
  RenamedFileSink(std::FILE* file, fs::path temporary, fs::path target)
      : StdioSink(file), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~RenamedFileSink() override { discard(); }

  bool finish() override {
    if (!file_) return false;
    // fflush comes before the sync, which covers only what the C library has already handed to the
    // system.
    bool ok = error_.empty() && std::fflush(file_) == 0 && flushToDisk(file_);
    if (!ok && error_.empty()) error_ = errnoText(errno);
    // Closing can report a late write error, but must not hide an earlier reason. It comes before
    // the rename because Windows will not move a file held open like this.
    if (std::fclose(file_) != 0 && ok) {
      ok = false;
      error_ = errnoText(errno);
    }
    file_ = nullptr;
    std::error_code error;
    if (ok) {
#ifdef _WIN32
      ok = MoveFileExW(temporary_.c_str(), target_.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
      if (!ok) error_ = "cannot replace the file (error " + std::to_string(GetLastError()) + ")";
#else
      fs::rename(temporary_, target_, error);
      ok = !error;
      if (!ok) error_ = error.message();
#endif
    }
    // The result of this removal is ignored: error_ already holds the reason worth reporting.
    if (!ok) fs::remove(temporary_, error);
    return ok;
  }

  void discard() override {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code error;
    fs::remove(temporary_, error);
  }

 private:
  fs::path temporary_, target_;
};

// Here finish also closes the stream and leaves file_ null, so it may be called only once. discard
// stays the inherited no-op: what was written directly cannot be taken back.
class DirectFileSink : public StdioSink {
 public:
  using StdioSink::StdioSink;
  ~DirectFileSink() override {
    if (file_) std::fclose(file_);
  }
  bool finish() override {
    bool ok = StdioSink::finish();
    if (std::fclose(file_) != 0 && ok) {
      ok = false;
      error_ = errnoText(errno);
    }
    file_ = nullptr;
    return ok;
  }
};

}  // namespace

bool StdioSink::write(std::string_view utf8) {
  if (!error_.empty()) return false;
  if (std::fwrite(utf8.data(), 1, utf8.size(), file_) == utf8.size()) return true;
  error_ = errnoText(errno);
  return false;
}

bool StdioSink::finish() {
  if (!error_.empty()) return false;
  if (std::fflush(file_) == 0 && !std::ferror(file_)) return true;
  error_ = errnoText(errno);
  return false;
}

std::unique_ptr<ResultSink> openOutputFile(const std::string& utf8Path, std::string& whyNot) {
  const fs::path target = pathFromUtf8(utf8Path);
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  // Renaming over a device or pipe would put an ordinary file in its place. When the status cannot
  // be read, exists is false and createBeside reports the reason.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    if (fs::is_directory(status)) {
      whyNot = "is a directory";
      return nullptr;
    }
#ifdef _WIN32
    std::FILE* file = _wfopen(target.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(target.c_str(), "w");
#endif
    if (!file) {
      whyNot = errnoText(errno);
      return nullptr;
    }
    return std::make_unique<DirectFileSink>(file);
  }
  fs::path temporary;
  std::FILE* file = createBeside(target, temporary, whyNot);
  if (!file) return nullptr;
  return std::make_unique<RenamedFileSink>(file, temporary, target);
}

}  // namespace zanto
