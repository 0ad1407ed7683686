// The names of the two devices a table can go to.
#pragma once

namespace zanto {

inline constexpr const char* kScreenDevice = "SCRN:";   // the console
inline constexpr const char* kPrinterDevice = "LPT1:";  // the first parallel printer

}  // namespace zanto
