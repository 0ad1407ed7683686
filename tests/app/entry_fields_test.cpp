// The entry fields: bounds, defaults, echoes and the marking of rejected entries.
#include "app/entry_fields.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/cp437.h"
#include "testing/case_names.h"
#include "testing/scripted_backend.h"

namespace zanto::test {
namespace {

using namespace std::chrono_literals;

// The field and what was typed, as a test name: coefficient_p999.
std::string fieldCaseName(FieldIndex field, const char* typed) {
  // The field's index picks the name, so the order here must be that of FieldIndex.
  static constexpr std::array<const char*, fieldCount> kNames{
      "identifier", "coefficient", "weight",   "temperature",
      "pressure",   "altitude",    "maxRange", "muzzleVelocity"};
  return std::string(kNames[field]) + "_" + nameOf(std::string_view(typed));
}

// Temperature, pressure and altitude typed, each ended by Enter, as a test name:
// "60\r34.5\r-1000\r" gives T60_P34p5_hm1000.
std::string conditionsCaseName(std::string_view typed) {
  std::string name;
  // Each pass takes the text up to the next Enter and removes it with that Enter. The text must
  // hold three of them: without one, find gives npos, npos + 1 wraps to 0 and nothing is removed.
  for (const char* field : {"T", "_P", "_h"}) {
    const std::size_t end = typed.find('\r');
    name += field + nameOf(typed.substr(0, end));
    typed.remove_prefix(end + 1);
  }
  return name;
}

// One script serves the console as both terminal and clock, so a test controls the keys and the
// time together. Tests that need parameters derive from this fixture.
class EntryFieldTest : public ::testing::Test {
 protected:
  std::string row(int r) { return screenRow(console.screen(), r); }
  // Types the text and Enter into the field; false when the field asked again.
  bool accepts(FieldIndex field, const std::string& typed) {
    script.keys(typed).enter();
    // A refused entry makes the field ask again, and as the script has no keys left for that, the
    // ask throws. entry is assigned only when the field returns, so after a refusal it keeps its
    // former value.
    try {
      entry = readField(console, entryFields[field]);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  // The script must be declared before the console, which is built from it: members are
  // initialised in the order of declaration.
  ScriptedBackend script;
  Console console{script, script};
  CalculatorState state = [] {
    CalculatorState s;  // a load, as the atmosphere fields meet it
    s.enteredCoefficient = 0.5f;
    return s;
  }();
  Entry entry;
};

// The common width makes every entry start at column 41, which the cursor checks further down rely
// on. size() counts bytes, and in code page 437 each character is one byte.
TEST_F(EntryFieldTest, EveryPromptIsFortyCharactersEndingInTwoBlanks) {
  for (const EntryField& field : entryFields) {
    EXPECT_EQ(field.prompt.size(), 40u) << field.prompt;
    EXPECT_TRUE(field.prompt.ends_with("  ")) << field.prompt;
  }
  EXPECT_EQ(standardPrompt.size(), 40u);
  EXPECT_EQ(correctedPrompt.size(), 40u);
  // The literals here are UTF-8, where » and ° take two bytes each, so they are converted before
  // they are compared with the prompts.
  EXPECT_EQ(std::string(entryFields[temperatureField].prompt),
            cp437FromUtf8("» Temperature, °F ................[60]  "));
  EXPECT_EQ(std::string(entryFields[altitudeField].prompt),
            cp437FromUtf8("» Gun altitude, feet ± sea level...[0]  "));
}

// One entry for one field, and whether the field takes it.
struct BoundCase {
  FieldIndex field;
  const char* typed;
  bool accepted;
  // GoogleTest finds this function through the argument's type and uses it to describe the case
  // when a test fails.
  friend void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << "field " << c.field << " \"" << c.typed << "\"";
  }
};

class EntryBoundTest : public EntryFieldTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(EntryBoundTest, AcceptsExactlyTheValuesWithinItsBounds) {
  const BoundCase& c = GetParam();
  EXPECT_EQ(accepts(c.field, c.typed), c.accepted);
}

// Most numeric bounds are tried from both sides: weight takes 20 and 600 but not 19.99 or 600.01.
// Some ends are open: coefficient refuses 0 and 1 themselves, and muzzle velocity refuses 300 but
// takes 300.5. Maximum range is no plain interval, as 500.4 and 999.6 pass while 750 does not. An
// empty entry passes only where the field has a default. "150gr" and "2 700" show that trailing
// letters and inner blanks do no harm, and 1E39 is beyond the largest float.
INSTANTIATE_TEST_SUITE_P(
    Bounds, EntryBoundTest,
    ::testing::Values(
        BoundCase{identifierField, "", true}, BoundCase{identifierField, "Joe's .308", true},
        BoundCase{identifierField, "6.5\" barrel", false}, BoundCase{identifierField, "\"", false},
        BoundCase{coefficientField, "0", false}, BoundCase{coefficientField, "1", false},
        BoundCase{coefficientField, "1.5", false}, BoundCase{coefficientField, "", false},
        BoundCase{coefficientField, ".999", true}, BoundCase{coefficientField, "abc", false},
        BoundCase{weightField, "20", true}, BoundCase{weightField, "600", true},
        BoundCase{weightField, "19.99", false}, BoundCase{weightField, "600.01", false},
        BoundCase{weightField, "150gr", true}, BoundCase{temperatureField, "", true},
        BoundCase{temperatureField, "-40", true}, BoundCase{temperatureField, "125", true},
        BoundCase{temperatureField, "-41", false}, BoundCase{temperatureField, "126", false},
        BoundCase{pressureField, "", true}, BoundCase{pressureField, "25", true},
        BoundCase{pressureField, "35", true}, BoundCase{pressureField, "24.9", false},
        BoundCase{pressureField, "35.1", false}, BoundCase{altitudeField, "", true},
        BoundCase{altitudeField, "-1000", true}, BoundCase{altitudeField, "0", true},
        BoundCase{altitudeField, "20000", true}, BoundCase{altitudeField, "29028", true},
        BoundCase{altitudeField, "-1001", false}, BoundCase{altitudeField, "29029", false},
        BoundCase{maxRangeField, "", true}, BoundCase{maxRangeField, "1000", true},
        BoundCase{maxRangeField, "1E3", true}, BoundCase{maxRangeField, "500.4", true},
        BoundCase{maxRangeField, "999.6", true}, BoundCase{maxRangeField, "750", false},
        BoundCase{maxRangeField, "0", false}, BoundCase{maxRangeField, "-500", false},
        BoundCase{maxRangeField, "1500", false}, BoundCase{maxRangeField, "1000.4", false},
        BoundCase{muzzleVelocityField, "300", false}, BoundCase{muzzleVelocityField, "300.5", true},
        BoundCase{muzzleVelocityField, "4000", true},
        BoundCase{muzzleVelocityField, "4000.5", false}, BoundCase{muzzleVelocityField, "", false},
        BoundCase{muzzleVelocityField, "2 700", true},
        BoundCase{muzzleVelocityField, "1E39", false},
        BoundCase{muzzleVelocityField, "fast", false}),
    [](const ::testing::TestParamInfo<BoundCase>& param) {
      // GoogleTest needs a unique name for each case in a suite, so field and typed text together
      // must differ from those of every other case.
      return fieldCaseName(param.param.field, param.param.typed);
    });

// One round of the three atmosphere entries, and whether enterAtmosphere returns after it.
struct ConditionsCase {
  const char* typed;  // temperature, pressure and altitude, each ended by Enter
  bool usable;
  friend void PrintTo(const ConditionsCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }
};

class ConditionsTest : public EntryFieldTest,
                       public ::testing::WithParamInterface<ConditionsCase> {};

// Each field takes its whole range; only a pressure at or above twice the standard
// pressure at the altitude leaves no coefficient, and the three are asked again.
TEST_P(ConditionsTest, OnlyConditionsLeavingAUsableCoefficientAreTaken) {
  // The script holds a single round, so conditions that are refused run it dry when the
  // temperature is asked again, and the exception stands for the refusal.
  script.keys(GetParam().typed);
  bool returned = false;
  try {
    enterAtmosphere(console, state);
    returned = true;
  } catch (const ScriptExhausted&) {
  }
  EXPECT_EQ(returned, GetParam().usable);
}

// The pairs at one altitude close in on the limit. At 18000 feet 34.5 passes and 35 does not, so
// twice the standard pressure lies between them; at 25000 feet the same holds for 27.5 and 30.
INSTANTIATE_TEST_SUITE_P(Conditions, ConditionsTest,
                         ::testing::Values(ConditionsCase{"60\r30\r-1000\r", true},
                                           ConditionsCase{"-40\r25\r28000\r", true},
                                           ConditionsCase{"60\r25\r29028\r",
                                                          false},  // 2 x 12.34 inHg is below 25
                                           ConditionsCase{"125\r25\r29028\r", false},
                                           ConditionsCase{"60\r34.5\r18000\r", true},
                                           ConditionsCase{"60\r35\r18000\r", false},
                                           ConditionsCase{"60\r27.5\r25000\r", true},
                                           ConditionsCase{"60\r30\r25000\r", false}),
                         [](const ::testing::TestParamInfo<ConditionsCase>& param) {
                           return conditionsCaseName(param.param.typed);
                         });

// The values stored beforehand all differ from those typed, so a write of any refused value would
// show. The correction fits the load: 0.5 x 1.1085781 gives 0.55428904.
TEST_F(EntryFieldTest, RefusedConditionsAreNotStoredAndAreAskedAgainOnTheirRows) {
  state.temperatureF = 80;
  state.pressureInHg = 29;
  state.altitudeFt = 5000;
  state.correctionFactor = 1.1085781f;
  state.ballisticCoefficient = 0.55428904f;
  console.locate(3, 1);
  // Each entry is within its own field's bounds; it is the three together that are refused.
  script.keys("90\r35\r29028\r");
  EXPECT_THROW(enterAtmosphere(console, state), ScriptExhausted);
  EXPECT_EQ(state.temperatureF, 80);
  EXPECT_EQ(state.pressureInHg, 29);
  EXPECT_EQ(state.altitudeFt, 5000);
  EXPECT_EQ(state.correctionFactor, 1.1085781f);
  EXPECT_EQ(state.ballisticCoefficient, 0.55428904f);
  // Row 3 holds the prompt again, without its trailing blanks, and rows 4 to 7 are blank: five
  // rows, five line ends. Echoes or a message left behind would break the match.
  EXPECT_EQ(screenRows(console.screen(), 3, 7),
            cp437FromUtf8("» Temperature, °F ................[60]\n\n\n\n\n"));
  EXPECT_EQ(console.screen().row(), 3);
  EXPECT_EQ(console.screen().column(), 41);
}

// Starts so low that the entries scroll the window. The prompt takes 40 columns and the entry 62,
// so the temperature fills row 22 and runs onto row 23.
TEST_F(EntryFieldTest, ConditionsAreAskedAgainWhereTheTemperatureWentWhenTheWindowScrolled) {
  console.locate(22, 1);
  // The blanks are skipped when the number is read, but wrap the entry onto row 23.
  script.keys("60" + std::string(60, ' ') + "\r25\r29028\r");
  EXPECT_THROW(enterAtmosphere(console, state), ScriptExhausted);
  // The window has scrolled by two rows when the conditions are refused, so the temperature's row
  // is now 20. Asking again at row 22, where it began, would leave the old lines standing above.
  EXPECT_EQ(screenRows(console.screen(), 20, 24),
            cp437FromUtf8("» Temperature, °F ................[60]\n\n\n\n\n"));
  EXPECT_EQ(console.screen().row(), 20);
}

// The first round takes the default temperature and is refused. The "9" arrives 300 ms into the
// message, ends it and still counts as the first character of the next temperature, which the
// following "0" completes to 90.
TEST_F(EntryFieldTest, ConditionsAskedAgainAreStoredAndAKeyEndsTheMessageEarly) {
  script.keys("\r25\r29028\r").wait(300ms).keys("9");
  script.keys("0\r25\r8000\r");
  enterAtmosphere(console, state);
  EXPECT_EQ(state.temperatureF, 90);
  EXPECT_EQ(state.pressureInHg, 25);
  EXPECT_EQ(state.altitudeFt, 8000);
  // Only the script's own delay of 300 ms has passed, so the message did not run its full time.
  EXPECT_LT(script.now(), 400ms);
  EXPECT_EQ(row(1), cp437FromUtf8("» Temperature, °F ................[60]  90° F"));
  EXPECT_EQ(row(3), cp437FromUtf8("» Gun altitude, feet ± sea level...[0]  8000 feet"));
  // The row below the altitude is blank and holds the cursor, so nothing of the message is left
  // there.
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(console.screen().row(), 4);
}

// An accepted entry with the two results it has: what the screen shows and what the caller gets.
// They differ where a unit is shown, as "150 grains" hands back "150".
struct EchoCase {
  FieldIndex field;
  const char* typed;
  const char* shown;  // the row after acceptance, prompt left out
  const char* text;   // what the field hands back
  friend void PrintTo(const EchoCase& c, std::ostream* os) {
    *os << "field " << c.field << " \"" << c.typed << "\"";
  }
};

class EntryEchoTest : public EntryFieldTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EntryEchoTest, WritesDefaultFillerOrUnitBehindTheEntryAndEndsTheLine) {
  const EchoCase& c = GetParam();
  // A refusal ends the test here, since the checks below make sense only for an accepted entry.
  ASSERT_TRUE(accepts(c.field, c.typed));
  // The prompt's two trailing blanks stay in the comparison, because text follows them on the row.
  EXPECT_EQ(row(1), std::string(entryFields[c.field].prompt) + cp437FromUtf8(c.shown));
  EXPECT_EQ(entry.text, c.text);
  EXPECT_EQ(console.screen().row(), 2);
  EXPECT_EQ(console.screen().column(), 1);
}

// The coefficient is filled with zeros to four characters, not to three decimals: ".5" becomes
// ".500" and "0.3" becomes "0.30", while "0.355" is already longer and stays as typed.
INSTANTIATE_TEST_SUITE_P(
    Echoes, EntryEchoTest,
    ::testing::Values(EchoCase{identifierField, "", "Typical Firearm", "Typical Firearm"},
                      EchoCase{coefficientField, ".35", ".350", ".350"},
                      EchoCase{coefficientField, ".5", ".500", ".500"},
                      EchoCase{coefficientField, "0.3", "0.30", "0.30"},
                      EchoCase{coefficientField, "0.355", "0.355", "0.355"},
                      EchoCase{weightField, "150", "150 grains", "150"},
                      EchoCase{temperatureField, "", "60° F", "60"},
                      EchoCase{pressureField, "", "30\" Hg", "30"},
                      EchoCase{altitudeField, "", "0 feet", "0"},
                      EchoCase{maxRangeField, "", "500 yards", "500"},
                      EchoCase{muzzleVelocityField, "2800", "2800 FPS", "2800"}),
    [](const ::testing::TestParamInfo<EchoCase>& param) {
      return fieldCaseName(param.param.field, param.param.typed);
    });

// No key follows the refused entry, so the pause of the message passes in virtual time and the
// exception comes only when the field asks again.
TEST_F(EntryFieldTest, RejectedEntryLeavesNoTraceAndThePromptComesBackOnItsRow) {
  console.locate(5, 1);
  script.keys("19.99").enter();
  EXPECT_THROW(readField(console, entryFields[weightField]), ScriptExhausted);
  // screenRow drops trailing blanks, so the 40 characters of the prompt are compared without their
  // last two.
  EXPECT_EQ(row(5), std::string(entryFields[weightField].prompt).substr(0, 38));
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(console.screen().row(), 5);
  EXPECT_EQ(console.screen().column(), 41);
}

TEST_F(EntryFieldTest, OopsIsReverseVideoForOneSecondUnlessAKeyEndsIt) {
  script.keys("0").enter();
  script.wait(300ms).keys(".4").enter();
  // accepts adds one more Enter, which stays unread because the field returns at the Enter after
  // ".4". Had the pause swallowed the point, the entry would have been 4, which is out of bounds.
  ASSERT_TRUE(accepts(coefficientField, ""));  // nothing more typed: the pause key was the start
  EXPECT_EQ(entry.text, ".400");
  // The full second of the message would take the clock past this limit; the key cuts it off at
  // 300 ms.
  EXPECT_LT(script.now(), 400ms);
}

TEST_F(EntryFieldTest, StoresWhatTheLoadFieldsAccept) {
  script.keys("Varmint").enter().keys(".35").enter().keys("150").enter();
  enterLoad(console, state);
  EXPECT_EQ(state.identifier, "Varmint");
  EXPECT_EQ(state.bcText, ".350");
  EXPECT_EQ(state.enteredCoefficient, 0.35f);
  // Before any correction for the atmosphere the coefficient in force equals the one entered.
  EXPECT_EQ(state.ballisticCoefficient, 0.35f);
  // A pound is 7000 grains. The comparison is exact, so the expected value is divided in double
  // and narrowed afterwards; a division in float could round differently.
  EXPECT_EQ(state.bulletWeightLb, static_cast<float>(150.0 / 7000));
  EXPECT_EQ(console.screen().row(), 4);
}

TEST_F(EntryFieldTest, MaximumRangeSetsTheRangeScale) {
  script.keys("999.6").enter();
  enterMaxRange(console, state);
  EXPECT_EQ(state.maxRangeYards, 999.6f);
  EXPECT_EQ(state.rangeScale, static_cast<float>(999.6f / 500.0));
}

// A single key as the answer, what the question then returns, and the word it writes behind the
// prompt.
struct AnswerCase {
  Key key;
  bool asksAtmosphere;
  const char* echo;
};

class StandardQuestionTest : public EntryFieldTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(StandardQuestionTest, OnlyNInEitherCaseAsksForTheAtmosphere) {
  // These values are not the standard ones, so the checks below can tell that a Yes really stores
  // 60, 30 and 0.
  state.temperatureF = 90;
  state.pressureInHg = 25;
  state.altitudeFt = 8000;
  // The script holds no Enter after the key: one key alone answers the question.
  script.key(GetParam().key);
  EXPECT_EQ(askStandardConditions(console, state), GetParam().asksAtmosphere);
  EXPECT_EQ(row(1), std::string(standardPrompt) + GetParam().echo);
  // After No the three values are not checked here.
  if (!GetParam().asksAtmosphere) {
    EXPECT_EQ(state.temperatureF, 60);
    EXPECT_EQ(state.pressureInHg, 30);
    EXPECT_EQ(state.altitudeFt, 0);
  }
}

// Whatever is not N counts as Yes, even Escape, an unrelated letter and a function key, which has
// a scan code in place of a character.
INSTANTIATE_TEST_SUITE_P(Answers, StandardQuestionTest,
                         ::testing::Values(AnswerCase{charKey('N'), true, "No"},
                                           AnswerCase{charKey('n'), true, "No"},
                                           AnswerCase{charKey('y'), false, "Yes"},
                                           AnswerCase{charKey(kEnter), false, "Yes"},
                                           AnswerCase{charKey(kEscape), false, "Yes"},
                                           AnswerCase{charKey('R'), false, "Yes"},
                                           AnswerCase{extendedKey(scan::f1), false, "Yes"}),
                         [](const ::testing::TestParamInfo<AnswerCase>& param) {
                           return nameOf(param.param.key);
                         });

// The coefficient as entered with the conditions it is corrected for, and the result in two forms:
// the text on the screen and the stored number.
struct CorrectionCase {
  float entered, temperature, pressure, altitude;
  const char* shown;  // between the label and the closing bracket
  float coefficient;  // the coefficient in force afterwards
};

class CorrectedLineTest : public EntryFieldTest,
                          public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(CorrectedLineTest, ShowsTheCoefficientInForceWithThreeDecimalsAndEndsTheLine) {
  const CorrectionCase& c = GetParam();
  // The state is filled directly, so the correction is tested without the entry fields and needs
  // no keys in the script.
  state.enteredCoefficient = c.entered;
  state.temperatureF = c.temperature;
  state.pressureInHg = c.pressure;
  state.altitudeFt = c.altitude;
  applyMetroCorrection(console, state);
  EXPECT_EQ(row(1), cp437FromUtf8("»[ Corrected ballistic coefficient....  ") + c.shown + " ]");
  // Only the display is cut to three decimals: the first case shows .554, while the state must
  // hold 0.55428904 exactly.
  EXPECT_EQ(state.ballisticCoefficient, c.coefficient);
  EXPECT_EQ(console.screen().row(), 2);
  EXPECT_EQ(console.screen().column(), 1);
}

// A corrected coefficient of 1 or more does not fit ".###" and shows the overflow mark.
INSTANTIATE_TEST_SUITE_P(Conditions, CorrectedLineTest,
                         ::testing::Values(CorrectionCase{0.5f, 80, 29, 5000, ".554", 0.55428904f},
                                           CorrectionCase{0.5f, 40, 30.5f, 0, ".473", 0.47273457f},
                                           CorrectionCase{0.9f, 125, 25, 8000, "%1.302",
                                                          1.30208814f}),
                         [](const ::testing::TestParamInfo<CorrectionCase>& param) {
                           const CorrectionCase& c = param.param;
                           // The name is built from the inputs, because the shown text has
                           // characters such as the point and the percent sign that a test name
                           // may not contain.
                           return "C" + nameOf(c.entered) + "_" +
                                  conditionsName(c.temperature, c.pressure, c.altitude);
                         });

}  // namespace
}  // namespace zanto::test
