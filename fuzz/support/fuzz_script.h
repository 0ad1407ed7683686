// A fuzzed run's terminal: the fuzzer's bytes become a key script with virtual
// time, every drawing is checked, and a program that waits or draws too often
// without the script moving on is hung.
#pragma once

#include <cstddef>
#include <cstdint>

#include "testing/scripted_backend.h"

namespace zanto::fuzz {

// A key not typed ahead arrives only while the program waits, this long after.
void typeFuzzKey(ScriptedBackend& script, Key key, bool typedAhead = false);

// Byte 0 opens a pair: 0, 0xFF is a wait whose time-out runs out, 0, 0xFE marks
// the next key as typed ahead, and 0, x is the key without a character with scan
// code x; every other byte is that character's key.
void typeFuzzKeys(ScriptedBackend& script, const std::uint8_t* data, std::size_t size);

// A step budget, the end of the run at the first wait after the last key, and
// the cursor and the scrolling window checked at each drawing.
void watchFuzzedRun(ScriptedBackend& script, long stepBudget = 20000);

// A hang is a broken property like any other.
[[noreturn]] void failStalled(const ScriptStalled& stall);

}  // namespace zanto::fuzz
