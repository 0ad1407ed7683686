#include "web/web_contact.h"

#include <gtest/gtest.h>

namespace zanto {
namespace {

// The exit box's lines are 35 columns at most, and the page's name its Help.
TEST(WebContactLines, FitTheExitScreenAndNameThePagesHelp) {
  for (const std::string& line : webContactLines()) EXPECT_LE(line.size(), 35u) << line;
  EXPECT_NE(webContactLines()[0].find("Help"), std::string::npos);
}

}  // namespace
}  // namespace zanto
