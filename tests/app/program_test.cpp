// Whole runs of the calculator: the driver's paths, menus and what each resets.
#include "app/support/program_fixture.h"

namespace zanto::test {
namespace {

// The 22 rows of the finished table, each ended by a newline and without trailing blanks, as
// screenRows returns them. Code page 437 holds the degree sign in one byte where UTF-8 needs two,
// so after the conversion a byte's place in a row is its screen column less one. The Tj row agrees
// with the Drop column: with the zero at 250 yards, the path at 100 yards is 15.40 * 100 / 250 -
// 2.31 = 3.85.
const std::string kWorkedExample = cp437FromUtf8(R"(        TYPICAL FIREARM
        Ballistic coefficient .500, 150 grain bullet,  Ingalls Tables
        TEMPERATURE: 60°F   PRESSURE: 30"Hg   ALTITUDE: 0 feet
        -------------------------------------------------------------
        Range  R e m a i n i n g  Max. Height  Drop    Defl'n   Time
        Yards  Velocity   Energy     Inches    Inches  10 MPH   Flght
        -----  --------   ------  -----------  ------  ------   -----
            0    2800      2611       0.00       0.00    0.00   0.000
           50    2705      2437       0.14       0.57    0.16   0.055
          100    2612      2272       0.59       2.31    0.67   0.111
          150    2521      2116       1.38       5.30    1.53   0.169
          200    2432      1969       2.54       9.63    2.77   0.230
          250    2345      1831       4.12      15.40    4.39   0.293
          300    2260      1702       6.15      22.69    6.43   0.358
          350    2178      1580       8.69      31.63    8.90   0.426
          400    2098      1466      11.80      42.34   11.82   0.496
          450    2020      1359      15.52      54.95   15.22   0.569
          500    1944      1258      19.93      69.63   19.12   0.644
--------------------------------- Zero Data ------------------------------------
Rg     0     50    100    150    200    250    300    350    400    450    500
Tj   0.00   2.51   3.85   3.94   2.68   0.00  -4.21 -10.07 -17.70 -27.24 -38.83
================================================================================
)");

// Row 23 holds one of these two lines while a menu waits, so comparing it tells which menu the
// last key led to. Like the table rows, they are compared without trailing blanks.
const std::string kNextMenu = "Next: [C]hange [P]rint [Q]uit";
const std::string kChangeMenu = "Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]";

// No Quit is typed, so the run is expected to give -1 and leaves the screen as the last key made
// it; a run that quits gives 0. Text is compared first, then colours, since a row's text says
// nothing of its attributes.
TEST_F(ProgramTest, WorkedExampleTableMatchesCharacterForCharacter) {
  typeWorkedExample();
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(screenRows(screen(), 1, 22), kWorkedExample);
  EXPECT_EQ(row(23), kNextMenu);
  // The row comparison drops trailing blanks, so the one that closes the last Rg entry is checked
  // as a cell. The entries are 7 columns wide from column 3, which puts the eleventh at columns 73
  // to 79.
  EXPECT_EQ(screen().cell(20, 79).ch, ' ');

  EXPECT_TRUE(spanHas(1, 9, 23, kBright));  // the identifier
  EXPECT_TRUE(spanHas(2, 9, 70, kNormal));
  EXPECT_TRUE(spanHas(20, 3, 37, kNormal));
  EXPECT_TRUE(spanHas(20, 38, 44, kBright));  // "   250 ", the zero range
  EXPECT_TRUE(spanHas(20, 45, 79, kNormal));
  EXPECT_TRUE(spanHas(21, 3, 37, kNormal));   // the first entry is 0 but never bright
  EXPECT_TRUE(spanHas(21, 38, 44, kBright));  // "   0.00" at the zero range
  EXPECT_TRUE(spanHas(21, 45, 79, kNormal));
}

// The worked example's table as the printer receives it: no caption, CR LF line ends.
std::string printedWorkedExample(std::string_view pageEnd) {
  // Three blank lines head every printed table. With the 22 rows that makes 25 lines, the figure
  // the page accounting works with.
  std::string bytes = "\r\n\r\n\r\n";
  std::size_t start = 0;
  // Cuts the expected screen at its newlines. The count must stay equal to the rows of
  // kWorkedExample: a further pass would find no newline and the arithmetic on end would go wrong.
  for (int line = 1; line <= 22; ++line) {
    const std::size_t end = kWorkedExample.find('\n', start);
    std::string text = kWorkedExample.substr(start, end - start);
    // On paper the rule is unbroken: 80 dashes take the place of the "Zero Data" caption.
    if (line == 19) text = std::string(80, '-');
    // An Rg entry ends in a blank, as in "   500 ", which the printer receives but the trimmed
    // expected text lacks. The Tj entries end in a digit, so row 21 needs nothing added.
    if (line == 20) text += ' ';
    bytes += text + "\r\n";
    start = end + 1;
  }
  return bytes + std::string(pageEnd);
}
// What follows a table while the page has room: three blank lines, so that the next table starts
// on the same sheet.
const std::string kPageGoesOn = "\r\n\r\n\r\n";
// What follows the table that fills the page. The form feed replaces the blank lines, and one line
// end comes after it.
const std::string kPageEnds = "\f\r\n";

// The y is taken without Enter, so the Enter after it already answers the range question with its
// default of 500. The velocity is left open, which keeps the entry screen in view.
TEST_F(ProgramTest, FullPassWithStandardConditionsTakesRows8To13) {
  script.keys("Varmint\r.35\r55\ry\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(8), "Identifier...........[Typical Firearm]  Varmint");
  EXPECT_EQ(row(9), "Ballistic coefficient.................  .350");
  EXPECT_EQ(row(10), "Bullet weight, grains.................  55 grains");
  EXPECT_EQ(row(11), "Standard metro conditions? ......[Y]/N  Yes");
  EXPECT_EQ(row(12), "Maximum range in yards,  1000 or [500]  500 yards");
  EXPECT_EQ(row(13), "Muzzle velocity, feet per second......");
  EXPECT_EQ(screen().row(), 13);
}

// The three conditions and the corrected line push the range from row 12 to row 16 and the
// velocity from row 13 to row 17. The n needs no Enter; the digits right behind it belong to the
// temperature.
TEST_F(ProgramTest, FullPassWithOtherConditionsWritesTheCorrectedLineOnRow15) {
  script.keys("\r.5\r150\rn80\r29\r5000\r1000\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(11), "Standard metro conditions? ......[Y]/N  No");
  EXPECT_EQ(row(12), cp437FromUtf8("» Temperature, °F ................[60]  80° F"));
  EXPECT_EQ(row(13), cp437FromUtf8("» Pressure, inches Hg.............[30]  29\" Hg"));
  EXPECT_EQ(row(14), cp437FromUtf8("» Gun altitude, feet ± sea level...[0]  5000 feet"));
  EXPECT_EQ(row(15), cp437FromUtf8("»[ Corrected ballistic coefficient....  .554 ]"));
  EXPECT_EQ(row(16), "Maximum range in yards,  1000 or [500]  1000 yards");
  EXPECT_EQ(row(17), "Muzzle velocity, feet per second......");
  EXPECT_EQ(row(25).substr(11), "Contact author if ZANTLITE.DOC or README.DOC is missing.");
}

// The prompt is 40 characters and the message starts at column 41. The blank that closes the
// message, at column 78, is left off here and added where the two are compared.
const std::string kUnusableLine = cp437FromUtf8("»[ Corrected ballistic coefficient....  ") +
                                  " none: pressure too high for altitude";

// The message is shown in its colours on the corrected line for the length of the pause.
void expectUnusableMessageOn(const Screen* shown, int r) {
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->rowText(r).substr(0, 78), kUnusableLine + " ");
  // The attributes change exactly at the message: the prompt keeps the normal colours up to column
  // 40, and reverse video includes the blanks on both sides of the words.
  for (int c = 1; c <= 40; ++c) EXPECT_EQ(shown->cell(r, c).attr, kNormal) << c;
  for (int c = 41; c <= 78; ++c) EXPECT_EQ(shown->cell(r, c).attr, kReverse) << c;
}

// The conditions are 60 degrees by default, 25 inches and 29028 feet. The second set is typed
// ahead, so it also shows that ordinary entries waiting in the script survive the message and
// answer the repeated questions.
TEST_F(ProgramTest, AltitudeLeavingNoCoefficientIsSaidForASecondAndTheConditionsAskedAgain) {
  script.keys("\r.5\r150\rN").keys("\r25\r29028\r").keys("80\r29\r5000\r");
  EXPECT_EQ(run(), -1);
  const Screen* shown = frameShowing(15, 41, " none: pressure too high for altitude ");
  expectUnusableMessageOn(shown, 15);
  EXPECT_EQ(screenRows(*shown, 12, 14),
            cp437FromUtf8("» Temperature, °F ................[60]  60° F\n"
                          "» Pressure, inches Hg.............[30]  25\" Hg\n"
                          "» Gun altitude, feet ± sea level...[0]  29028 feet\n"));
  // The PC timer ticks about 18.2 times a second, so 18 ticks last some 989 ms; the bound lies
  // just below that.
  EXPECT_GE(script.now(), 980ms);  // the console's second: 18 timer ticks
  // Asked again on the same rows, the layout of the pass unchanged.
  EXPECT_EQ(row(12), cp437FromUtf8("» Temperature, °F ................[60]  80° F"));
  EXPECT_EQ(row(13), cp437FromUtf8("» Pressure, inches Hg.............[30]  29\" Hg"));
  EXPECT_EQ(row(14), cp437FromUtf8("» Gun altitude, feet ± sea level...[0]  5000 feet"));
  EXPECT_EQ(row(15), cp437FromUtf8("»[ Corrected ballistic coefficient....  .554 ]"));
  EXPECT_EQ(row(16), "Maximum range in yards,  1000 or [500]");
  EXPECT_EQ(row(17), "");
}

// The refused set is 60, 35 and 18000. The three Enters that follow take 60, 30 and 0, so the
// defaults offered again are the standard ones and not the values just refused. Range and velocity
// are not asked, yet the table returns complete.
TEST_F(ProgramTest, MetroChangeLeavingNoCoefficientAsksAgainAndKeepsTheTableLoad) {
  typeWorkedExample().keys("CM\r35\r18000\r").keys("\r\r\r");
  EXPECT_EQ(run(), -1);
  // The conditions of a Metro change stand on rows 6 to 8, which puts the corrected line on row 9
  // instead of row 15.
  expectUnusableMessageOn(frameShowing(9, 41, " none: pressure too high for altitude "), 9);
  // The standard conditions entered the second time: the worked example again.
  EXPECT_EQ(screenRows(screen(), 1, 22), kWorkedExample);
}

// R and M are letters of the Change menu and have no meaning at this question, yet each is read as
// an answer or as text where it falls: R counts as Yes, the Enter takes 500 yards, and the m lands
// in the velocity entry.
TEST_F(ProgramTest, TypingROrMAtTheQuestionTakesStandardConditionsAndAsksTheVelocity) {
  script.keys("\r.5\r150\rR\rm");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(11), "Standard metro conditions? ......[Y]/N  Yes");
  EXPECT_EQ(row(12), "Maximum range in yards,  1000 or [500]  500 yards");
  EXPECT_EQ(row(13), "Muzzle velocity, feet per second......  m");
}

// The table is cleared and the Yes/No question is left out: choosing Metro goes straight to the
// temperature. The altitude stays unanswered so that the entry screen can be examined before the
// new table replaces it.
TEST_F(ProgramTest, MetroChangeAsksOnlyTheAtmosphereBelowItsHeading) {
  typeWorkedExample().keys("cM80\r29\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(3), "Input New Metro Information");
  EXPECT_EQ(row(4), "---------------------------");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), cp437FromUtf8("» Temperature, °F ................[60]  80° F"));
  EXPECT_EQ(row(7), cp437FromUtf8("» Pressure, inches Hg.............[30]  29\" Hg"));
  EXPECT_EQ(row(8), cp437FromUtf8("» Gun altitude, feet ± sea level...[0]"));
}

// The zero is moved off the default of 250 first; otherwise a zero that was lost and one that was
// kept would look the same. The unchanged 2800 in the first row and the last row at 500 yards show
// that velocity and range were carried over.
TEST_F(ProgramTest, MetroChangeKeepsRangeVelocityAndAcceptedZero) {
  typeWorkedExample().keys("CZ300\r").keys("CM80\r29\r5000\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(2), "        Ballistic coefficient .554, 150 grain bullet,  Ingalls Tables");
  EXPECT_EQ(row(3),
            cp437FromUtf8("        TEMPERATURE: 80°F   PRESSURE: 29\"Hg   ALTITUDE: 5000 feet"));
  EXPECT_EQ(row(8).substr(0, 21), "            0    2800");
  EXPECT_EQ(row(18).substr(0, 13), "          500");
  // The range 300 is the seventh entry, so its span starts at 3 + 6 * 7 = 45; the default 250 is
  // the sixth and starts at 38.
  EXPECT_TRUE(spanHas(20, 45, 51, kBright));  // "   300 " is still the zero range
  EXPECT_TRUE(spanHas(20, 38, 44, kNormal));
  EXPECT_EQ(row(23), kNextMenu);
}

// Shows the entry screen alone, waiting for the range. What becomes of the accepted zero can be
// seen only in a table, which the next test draws.
TEST_F(ProgramTest, RangeChangeAsksOnlyTheRangeAndDropsTheAcceptedZero) {
  typeWorkedExample().keys("CZ300\r").keys("cr");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(3), "Input New Range Information");
  EXPECT_EQ(row(6), "Maximum range in yards,  1000 or [500]");
  EXPECT_EQ(row(7), "");
}

// The 300 is a listed range in both tables, so it would still be valid at 1000 yards; that it
// loses its highlight shows a reset and not a refusal. The default is the middle entry, 250 of 500
// or 500 of 1000.
TEST_F(ProgramTest, RangeChangeTableUsesTheDefaultZeroOfTheNewRange) {
  typeWorkedExample().keys("CZ300\r").keys("CR1000\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(8).substr(0, 21), "            0    2800");
  EXPECT_EQ(row(20),
            "Rg     0    100    200    300    400    500    600    700    800    900   1000");
  EXPECT_TRUE(spanHas(20, 38, 44, kBright));  // "   500 "
  EXPECT_TRUE(spanHas(20, 24, 30, kNormal));  // "   300 " no longer
  EXPECT_EQ(row(23), kNextMenu);
}

// Restart has a screen of its own, and the scroll window begins at row 8 so that the entries do
// not disturb the text above it.
TEST_F(ProgramTest, RestartShowsTheRestartScreenAndAsksEverythingAgain) {
  typeWorkedExample().keys("CZ300\r").keys("cS");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(4).substr(45), "    RESTART WITH NEW INPUT DATA");
  EXPECT_EQ(row(8), "Identifier...........[Typical Firearm]");
  EXPECT_EQ(row(25).substr(6, 13), "ZANTO Lite's ");
  EXPECT_EQ(screen().windowTop(), 8);
}

// Two kinds of state part ways here: the zero belongs to the load and is reset, while the lines
// already printed belong to the sheet in the printer. Were the count reset too, the second table
// would end in blank lines instead of a form feed.
TEST_F(ProgramTest, RestartForgetsTheZeroButKeepsThePrinterPage) {
  typeWorkedExample().keys("CZ300\rP").keys("CS");
  typeWorkedExample().keys("P");
  EXPECT_EQ(run(), -1);
  EXPECT_TRUE(spanHas(20, 38, 44, kBright));  // the default "   250 " again
  EXPECT_EQ(printer.sessions, 2);
  EXPECT_TRUE(printer.bytes.ends_with(kPageEnds));  // 25 + 25 lines: the page is full
}

// The first pass leaves a corrected coefficient of .554 and three conditions that are not
// standard. Answering Yes afterwards asks none of them, so the answer itself has to bring back 60,
// 30 and 0 and the coefficient as entered.
TEST_F(ProgramTest, StandardAnswerAfterARestartDropsTheCorrectionInForceBefore) {
  script.keys("\r.5\r150\rN80\r29\r5000\r\r2800\r").keys("CS");
  typeWorkedExample();
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(screenRows(screen(), 1, 22), kWorkedExample);
}

// Neither x nor F1 may leave the menu or use up the c behind it. F1 arrives as an extended key,
// without a character to compare with the menu letters.
TEST_F(ProgramTest, MenusTakeLowerCaseKeysAndIgnoreKeysTheyDoNotList) {
  typeWorkedExample().keys("x").key(extendedKey(scan::f1)).keys("c");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(23), kChangeMenu);
  EXPECT_EQ(screen().rowText(23).size(), 80u);
  EXPECT_EQ(screen().column(), 79);
}

