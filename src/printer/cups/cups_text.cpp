// The document a page printer's queue receives, and the layout options that
// put it on the page.
#include "printer/cups/cups_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace zanto {
namespace {

std::string points(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", value);
  return text.data();
}

}  // namespace

JobOptions textLayoutOptions(const PageArea& page, const JobOptions& chosen) {
  constexpr double kPointsPerUnit = 72.0 / 2540.0;  // hundredths of a millimetre
  constexpr double kLeastMargin = 18.0;
  constexpr double kColumns = 80.0;
  constexpr double kLines = 40.0;  // a table with its empty lines, and room to spare
  // A margin the user chose is theirs to keep; the pitch still has to fit
  // the lines between it and the other side.
  const auto margin = [&](const char* name, int declared) {
    for (const auto& [option, value] : chosen) {
      if (option != name) continue;
      char* end = nullptr;
      const double points = std::strtod(value.c_str(), &end);
      if (end != value.c_str() && *end == '\0' && points >= 0 && points < 1000) return points;
    }
    return std::ceil(std::max(declared * kPointsPerUnit, kLeastMargin));
  };
  const double left = margin("page-left", page.left), right = margin("page-right", page.right);
  const double top = margin("page-top", page.top), bottom = margin("page-bottom", page.bottom);
  const double width = page.width * kPointsPerUnit - left - right;
  const double length = page.length * kPointsPerUnit - top - bottom;
  const auto fits = [&](double cpi) { return kColumns * 72.0 / cpi <= width; };
  double cpi = 10.0, lpi = 6.0;
  if (!fits(cpi)) {
    cpi = 12.0;
    lpi = 7.0;
  }
  if (!fits(cpi)) {
    cpi = std::ceil(kColumns * 72.0 / width * 10.0) / 10.0;
    lpi = std::round(cpi * 0.6);
  }
  if (length > 0 && kLines * 72.0 / lpi > length) lpi = std::ceil(kLines * 72.0 / length);
  return {{"cpi", points(cpi)},        {"lpi", points(lpi)},
          {"page-left", points(left)}, {"page-right", points(right)},
          {"page-top", points(top)},   {"page-bottom", points(bottom)}};
}

std::string printedText(std::string_view bytes) {
  const std::size_t formFeed = bytes.find_last_of('\f');
  if (formFeed != std::string_view::npos &&
      bytes.find_first_not_of("\r\n", formFeed + 1) == std::string_view::npos) {
    bytes = bytes.substr(0, formFeed);
  }
  return cp437ToUtf8Text(bytes);
}

}  // namespace zanto
