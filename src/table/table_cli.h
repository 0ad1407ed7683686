// zanto-table's command line: the options, the loads file, the formats, and
// the exit statuses. The program's main gives it the real streams; the tests
// give it their own.
#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "table/result_sink.h"

namespace zanto {

// The exit statuses, as the BSD sysexits name them.
inline constexpr int kExitUsage = 64;         // EX_USAGE
inline constexpr int kExitRefused = 65;       // EX_DATAERR: a refused value or row
inline constexpr int kExitNoInput = 66;       // EX_NOINPUT: the loads file cannot be read
inline constexpr int kExitCannotCreate = 73;  // EX_CANTCREAT: the output cannot be created
inline constexpr int kExitWriteError = 74;    // EX_IOERR

struct TableIo {
  std::istream& standardInput;  // for --loads -
  ResultSink& standardOutput;
  std::ostream& standardError;
  std::function<std::unique_ptr<ResultSink>(const std::string& path, std::string& whyNot)>
      openOutput = openOutputFile;
};

// args are the words after the program's name, in UTF-8.
int runTable(const std::vector<std::string>& args, TableIo& io);

}  // namespace zanto