// The values include C, p and Q, which the Next menu would act on. Each must be used up by leaving
// the Change menu: if one were passed on, C would open the Change menu again and Q would end the
// run with 0.
class ChangeMenuLeaveTest : public ProgramTest, public ::testing::WithParamInterface<Key> {};

TEST_P(ChangeMenuLeaveTest, AnyUnlistedKeyGoesBackToTheNextMenu) {
  typeWorkedExample().keys("C").key(GetParam());
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(23), kNextMenu);
  EXPECT_EQ(screen().column(), 77);
  EXPECT_EQ(screenRows(screen(), 1, 22), kWorkedExample);
}

INSTANTIATE_TEST_SUITE_P(Keys, ChangeMenuLeaveTest,
                         ::testing::Values(charKey(kEscape), charKey(kEnter), charKey('C'),
                                           charKey('p'), charKey('Q'), extendedKey(scan::up)),
                         [](const ::testing::TestParamInfo<Key>& param) {
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // refuses duplicates, so keys such as Escape and Enter need a name made
                           // for them.
                           return nameOf(param.param);
                         });

// An arrow key ends the exit screen, so "any key" covers extended keys too. The exit screen is
// looked up among the frames drawn during the run because it is gone by the end.
TEST_F(ProgramTest, QuitShowsTheExitScreenAndEndsWithStatus0OnAnyKey) {
  typeWorkedExample().keys("q").key(extendedKey(scan::down));
  EXPECT_EQ(run(), 0);
  const Screen* exit = frameShowing(12, 1, "...press any key");
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->rowText(2).substr(0, 36), cp437FromUtf8("│  Thanks for trying ZANTO LITE!   │"));
  EXPECT_TRUE(script.done());
}

