/*
 * Checks the order in which a scripted printer port gives its ready answers, and how it counts the
 * calls.
 */
#include "testing/scripted_printer_port.h"

#include <gtest/gtest.h>

#include <vector>

namespace zanto {
namespace {

struct PortCase {
  const char* name;
  ScriptedPrinterPort port;
  std::vector<bool> expected;  // the first five answers
};

TEST(ScriptedPrinterPortTest, AnswersInTurnThenRepeatsOrKeepsTheLast) {
  std::vector<PortCase> cases = {
      {"default: always ready", ScriptedPrinterPort(), {true, true, true, true, true}},
      {"no answers: never ready",
       ScriptedPrinterPort(std::vector<bool>{}),
       {false, false, false, false, false}},
      {"the last answer stands",
       ScriptedPrinterPort({false, true}),
       {false, true, true, true, true}},
      {"the list starts again",
       ScriptedPrinterPort({true, false}, true),
       {true, false, true, false, true}},
  };
  // Not const, since each isReady call moves the port on in its answers and raises its count.
  for (PortCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> got;
    // Five asks run past the longest list, which has two answers, so the repeating or standing
    // rule shows.
    for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(c.port.isReady(1));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(c.port.asked, 5);
  }
}

TEST(ScriptedPrinterPortTest, CountsTheAsksForAnotherPrinter) {
  ScriptedPrinterPort port;
  port.isReady(1);
  port.isReady(2);
  port.isReady(1);
  // Only the ask for printer 2 counts here, while lastPrinter follows the latest call.
  EXPECT_EQ(port.askedForOthers, 1);
  EXPECT_EQ(port.lastPrinter, 1);
}

}  // namespace
}  // namespace zanto
