/*
 * Pins down the scripted backend's rules for keys, time and drawings. A script is queued first and
 * then used up by readKey, whose argument decides what happens at a delay: zero only looks, a
 * duration lets that much virtual time pass, and nullopt waits until a key comes. Scripts that run
 * out or make no progress end in an exception rather than a hang.
 */
#include "testing/scripted_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace zanto {
namespace {

using namespace std::chrono_literals;

TEST(ScriptedBackendTest, DelaysPassVirtualTimeOnlyWhileTheProgramWaits) {
  ScriptedBackend script;
  script.keys("a").wait(300ms).key(extendedKey(scan::up));
  EXPECT_EQ(script.readKey(0ms), charKey('a'));
  EXPECT_EQ(script.readKey(0ms), std::nullopt);
  EXPECT_EQ(script.now(), 0ms);
  // Uses up 100 ms of the 300 ms delay; the unlimited wait below passes the other 200 ms, which
  // brings the clock to 300 ms.
  EXPECT_EQ(script.readKey(100ms), std::nullopt);
  EXPECT_EQ(script.now(), 100ms);
  EXPECT_EQ(script.readKey(std::nullopt), extendedKey(scan::up));
  EXPECT_EQ(script.now(), 300ms);
  EXPECT_TRUE(script.done());
}

TEST(ScriptedBackendTest, AnEmptyScriptEndsAWaitForAKey) {
  ScriptedBackend script;
  EXPECT_EQ(script.readKey(0ms), std::nullopt);
  EXPECT_EQ(script.readKey(2s), std::nullopt);
  EXPECT_EQ(script.now(), 2s);
  EXPECT_THROW(script.readKey(std::nullopt), ScriptExhausted);
  script.setIdleLimit(5s);
  // Four seconds alone are within the limit of five, but the two already waited count too, making
  // six.
  EXPECT_THROW(script.readKey(4s), ScriptExhausted);
}

TEST(ScriptedBackendTest, ATimeOutRunsOutAWaitInFullAndIsPassedOverByAWaitWithoutOne) {
  ScriptedBackend script;
  script.timeOut().keys("a").timeOut().keys("b");
  EXPECT_EQ(script.readKey(0ms), std::nullopt) << "a look leaves the time-out in place";
  EXPECT_EQ(script.readKey(250ms), std::nullopt);
  EXPECT_EQ(script.now(), 250ms);
  EXPECT_EQ(script.readKey(0ms), charKey('a'));
  // The second time-out is skipped without any time passing, so the clock stays at 250 ms.
  EXPECT_EQ(script.readKey(std::nullopt), charKey('b'));
  EXPECT_EQ(script.now(), 250ms);
  EXPECT_EQ(script.keysTaken(), 2U);
}

TEST(ScriptedBackendTest, AProgramThatNeverMovesTheScriptOnStallsAtTheStepBudget) {
  ScriptedBackend script;
  script.setStepBudget(3);
  script.keys("a").wait(1s).keys("b");
  Screen screen;
  EXPECT_EQ(script.readKey(0ms), charKey('a'));
  // Looks that find only the delay and drawings do not move the script on.
  script.present(screen, CursorShape::underline);
  EXPECT_EQ(script.readKey(0ms), std::nullopt);
  script.present(screen, CursorShape::underline);
  // Taking 'a' was progress. The drawing, the look and the second drawing since then fill the
  // budget of three, so this look is one too many.
  EXPECT_THROW(script.readKey(0ms), ScriptStalled);

  ScriptedBackend waiting;
  waiting.setStepBudget(3);
  waiting.wait(1s).keys("b");
  // Ten waits pass 500 ms of the 1 s delay. They outnumber the budget, but each moves the clock
  // and so counts as progress.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(waiting.readKey(50ms), std::nullopt) << "time passes";
  EXPECT_EQ(waiting.readKey(std::nullopt), charKey('b'));
}

TEST(ScriptedBackendTest, EveryDrawingIsHandedToTheWatcher) {
  ScriptedBackend script;
  std::vector<std::string> seen;
  script.onPresent = [&seen](const Screen& drawn, CursorShape cursor) {
    seen.push_back(screenRow(drawn, 1) + (cursor == CursorShape::hidden ? "" : "_"));
  };
  Screen screen;
  screen.writeText("ab  ");
  script.present(screen, CursorShape::hidden);
  screen.writeText("c");
  script.present(screen, CursorShape::underline);
  // The second text follows the first one's two blanks, which show only once something stands
  // after them.
  EXPECT_EQ(seen, (std::vector<std::string>{"ab", "ab  c_"}));
  EXPECT_EQ(script.presents(), 2);
  EXPECT_EQ(script.lastCursor(), CursorShape::underline);
}

TEST(ScriptedBackendTest, ScreenRowsDropTrailingBlanks) {
  Screen screen;
  screen.locate(2, 3);
  screen.writeText("ab");
  // Each row ends in a newline, blank rows included, and the two leading blanks come from starting
  // at column 3.
  EXPECT_EQ(screenRows(screen, 1, 3), "\n  ab\n\n");
}

}  // namespace
}  // namespace zanto
