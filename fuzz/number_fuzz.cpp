// parseNumber over any text, and number entry over any typed text: never a
// crash, and the value is the nearest double (float) of the number read, or
// the entry is refused with "Redo from start", after "Overflow" when too big.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/text_functions.h"
#include "support/check.h"
#include "support/fuzz_script.h"
#include "support/number_oracle.h"

namespace {

using namespace zanto;
using namespace zanto::fuzz;

// Compares with expectParse. For the outcomes redo and unsure the result is only checked for NaN.
void checkParse(const std::string& text) {
  Expected e = expectParse(text);
  double got = parseNumber(text);
  std::string detail = "\"" + text + "\" -> " + std::to_string(got);
  require(!std::isnan(got), "parseNumber gives a number", detail);
  if (e.outcome == Outcome::value) {
    require(got == e.value, "parseNumber gives the nearest double",
            detail + ", want " + std::to_string(e.value));
  } else if (e.outcome == Outcome::overflow) {
    // Overflow asks only for a magnitude above FLT_MAX, so infinity passes too.
    require(std::fabs(got) > static_cast<double>(FLT_MAX), "a number beyond range reads as too big",
            detail);
  }
}

// The bytes the line editor types into the text as they are.
bool typedAsIs(std::uint8_t c) {
  switch (c) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26: return true;
    default: return c >= 0x20 && c != 0x7F;
  }
}

// Searches row by row, so a text that wraps onto the next row is not found.
bool screenHas(const Screen& screen, std::string_view what) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (screen.rowText(row).find(what) != std::string::npos) return true;
  return false;
}

// Plays one entry through a console: the text, Enter, then 7 and Enter in case the first is
// refused. The count of keys taken tells which of the two was accepted.
void checkEntry(const std::string& raw) {
  // Bytes outside typedAsIs are dropped and the length stops at the editor's limit of 255, so
  // expectEntry judges the same text that inputNumber receives.
  std::string text;
  for (char c : raw)
    if (typedAsIs(static_cast<std::uint8_t>(c)) && text.size() < 255) text += c;
  Expected e = expectEntry(text);

  ScriptedBackend script;
  watchFuzzedRun(script);
  for (char c : text) typeFuzzKey(script, charKey(static_cast<std::uint8_t>(c)));
  // An accepted entry takes the text and one Enter. For "12" that is 3 keys; a refusal brings it
  // to 5.
  const std::size_t firstEntry = text.size() + 1;
  for (char c : std::string("\r7\r")) typeFuzzKey(script, charKey(static_cast<std::uint8_t>(c)));

  Console console(script, script);
  console.clearScreen();
  float got = console.inputNumber("N");
  const bool refused = script.keysTaken() > firstEntry;
  std::string detail =
      "\"" + text + "\" -> " + std::to_string(got) + (refused ? " after a refusal" : "");
  require(std::isfinite(got), "number entry gives a finite float", detail);
  const bool redo = screenHas(console.screen(), "Redo from start");
  require(redo == refused, "\"Redo from start\" exactly when the entry is asked again", detail);
  switch (e.outcome) {
    case Outcome::value:
      require(!refused && got == e.single, "the nearest float of the number",
              detail + ", want " + std::to_string(e.single));
      break;
    case Outcome::redo:
      // After a refusal the result comes from the retry, hence 7.
      require(refused && got == 7.0f, "a text that is no number is refused", detail);
      // A typed text holding the word itself puts it on the screen, so the check is waived for it.
      require(
          text.find("Overflow") != std::string::npos || !screenHas(console.screen(), "Overflow"),
          "no \"Overflow\" for a text", detail);
      break;
    case Outcome::overflow:
      require(refused && screenHas(console.screen(), "Overflow"),
              "a number beyond single range gives \"Overflow\"", detail);
      break;
    case Outcome::unsure: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Texts may be longer than the 255 characters of an entry, so checkParse sees lengths that
  // checkEntry cuts off.
  if (size > 400) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  checkParse(text);
  try {
    checkEntry(text);
  } catch (const ScriptStalled& stall) {
    failStalled(stall);
  } catch (const ScriptExhausted&) {
    // The script has keys for one refusal, so running out means the plain 7 was not accepted
    // either.
    fail("number entry wanted more keys than an entry and its retry", text);
  }
  return 0;
}