TEST_F(ProgramTest, QuitLeavesABlankScreen) {
  typeWorkedExample().keys("Qx");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(screenRows(screen(), 1, 25), std::string(25, '\n'));
  EXPECT_EQ(screen().row(), 1);
  EXPECT_EQ(screen().column(), 1);
  // That blank screen, not the exit screen drawn last, is what stays on view.
  ASSERT_TRUE(script.keptScreen());
  EXPECT_EQ(screenRows(*script.keptScreen(), 1, 25), std::string(25, '\n'));
  EXPECT_EQ(script.keptScreen()->row(), 1);
}

// With the zero at 100 yards the path at 50 is 2.31 * 50 / 100 - 0.57, or 0.59 as printed, and at
// 100 it is 0. The text of rows 1 to 20 must not change; in row 20 only the highlight moves.
TEST_F(ProgramTest, ZeroCommandRewritesTheBlockInPlace) {
  typeWorkedExample().keys("CZ100\r");
  EXPECT_EQ(run(), -1);
  // The position of the newline before Tj, plus one, is a length that includes that newline, so
  // the piece holds exactly 20 ended rows.
  EXPECT_EQ(screenRows(screen(), 1, 20), kWorkedExample.substr(0, kWorkedExample.find("\nTj") + 1));
  EXPECT_EQ(row(21),
            "Tj   0.00   0.59   0.00  -1.84  -5.02  -9.63 -15.77 -23.55 -33.11 -44.57 -58.09");
  EXPECT_TRUE(spanHas(20, 17, 23, kBright));  // "   100 "
  EXPECT_TRUE(spanHas(20, 38, 44, kNormal));
  EXPECT_TRUE(spanHas(21, 17, 23, kBright));
  EXPECT_EQ(row(22), std::string(80, '='));
  EXPECT_EQ(row(23), kNextMenu);
}

