/*
 * Gives the process its arguments and output streams in UTF-8. utf8Arguments splits the wide
 * command line and converts the words through toUtf8. standardSink picks the stream's writer: a
 * ConsoleSink, which turns the text back into UTF-16, for a console, else a StdioSink on the C
 * stream.
 */
#include "table/windows/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdio>

namespace zanto {
namespace {

std::string toUtf8(const wchar_t* text) {
  // With length -1 the size counts the ending null: "ab" gives 3, and pop_back drops the null
  // again. 1 is an empty text, 0 a failure.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.pop_back();
  return out;
}

class ConsoleSink : public ResultSink {
 public:
  explicit ConsoleSink(HANDLE console) : console_(console) {}
  bool write(std::string_view utf8) override {
    // The first failure is final: later writes are refused and finish reports it.
    if (failed_) return false;
    if (utf8.empty()) return true;
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      const auto part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
      if (!WriteConsoleW(console_, wide.data() + at, part, &written, nullptr) || written == 0) {
        failed_ = true;
        error_ = "the console refused the text (error " + std::to_string(GetLastError()) + ")";
        return false;
      }
      // Advances by what the console took, which may be less than the part offered; 20000 units go
      // in at least three calls.
      at += written;
    }
    return true;
  }
  bool finish() override { return !failed_; }
  std::string error() const override { return error_; }

 private:
  HANDLE console_;
  bool failed_ = false;
  std::string error_;
};

}  // namespace

std::vector<std::string> utf8Arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  // Word 0 is the program's name. If the split fails, words is null and the list stays empty.
  for (int i = 1; words && i < count; ++i) args.push_back(toUtf8(words[i]));
  if (words) LocalFree(words);
  return args;
}

std::unique_ptr<ResultSink> standardSink(int stream) {
  const HANDLE handle = GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a file or pipe falls through.
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
    return std::make_unique<ConsoleSink>(handle);
  }
  std::FILE* file = stream == 1 ? stdout : stderr;
  // Redirected: the bytes as they are, LF line ends as on every other system.
  _setmode(_fileno(file), _O_BINARY);
  return std::make_unique<StdioSink>(file);
}

}  // namespace zanto
