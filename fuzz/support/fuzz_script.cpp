/*
 * Writes the fuzzer's bytes into a ScriptedBackend as keys, waits and time-outs, and fits that
 * backend with the limits and checks of a fuzzed run. The checks sit in the onPresent callback, so
 * they run as screens are drawn and not while the script is built. A ScriptStalled handed to
 * failStalled ends in the same fail call as a broken check.
 */
#include "fuzz_script.h"

#include <chrono>
#include <string>

#include "check.h"

namespace zanto::fuzz {

void typeFuzzKey(ScriptedBackend& script, Key key, bool typedAhead) {
  // Leaving out this wait is all that sets a typed-ahead key apart.
  if (!typedAhead) script.wait(std::chrono::milliseconds(20));
  script.key(key);
}

void typeFuzzKeys(ScriptedBackend& script, const std::uint8_t* data, std::size_t size) {
  bool ahead = false;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      typeFuzzKey(script, charKey(data[i]), ahead);
    } else if (i + 1 < size) {
      const std::uint8_t code = data[++i];
      if (code == 0xFE) {
        ahead = true;
        continue;
      }
      if (code == 0xFF) script.timeOut();
      else typeFuzzKey(script, extendedKey(code), ahead);
    }
    // The mark lasts for one event: in 0, 0xFE, 0, 0xFF, 'a' the time-out uses it up, and 'a' gets
    // its wait again.
    ahead = false;
  }
}

void watchFuzzedRun(ScriptedBackend& script, long stepBudget) {
  script.setStepBudget(stepBudget);
  // The run ends at the first wait after the last key: polling an empty script
  // for a virtual minute would only slow the fuzzer down.
  script.setIdleLimit(ScriptedBackend::Duration::zero());
  // The callback captures nothing, so it may outlive this call.
  script.onPresent = [](const Screen& screen, CursorShape) {
    require(screen.row() >= 1 && screen.row() <= kScreenRows && screen.column() >= 1 &&
                screen.column() <= kScreenColumns + 1,
            "cursor inside the screen",
            std::to_string(screen.row()) + "," + std::to_string(screen.column()));
    require(screen.windowTop() >= 1 && screen.windowTop() <= screen.windowBottom() &&
                screen.windowBottom() <= kScreenRows,
            "scrolling window inside the screen");
  };
}

void failStalled(const ScriptStalled& stall) {
  fail("hang: the program keeps waiting or drawing without taking a key", stall.what());
}

}  // namespace zanto::fuzz
