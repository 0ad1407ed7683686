// zanto-table: the calculator's tables from a command line, for scripts,
// range cards and plots. No screen, no keyboard, no printer.
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "table/result_sink.h"
#include "table/table_cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "table/windows/standard_streams.h"

namespace {

// Standard error's messages, a line at a time, through the same kind of sink.
class SinkBuffer : public std::streambuf {
 public:
  explicit SinkBuffer(zanto::ResultSink& sink) : sink_(sink) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    line_ += static_cast<char>(c);
    if (c == '\n') sync();
    return c;
  }
  int sync() override {
    sink_.write(line_);
    line_.clear();
    return 0;
  }

 private:
  zanto::ResultSink& sink_;
  std::string line_;
};

}  // namespace

int main() {
  const std::vector<std::string> args = zanto::utf8Arguments();
  _setmode(_fileno(stdin), _O_BINARY);  // the loads file's CR LF are the reader's to take
  const auto out = zanto::standardSink(1);
  const auto errors = zanto::standardSink(2);
  SinkBuffer buffer(*errors);
  std::ostream err(&buffer);
  zanto::TableIo io{std::cin, *out, err};
  const int status = zanto::runTable(args, io);
  err.flush();
  return status;
}

#else

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  zanto::StdioSink out(stdout);
  zanto::TableIo io{std::cin, out, std::cerr};
  return zanto::runTable(args, io);
}

#endif