// No Enter is typed, so the entry is caught while it is still open. The prompt and the two digits
// fill columns 62 to 70.
TEST_F(ProgramTest, ZeroEntryStandsAtColumn62InBrightWhite) {
  typeWorkedExample().keys("CZ45");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(screen().rowText(23).substr(61, 9), "Zero @ 45");
  EXPECT_TRUE(spanHas(23, 62, 70, kBright));
}

// The message carries its own blanks, which are shown in reverse video like the words. The
// number's first place is for its sign: a blank in " Cannot use 550 ", a minus in " Cannot use-100
// ".
struct RefusalCase {
  const char* keys;
  const char* message;
  bool workedExampleTable;  // false: the 1000-yard table
};

class ZeroRefusalTest : public ProgramTest, public ::testing::WithParamInterface<RefusalCase> {};

// The frame holding the message is compared with the final screen as well, so a refused zero must
// leave rows 1 to 22 alone both during the pause and after it.
TEST_P(ZeroRefusalTest, ShowsItsMessageForASecondAndReturnsToTheChangeMenu) {
  typeWorkedExample().keys(GetParam().keys);
  EXPECT_EQ(run(), -1);
  const std::string message = GetParam().message;
  const Screen* shown = frameShowing(23, 62, message);
  ASSERT_NE(shown, nullptr) << message;
  for (int c = 62; c < 62 + static_cast<int>(message.size()); ++c) {
    EXPECT_EQ(shown->cell(23, c).attr, kReverse);
  }
  EXPECT_EQ(row(23), kChangeMenu);
  EXPECT_EQ(screenRows(screen(), 1, 22), screenRows(*shown, 1, 22));
  if (GetParam().workedExampleTable) {
    EXPECT_EQ(screenRows(screen(), 1, 22), kWorkedExample);
  }
}

