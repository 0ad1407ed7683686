/*
 * Tests how TerminalKeys gives out keys under time-outs, while the screen is too small, and when
 * Ctrl-C is looked for ahead of reading. TimedInput plays the backend: a key moves from arrivals_
 * to read_ once its time has come and leaves through take. Its clock moves only in waitForInput
 * and setNow, so no test really sleeps. TerminalKeys remembers between calls that the screen is
 * too small and which keys it took ahead, so the order of calls in a test matters.
 */
#include "terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "console/console.h"
#include "terminal/terminal.h"

namespace zanto {
namespace {

using namespace std::chrono_literals;
using Duration = TerminalKeys::Duration;

// Keys that arrive at set times on a clock that moves only while the keys
// wait for input: each wait runs to the next arrival or to its own end.
class TimedInput : public TerminalKeys::Input {
 public:
  // Keys must be added in order of time, as only the front of the queue is looked at; keys with
  // equal times keep the order they were added in.
  void arrive(Duration at, Key key) { arrivals_.emplace_back(at, key); }

  void handleEvents() override {}
  std::optional<Key> take(Duration) override {
    if (read_.empty()) return std::nullopt;
    const Key key = read_.front();
    read_.pop_front();
    return key;
  }
  std::optional<Duration> decideAt() const override { return std::nullopt; }
  void waitForInput(std::optional<std::chrono::milliseconds> wait) override {
    waits.push_back(wait);
    // Without a limit the end is the largest Duration, so the next arrival is reached however late
    // it is. With one, a 300 ms wait begun at 300 ms ends at 600 ms, and a key due at 400 ms stops
    // the clock there.
    const Duration end = wait ? now_ + *wait : Duration::max();
    if (!arrivals_.empty() && arrivals_.front().first <= end) {
      // After setNow the front key may already be overdue; the maximum keeps the clock from
      // running backwards.
      now_ = std::max(now_, arrivals_.front().first);
      // One wait reads one key; others due at the same time are left for readAvailable or the next
      // wait.
      read_.push_back(arrivals_.front().second);
      arrivals_.pop_front();
    } else if (wait) {
      now_ = end;
    } else {
      throw ProgramExit{kHangupStatus};  // would wait for ever
    }
  }
  void readAvailable() override {
    while (!arrivals_.empty() && arrivals_.front().first <= now_) {
      read_.push_back(arrivals_.front().second);
      arrivals_.pop_front();
    }
  }
  void beep() override { ++beeps; }
  Duration now() override { return now_; }

  void setNow(Duration at) { now_ = at; }
  // Keys read but not taken yet, as a backend holds them.
  void readNow(Key key) { read_.push_back(key); }

  int beeps = 0;
  // The length of each wait asked for, in order, nullopt being a wait without limit.
  std::vector<std::optional<std::chrono::milliseconds>> waits;

 private:
  Duration now_{};
  std::deque<std::pair<Duration, Key>> arrivals_;
  std::deque<Key> read_;
};

TEST(TerminalKeysTest, TimeOutEndsTheWaitWithoutAKey) {
  TimedInput input;
  TerminalKeys keys;
  EXPECT_EQ(keys.readKey(input, 300ms), std::nullopt);
  EXPECT_EQ(input.now(), Duration(300ms));
  input.arrive(400ms, charKey('a'));
  EXPECT_EQ(keys.readKey(input, 300ms), charKey('a'));
  EXPECT_EQ(input.now(), Duration(400ms));
}

TEST(TerminalKeysTest, KeysTypedBeforeTheScreenShrankWaitForItToGrowBack) {
  TimedInput input;
  TerminalKeys keys;
  input.readNow(charKey('1'));
  input.readNow(charKey('2'));
  keys.setTooSmall(true, input.now(), input);
  EXPECT_EQ(keys.readKey(input, 1s), std::nullopt);
  keys.setTooSmall(false, input.now(), input);
  EXPECT_EQ(keys.readKey(input, 0ms), charKey('1'));
  EXPECT_EQ(keys.readKey(input, 0ms), charKey('2'));
  // Keys read before the screen shrank are not refused, even after a whole second of waiting.
  EXPECT_EQ(input.beeps, 0);
}

TEST(TerminalKeysTest, KeysTypedUnseenAreRefusedUnlessTheScreenReturnsWithinTheGrace) {
  TimedInput input;
  TerminalKeys keys;
  keys.setTooSmall(true, input.now(), input);
  input.arrive(100ms, charKey('x'));  // long before the window grows: refused
  input.arrive(900ms, charKey('y'));  // just before: kept
  // By the time-out at 1000 ms, x from 100 ms has outlived the grace and cost one beep, while y
  // from 900 ms is only 100 ms old and still held.
  EXPECT_EQ(keys.readKey(input, 1s), std::nullopt);
  EXPECT_EQ(input.beeps, 1);
  // The wait after x ended when x was to be refused, not at the time-out.
  EXPECT_EQ(input.waits.at(1), std::optional(std::chrono::milliseconds(kUnseenGrace)));
  input.setNow(1000ms);
  keys.setTooSmall(false, input.now(), input);
  EXPECT_EQ(keys.readKey(input, 0ms), charKey('y'));
  EXPECT_EQ(input.beeps, 1);
}

TEST(TerminalKeysTest, CtrlCWhileTheScreenIsTooSmallEndsAsAnInterrupt) {
  TimedInput input;
  TerminalKeys keys;
  keys.setTooSmall(true, input.now(), input);
  input.arrive(50ms, charKey(kCtrlC));
  // Caught by hand and not with EXPECT_THROW, because the exit status is checked too.
  try {
    keys.readKey(input, 1s);
    FAIL() << "Ctrl-C did not end the session";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kInterruptStatus);
  }
}

TEST(TerminalKeysTest, LookingForCtrlCTakesWhatHasComeAheadAndKeepsItsOrder) {
  TimedInput input;
  TerminalKeys keys;
  input.readNow(charKey('a'));
  input.arrive(0ms, charKey('b'));  // come, not read yet
  input.arrive(200ms, charKey(kCtrlC));
  input.arrive(200ms, charKey('c'));
  EXPECT_FALSE(keys.breakKeyWaiting(input)) << "the Ctrl-C is not typed yet";
  EXPECT_TRUE(keys.keysTakenAhead());
  input.setNow(200ms);
  // Both keys due at 200 ms are taken ahead now, the c behind the Ctrl-C included. Finding the
  // Ctrl-C does not use it up: the reads below still get all four keys as typed.
  EXPECT_TRUE(keys.breakKeyWaiting(input));
  for (const Key expected : {charKey('a'), charKey('b'), charKey(kCtrlC), charKey('c')})
    EXPECT_EQ(keys.readKey(input, 0ms), expected);
  EXPECT_FALSE(keys.breakKeyWaiting(input)) << "the Ctrl-C was given";
  EXPECT_FALSE(keys.keysTakenAhead());
}

TEST(TerminalKeysTest, WhileTheScreenIsTooSmallNoCtrlCIsLookedFor) {
  TimedInput input;
  TerminalKeys keys;
  keys.setTooSmall(true, input.now(), input);
  input.readNow(charKey(kCtrlC));
  EXPECT_FALSE(keys.breakKeyWaiting(input)) << "readKey ends the session for it";
  EXPECT_THROW(keys.readKey(input, 0ms), ProgramExit);
}

}  // namespace
}  // namespace zanto
