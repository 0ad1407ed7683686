// The footers of the title and restart screens. The tests, the benchmarks and
// the console driver wait for them, so they take them from here: a new
// wording then needs no change anywhere else.
#pragma once

#include <string_view>

namespace zanto {

inline constexpr std::string_view kTitleFooter =
    "Contact author if ZANTLITE.DOC or README.DOC is missing.";
inline constexpr std::string_view kRestartFooter =
    "ZANTO Lite's \"big brother\" lets you change one data item at a time!";

}  // namespace zanto
