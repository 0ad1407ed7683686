// Where zanto-table's results go: standard output, or the --output file that
// appears only once it is written whole.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zanto {

class ResultSink {
 public:
  virtual ~ResultSink() = default;
  // False once a write failed; nothing more is written after that.
  virtual bool write(std::string_view utf8) = 0;
  // Everything written out; for a file, in place under its name. False on an error.
  virtual bool finish() = 0;
  // Gives up: a file under construction is removed and never appears.
  virtual void discard() {}
  // Why the last write or finish failed.
  virtual std::string error() const = 0;
};

// A stream opened by the C library (standard output); it is flushed, not closed.
class StdioSink : public ResultSink {
 public:
  explicit StdioSink(std::FILE* file) : file_(file) {}
  bool write(std::string_view utf8) override;
  bool finish() override;
  std::string error() const override { return error_; }

 protected:
  std::FILE* file_;
  std::string error_;
};

// The --output file: written to a new file beside it and renamed over it at the
// end, so it holds a whole run or keeps what it held. A name that is not a
// regular file (a device such as /dev/full, a pipe) is written directly.
// Nothing, and the reason, when it cannot be created.
std::unique_ptr<ResultSink> openOutputFile(const std::string& utf8Path, std::string& whyNot);

}  // namespace zanto
