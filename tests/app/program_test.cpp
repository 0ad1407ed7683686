// Whole runs of the calculator: the driver's paths, menus and what each resets.
#include "support/program_fixture.h"

namespace zanto::test {
namespace {

const std::string kWorkedExample = cp437(R"(        TYPICAL FIREARM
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

const std::string kNextMenu = "Next: [C]hange [P]rint [Q]uit";
const std::string kChangeMenu = "Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]";

TEST_F(ProgramTest, WorkedExampleTableMatchesCharacterForCharacter) {
  typeWorkedExample();
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(screenRows(screen(), 1, 22), kWorkedExample);
  EXPECT_EQ(row(23), kNextMenu);
  EXPECT_EQ(screen().cell(20, 79).ch, ' ');

  EXPECT_TRUE(spanHas(1, 9, 23, kBright));    // the identifier
  EXPECT_TRUE(spanHas(2, 9, 70, kNormal));
  EXPECT_TRUE(spanHas(20, 3, 37, kNormal));
  EXPECT_TRUE(spanHas(20, 38, 44, kBright));  // "   250 ", the zero range
  EXPECT_TRUE(spanHas(20, 45, 79, kNormal));
  EXPECT_TRUE(spanHas(21, 3, 37, kNormal));   // the first entry is 0 but never bright
  EXPECT_TRUE(spanHas(21, 38, 44, kBright));  // "   0.00" at the zero range
  EXPECT_TRUE(spanHas(21, 45, 79, kNormal));
}

}  // namespace
}  // namespace zanto::test
