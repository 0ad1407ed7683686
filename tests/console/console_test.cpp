/*
 * Checks key reading, pauses, screen presentation and the guarded run of a program body against a
 * scripted backend. Keys and waits are queued in the script first, and the console then consumes
 * them on simulated time, so an hour's wait costs nothing. Waiting on a script that has run out
 * throws ScriptExhausted instead of hanging.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/support/console_fixture.h"

namespace zanto::test {
namespace {

TEST_F(ConsoleTest, WaitKeyGivesZeroForAKeyWithoutCharacter) {
  script.key(kLeft).keys("a");
  EXPECT_EQ(console.waitKey(), 0);
  EXPECT_EQ(console.waitKey(), 'a');
}

TEST_F(ConsoleTest, PollKeyGivesNothingACharacterOrZeroAndTheScanCode) {
  EXPECT_EQ(console.pollKey(), "");
  script.key(kLeft).keys("a");
  // Built from a character list because a string literal would end at the leading zero byte; the
  // scan code follows it.
  EXPECT_EQ(console.pollKey(), (std::string{'\0', static_cast<char>(scan::left)}));
  EXPECT_EQ(console.pollKey(), "a");
  EXPECT_EQ(console.pollKey(), "");
}

TEST_F(ConsoleTest, PollingFindsAKeyThatComesLater) {
  script.wait(200ms).keys("q");
  std::string key;
  // The loop can end only because polling itself lets scripted time pass; hence also the tolerance
  // of 10 ms.
  while ((key = console.pollKey()).empty()) {
  }
  EXPECT_EQ(key, "q");
  EXPECT_NEAR(elapsedMs(), 200, 10);
}

TEST_F(ConsoleTest, PauseLastsEighteenTicksASecondPlusOneForEveryFiveSeconds) {
  struct Case {
    int seconds;
    int ticks;
  };
  // The tick count is 18.2 x seconds rounded to the nearest whole: 3 seconds give 54.6, so 55, and
  // 7 give 127.4, so 127.
  for (const Case c : {Case{1, 18}, Case{2, 36}, Case{3, 55}, Case{5, 91}, Case{7, 127}}) {
    const double before = elapsedMs();
    console.pause(c.seconds);
    const double expected = c.ticks * 1000.0 / 18.2;
    EXPECT_GE(elapsedMs() - before, expected) << c.seconds;
    EXPECT_LT(elapsedMs() - before, expected + 1.0) << c.seconds;
  }
}

TEST_F(ConsoleTest, AKeyDuringThePauseEndsItAndStaysForTheNextRead) {
  script.wait(500ms).keys("x");
  console.pause(1);
  EXPECT_DOUBLE_EQ(elapsedMs(), 500);
  // The key that cut the pause short is still queued, so reading it takes no further time.
  EXPECT_EQ(console.waitKey(), 'x');
  EXPECT_DOUBLE_EQ(elapsedMs(), 500);
}

TEST_F(ConsoleTest, AKeyTypedBeforeThePauseNeitherShortensItNorIsLost) {
  script.keys("a");
  console.pause(1);
  // Only a key that arrives during the pause ends it; one already waiting leaves the full 18
  // ticks, about 989 ms.
  EXPECT_GE(elapsedMs(), 18 * 1000.0 / 18.2);
  EXPECT_EQ(console.pollKey(), "a");
}

TEST_F(ConsoleTest, KeysAfterThePauseWaitInTheScript) {
  script.wait(2s).keys("k");
  console.pause(1);
  EXPECT_LT(elapsedMs(), 1000);
  // The key is due at 2 s, after the pause has ended, so it must not be fetched early.
  EXPECT_EQ(script.keysLeft(), 1U);
  EXPECT_EQ(console.waitKey(), 'k');
  EXPECT_DOUBLE_EQ(elapsedMs(), 2000);
}

// Before an entry, which acts on Ctrl-C at once, a Ctrl-C typed before the
// pause ends it too; elsewhere it is a key like any other.
TEST_F(ConsoleTest, ACtrlCTypedBeforeThePauseEndsItOnlyBeforeAnEntry) {
  // The same queue is tried with both kinds of pause, and ms is the time the pause should take.
  struct Case {
    const char* name;
    PauseBefore before;
    std::vector<Key> typed;
    double ms;
  };
  const double second = 18 * 1000.0 / 18.2;
  const Key ctrlC = charKey(kCtrlC);
  const Case cases[] = {
      {"before an entry", PauseBefore::entry, {ctrlC}, 0},
      {"behind other keys", PauseBefore::entry, {charKey('a'), ctrlC, charKey('b')}, 0},
      {"other keys alone", PauseBefore::entry, {charKey('a')}, second},
      {"before a menu", PauseBefore::other, {charKey('a'), ctrlC}, second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Key k : c.typed) script.key(k);
    const double before = elapsedMs();
    console.pause(1, c.before);
    EXPECT_NEAR(elapsedMs() - before, c.ms, 1.0);
    // Looking for Ctrl-C must not consume or reorder anything, even when it sits between other
    // keys.
    for (const Key k : c.typed) EXPECT_EQ(console.waitKey(), k.ch) << "kept, in order";
  }
}

TEST_F(ConsoleTest, PauseZeroWaitsForAKeyAlone) {
  script.wait(1h).keys("k");
  // Zero seconds means no time limit, not an immediate return.
  console.pause(0);
  EXPECT_DOUBLE_EQ(elapsedMs(), 3600.0 * 1000);
  EXPECT_EQ(console.waitKey(), 'k');
}

TEST_F(ConsoleTest, TheScreenIsPresentedWithTheCursorHiddenBeforeEveryWait) {
  script.keys("a");
  console.writeText("hello");
  console.pause(1);
  EXPECT_EQ(script.presents(), 1);
  // Compares addresses: the backend is handed the console's own screen, so a later change shows
  // through this pointer.
  EXPECT_EQ(script.lastScreen(), &console.screen());
  EXPECT_EQ(script.lastCursor(), CursorShape::hidden);
  console.waitKey();  // queued: no wait, no drawing
  EXPECT_EQ(script.presents(), 1);
  // With the queue empty the console has to wait, so it presents the screen once more before the
  // script gives up.
  EXPECT_THROW(console.waitKey(), ScriptExhausted);
  EXPECT_EQ(script.presents(), 2);
}

TEST_F(ConsoleTest, BeepRingsTheBackend) {
  console.beep();
  EXPECT_EQ(script.beeps(), 1);
}

TEST_F(ConsoleTest, RunGuardedEndProgramClosesChannelsAndGivesStatus0) {
  channels.openChannel("LPT1:").writeText("x");
  // The three ways out of a body: endProgram gives 0, a plain return gives 0 and a thrown
  // ProgramExit passes its own status on.
  EXPECT_EQ(console.runGuarded([&] { console.endProgram(); }), 0);
  EXPECT_FALSE(printer.open);
  EXPECT_EQ(console.runGuarded([] {}), 0);
  EXPECT_EQ(console.runGuarded([] { throw ProgramExit{3}; }), 3);
}

TEST_F(ConsoleTest, RunGuardedShowsAnIllegalFunctionCallAndGives255) {
  channels.openChannel("LPT1:").writeText("x");
  console.setScrollWindow(8, 23);
  console.locate(10, 5);
  console.writeText("abc");
  // Row 24 lies outside the window of rows 8 to 23, so this call fails.
  const int status = console.runGuarded([&] { console.locate(24, 1); });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(row(10), "    abc");
  // The cursor stood behind "abc", so the message starts on a row of its own and leaves the cursor
  // at the start of the next.
  EXPECT_EQ(row(11), "Illegal function call in LOCATE 24,1");
  EXPECT_EQ(screen().row(), 12);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_FALSE(printer.open);
  EXPECT_GE(script.presents(), 1);
  ASSERT_TRUE(script.keptScreen());
  EXPECT_EQ(screenRow(*script.keptScreen(), 11), "Illegal function call in LOCATE 24,1");
}

TEST_F(ConsoleTest, RunGuardedKeepsTheScreenAsItEndsNotAsLastShown) {
  // Written and cleared after the last present, as Quit does: the screen kept is the cleared one.
  const int status = console.runGuarded([&] {
    console.writeText("shown");
    console.refresh();
    console.clearScreen();
    console.endProgram();
  });
  EXPECT_EQ(status, 0);
  ASSERT_NE(script.lastScreen(), nullptr);
  ASSERT_TRUE(script.keptScreen());
  // Each of the 25 blank rows contributes just its line end.
  EXPECT_EQ(screenRows(*script.keptScreen(), 1, 25), std::string(25, '\n'));
  EXPECT_EQ(script.keptScreen()->row(), 1);
  EXPECT_EQ(script.keptScreen()->column(), 1);
}

TEST_F(ConsoleTest, ScriptedPollingOfAnEmptyScriptEndsTheRun) {
  // Polling does not block, so an endless polling loop needs this limit to be cut off.
  script.setIdleLimit(1s);
  EXPECT_THROW(while (console.pollKey().empty()){}, ScriptExhausted);
}

}  // namespace
}  // namespace zanto::test
