#include "scripted_backend.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zanto {
namespace {

using namespace std::chrono_literals;

TEST(ScriptedBackendTest, DelaysPassVirtualTimeOnlyWhileTheProgramWaits) {
  ScriptedBackend script;
  script.keys("a").wait(300ms).key(extendedKey(scan::up));
  EXPECT_EQ(script.readKey(0ms), charKey('a'));
  EXPECT_EQ(script.readKey(0ms), std::nullopt);
  EXPECT_EQ(script.now(), 0ms);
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
  EXPECT_THROW(script.readKey(4s), ScriptExhausted);
}

TEST(ScriptedBackendTest, ScreenRowsDropTrailingBlanks) {
  Screen screen;
  screen.locate(2, 3);
  screen.writeText("ab");
  EXPECT_EQ(screenRows(screen, 1, 3), "\n  ab\n\n");
}

}  // namespace
}  // namespace zanto
