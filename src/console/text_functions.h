// Text helpers whose results show on the screen.
#pragma once

#include <string>
#include <string_view>

namespace zanto {

double parseNumber(std::string_view text);
std::string toUpper(std::string_view text);
std::string repeatChar(int count, std::string_view text);

}  // namespace zanto
