// zanto-table: the calculator's tables from a command line, for scripts,
// range cards and plots. No screen, no keyboard, no printer.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "table/result_sink.h"
#include "table/table_cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  zanto::StdioSink out(stdout);
  zanto::TableIo io{std::cin, out, std::cerr};
  return zanto::runTable(args, io);
}