// The 475 lies within 500 yards but between two rows 50 apart, and 750 falls between the 100-yard
// rows of the longer table: both are told to use a listed range. Ranges past the table's end, zero
// and negative ones cannot be used at all. An empty entry counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ZeroRefusalTest,
    ::testing::Values(RefusalCase{"CZ475\r", " Use listed Rg ", true},
                      RefusalCase{"CZ550\r", " Cannot use 550 ", true},
                      RefusalCase{"CZ0\r", " Cannot use 0 ", true},
                      RefusalCase{"CZ\r", " Cannot use 0 ", true},
                      RefusalCase{"CR1000\rCZ750\r", " Use listed Rg ", false},
                      RefusalCase{"CR1000\rCZ1100\r", " Cannot use 1100 ", false},
                      RefusalCase{"CR1000\rCZ-100\r", " Cannot use-100 ", false}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) {
      return nameOf(std::string_view(param.param.keys));
    });

// Had the Q reached the Next menu, the program would have quit with status 0. The -1 and the Next
// menu on row 23 show that the Change menu took it as an unlisted key.
TEST_F(ProgramTest, KeyTypedDuringTheRefusalPauseIsTakenByTheChangeMenu) {
  typeWorkedExample().keys("CZ475\r").wait(300ms).keys("Q");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(23), kNextMenu);  // Q at the Change menu leads back to the Next menu
  EXPECT_LT(script.now(), 1s);
}

