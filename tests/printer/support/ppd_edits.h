// Variants of a driver's PPD text, for queues that must behave unlike the
// stock driver: one with a filter of the test's own in front, one that
// prints to the sheet's very edge.
#pragma once

#include <string>

namespace zanto {

// The PPD with one more filter, which the server runs on text/plain before
// the driver's own (cost 0 wins over every other path).
std::string ppdWithTextFilter(const std::string& ppd, const std::string& filter);

// The PPD with every imageable area set to its sheet's whole PaperDimension:
// a printer without margins.
std::string ppdWithoutMargins(const std::string& ppd);

}  // namespace zanto
