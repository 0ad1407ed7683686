// zanto-table's process on Windows: its words in UTF-8 whatever the code page,
// and standard output and error that write through the console's
// wide-character calls when they are a console (so that the degree sign and
// the rules show on any code page), or UTF-8 bytes unchanged when redirected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "table/result_sink.h"

namespace zanto {

std::vector<std::string> utf8Arguments();
// 1 for standard output, 2 for standard error.
std::unique_ptr<ResultSink> standardSink(int stream);

}  // namespace zanto