// A Ctrl-C typed while an entry waits, or during the pause of a refusal or of
// the message before the conditions are asked again, ends the program at
// once: no refusal typed before it costs its second first.
TEST_F(ProgramTest, CtrlCBreaksAtOnceAheadOfRefusedEntries) {
  struct Case {
    const char* name;
    std::string typed;  // typed ahead
    std::chrono::milliseconds ctrlCAt;
    int row;
    std::string shown;
  };
  // The first Enter accepts the default identifier; then each x is refused as a coefficient.
  // Twenty full pauses would take about 20 seconds, while Ctrl-C comes after 50 ms.
  std::string twentyRefused = "\r";
  for (int i = 0; i < 20; ++i) twentyRefused += "x\r";
  const std::string coefficient = "Ballistic coefficient.................  *Break*";
  const Case cases[] = {
      {"after twenty refused entries", twentyRefused, 50ms, 9, coefficient},
      {"during a refusal's pause", "\rx\r", 500ms, 9, coefficient},
      {"during the message of unusable conditions", "\r.5\r150\rN\r25\r29028\r80\r29\r5000\r",
       300ms, 12, cp437FromUtf8("» Temperature, °F ................[60]  *Break*")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own script and console, so its clock and screen owe nothing to the case
    // before. The fixture's printer and port are shared, which does no harm as no case gets as far
    // as printing.
    ScriptedBackend keys;
    Console fresh{keys, keys};
    keys.keys(c.typed).wait(c.ctrlCAt).key(charKey(kCtrlC)).keys("5\r");
    EXPECT_EQ(runProgram(fresh, printer, port), 0);
    // The clock must stand exactly at the moment of Ctrl-C. In the last case *Break* also stands
    // where 80 would have been, though the 80 was typed earlier: entries still waiting are passed
    // over.
    EXPECT_EQ(keys.now(), c.ctrlCAt);
    EXPECT_EQ(screenRow(fresh.screen(), c.row), c.shown);
  }
}

// At a menu Ctrl-C is a key like any other, taken in its turn; the pause of a
// message before a menu is not cut short by one typed before it.
TEST_F(ProgramTest, CtrlCAtAMenuIsTakenInTurnAndDoesNothing) {
  port.answers = {false};
  typeWorkedExample().wait(10ms).keys("x").key(charKey(kCtrlC)).keys("P").key(charKey(kCtrlC));
  script.keys("C");
  EXPECT_EQ(run(), -1);
  EXPECT_NE(frameShowing(23, 44, "* Cannot Print *"), nullptr);
  EXPECT_EQ(row(23), kChangeMenu);
  // At least 10 + 2 * 980 = 1970 ms: the Cannot Print message keeps its full two seconds although
  // a Ctrl-C is already waiting behind the P.
  EXPECT_GE(script.now(), 10ms + 2 * 980ms);
}

TEST_F(ProgramTest, PrintSendsTheTableToAReadyPrinterAndKeepsTheScreen) {
  typeWorkedExample().keys("P");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(port.asked, 1);
  EXPECT_EQ(port.lastPrinter, 1);
  EXPECT_EQ(printer.bytes, printedWorkedExample(kPageGoesOn));
  EXPECT_NE(frameShowing(23, 44, "* Printing *"), nullptr);
  EXPECT_EQ(screenRows(screen(), 1, 22), kWorkedExample);
  EXPECT_EQ(row(23), kNextMenu);
}

// The first table brings the page to 25 lines and the second to 50, which ends it.
TEST_F(ProgramTest, TwoPrintsFillAPageAndTheSecondEndsWithAFormFeed) {
  typeWorkedExample().keys("pp");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(printer.bytes, printedWorkedExample(kPageGoesOn) + printedWorkedExample(kPageEnds));
}

TEST_F(ProgramTest, PrintedTableShowsThePathOfTheLatestZeroCommand) {
  typeWorkedExample().keys("CZ100\rP");
  EXPECT_EQ(run(), -1);
  EXPECT_NE(printer.bytes.find("Tj   0.00   0.59   0.00  -1.84"), std::string::npos);
}

// The message would stand for two seconds if left alone, so a run that ends in less than one shows
// that the Q typed at 500 ms cut it short. The x then leaves the exit screen.
TEST_F(ProgramTest, UnreadyPrinterShowsCannotPrintAndSendsNothing) {
  port.answers = {false};
  typeWorkedExample().keys("P").wait(500ms).keys("Qx");
  EXPECT_EQ(run(), 0);  // the Q typed during the pause quits at once
  const Screen* shown = frameShowing(23, 44, "* Cannot Print *");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->cell(23, 44).attr, kReverse);
  EXPECT_EQ(shown->cell(23, 59).attr, kReverse);
  EXPECT_TRUE(printer.bytes.empty());
  EXPECT_LT(script.now(), 1s);
}

// Two answers serve three asks: the last one goes on holding, so both later prints find the
// printer ready.
TEST_F(ProgramTest, RefusedPrintCountsNoLinesSoTheNextTwoFillOnePage) {
  port.answers = {false, true};  // on line from the second ask
  typeWorkedExample().keys("PPP");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(port.asked, 3);
  EXPECT_EQ(printer.bytes, printedWorkedExample(kPageGoesOn) + printedWorkedExample(kPageEnds));
}

// The sink takes 300 bytes and then fails, which falls among the headings, before any row of
// figures. Those bytes stay at the front of what it received, and the table after them starts
// afresh with its three blank lines.
TEST_F(ProgramTest, PrinterFailingMidTableIsReportedAndNotCounted) {
  FlakyPrinterSink flaky(300);
  // The first print fails; as it is not counted, the next two fill one page.
  typeWorkedExample().keys("PPP");
  EXPECT_EQ(run(flaky), -1);
  const Screen* shown = frameShowing(23, 44, "* Print Failed *");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->cell(23, 44).attr, kReverse);
  EXPECT_EQ(screenRows(*shown, 1, 22), kWorkedExample);
  EXPECT_EQ(flaky.bytes, printedWorkedExample("").substr(0, 300) +
                             printedWorkedExample(kPageGoesOn) + printedWorkedExample(kPageEnds));
  EXPECT_EQ(row(23), kNextMenu);
}

// A printer obeys such bytes as commands instead of printing them, so each becomes one question
// mark on paper and the length of the line stays the same. On the screen they are ordinary
// characters.
TEST_F(ProgramTest, ControlCharactersOfTheIdentifierShowOnScreenButNeverReachThePrinter) {
  // clang-format off
  script.keys("A\x01" "B\x13" "C\x0F").enter().keys(".5\r150\rY\r2800\rP");
  // clang-format on
  EXPECT_EQ(run(), -1);
  // The text is written in pieces because a hexadecimal escape runs on through every hex digit
  // that follows: joined together, the B and the C would be read as part of the escapes before
  // them.
  EXPECT_EQ(row(1),
            "        A\x01"
            "B\x13"
            "C\x0F");
  EXPECT_NE(printer.bytes.find("        A?B?C?\r\n"), std::string::npos);
  // Searches all the bytes sent and not just the identifier's line, so the characters may not slip
  // through anywhere else.
  EXPECT_EQ(printer.bytes.find_first_of("\x01\x13\x0F"), std::string::npos);
}

}  // namespace
}  // namespace zanto::test
