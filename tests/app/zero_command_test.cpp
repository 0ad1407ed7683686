// The Zero command on tables that do not take the usual rows: over-wide fields,
// rows the bullet does not reach, entries that run off the menu row.
#include "app/zero_command.h"

#include "app/support/program_fixture.h"

namespace zanto::test {
namespace {

const std::string kNextMenu = "Next: [C]hange [P]rint [Q]uit";
const std::string kChangeMenu = "Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]";

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// A slow, light load at 1000 yards: drops past 10000 inches put many rows on two
// or three lines, far more than the screen holds.
constexpr const char* kOverWideLoad = "\r.05\r20\rY1000\r500\r";
// The coefficient corrected to 1 or more: one extra header line, menu on row 24.
constexpr const char* kOneExtraLineLoad = "\r.9\r150\rN125\r25\r8000\r\r2800\r";

class OddTableTest : public ProgramTest {
 protected:
  ScriptedBackend& typeOverWideLoad() { return script.keys(kOverWideLoad); }
  ScriptedBackend& typeOneExtraLineLoad() { return script.keys(kOneExtraLineLoad); }
  // The velocity runs out before the 1000-yard row.
  ScriptedBackend& typeShortLoad() { return script.keys("\r.02\r20\rY1000\r1000\r"); }
  // The velocity runs out before the default zero range of 500 yards.
  ScriptedBackend& typeVeryShortLoad() { return script.keys("\r.01\r20\rY1000\r301\r"); }

  void expectBlockAndMenuAt(int zeroBlockRow, const std::string& menu) {
    EXPECT_EQ(row(zeroBlockRow - 1).substr(33, 11), " Zero Data ");
    EXPECT_EQ(row(zeroBlockRow).substr(0, 2), "Rg");
    EXPECT_EQ(row(zeroBlockRow + 1).substr(0, 2), "Tj");
    EXPECT_EQ(row(zeroBlockRow + 2), std::string(80, '='));
    EXPECT_EQ(row(zeroBlockRow + 3), menu);
  }
};

TEST_F(OddTableTest, OverWideTableScrollsSoThatBlockAndMenuStayOnTheScreen) {
  typeOverWideLoad();
  EXPECT_EQ(run(), -1);
  expectBlockAndMenuAt(22, kNextMenu);
  EXPECT_EQ(row(18), "         1000      30         0     %52551.20  %126210.88");
  EXPECT_EQ(row(19), std::string(55, ' ') + "%4767.49");
}

TEST_F(OddTableTest, ZeroCommandWorksOnTheMenuRow25OfAnOverWideTable) {
  typeOverWideLoad().keys("CZ300\r");
  EXPECT_EQ(run(), -1);
  expectBlockAndMenuAt(22, kNextMenu);
  EXPECT_TRUE(spanHas(22, 24, 30, kBright));  // "   300 "
  EXPECT_TRUE(spanHas(23, 24, 30, kBright));
  EXPECT_EQ(screen().rowText(25).substr(43, 16), std::string(16, ' '));
}

TEST_F(OddTableTest, RefusalOnRow25AndALongEntryThatScrollsLeaveTheBlockWhole) {
  typeOverWideLoad().keys("CZ1234567\r").keys("Z").keys(std::string(30, '9')).keys("\rZ700\r");
  EXPECT_EQ(run(), -1);
  ASSERT_NE(frameShowing(25, 62, " Cannot use"), nullptr);
  expectBlockAndMenuAt(22, kNextMenu);
  EXPECT_TRUE(spanHas(22, 52, 58, kBright));  // "   700 "
}

TEST_F(OddTableTest, OneExtraHeaderLinePutsTheMenuOnRow24) {
  typeOneExtraLineLoad();
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(2), "        Ballistic coefficient %1.302, 150 grain bullet,");
  EXPECT_EQ(row(3), std::string(55, ' ') + "Ingalls Tables");
  expectBlockAndMenuAt(21, kNextMenu);
}

TEST_F(OddTableTest, RedoFromStartAtTheZeroEntryRedrawsTheTableInsteadOfLeavingItScrolled) {
  typeOneExtraLineLoad().keys("CZabc\r200\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(1), "        TYPICAL FIREARM");
  expectBlockAndMenuAt(21, kNextMenu);
  EXPECT_TRUE(spanHas(21, 31, 37, kBright));  // "   200 "
  EXPECT_TRUE(spanHas(22, 31, 37, kBright));
}

TEST_F(OddTableTest, RefusedNumberTooLongForTheRowIsShownThenTheTableIsRedrawn) {
  typeWorkedExample().keys("CZ12345600\r");
  EXPECT_EQ(run(), -1);
  const Screen* shown = frameShowing(24, 1, " 1.23456E+07 ");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->rowText(23).substr(61, 11), " Cannot use");
  expectBlockAndMenuAt(20, kChangeMenu);
  EXPECT_EQ(row(24), "");
}

TEST_F(OddTableTest, EntryThatWrappedOntoRow24LeavesNothingThere) {
  // Home before Enter puts the cursor back on the menu row; the digits on row 24 stay.
  typeWorkedExample().keys("CZ0000000000007").key(extendedKey(scan::home));
  script.enter();
  EXPECT_EQ(run(), -1);
  ASSERT_NE(frameShowing(23, 62, " Use listed Rg "), nullptr);
  expectBlockAndMenuAt(20, kChangeMenu);
  EXPECT_EQ(row(24), "");
}

struct DisturbedRefusalCase {
  const char* load;
  const char* zeroKeys;  // after C: the Zero command's key, its entry and Enter
  int menuRow;
  const char* message;
  friend void PrintTo(const DisturbedRefusalCase& c, std::ostream* os) {
    *os << "menu row " << c.menuRow << ", \"" << c.message << '"';
  }
};

class DisturbedRefusalTest : public OddTableTest,
                             public ::testing::WithParamInterface<DisturbedRefusalCase> {};

// The table is written again when the entry disturbed the screen; the refusal then
// follows on the menu row with the Change menu beside it, below the block.
TEST_P(DisturbedRefusalTest, RefusalStandsBesideTheChangeMenuAfterTheTableIsWrittenAgain) {
  const DisturbedRefusalCase& c = GetParam();
  script.keys(c.load).keys("C").keys(c.zeroKeys);
  EXPECT_EQ(run(), -1);
  const Screen* shown = frameShowing(c.menuRow, 62, c.message);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->rowText(c.menuRow).substr(0, 61), padded(kChangeMenu, 61));
  EXPECT_EQ(shown->rowText(c.menuRow - 3).substr(0, 2), "Rg");
  EXPECT_EQ(shown->rowText(c.menuRow - 1), std::string(80, '='));
  EXPECT_EQ(shown->cell(c.menuRow, 62).attr, kReverse);
  if (c.menuRow < kScreenRows) {
    EXPECT_EQ(shown->rowText(c.menuRow + 1), std::string(80, ' '));
  }
  expectBlockAndMenuAt(c.menuRow - 3, kChangeMenu);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DisturbedRefusalTest,
    ::testing::Values(
        DisturbedRefusalCase{kWorkedExampleKeys, "Zabc\r475\r", 23, " Use listed Rg "},
        DisturbedRefusalCase{kWorkedExampleKeys, "Z0000000000000000000550\r", 23,
                             " Cannot use 550 "},
        DisturbedRefusalCase{kOneExtraLineLoad, "Zabc\r550\r", 24, " Cannot use 550 "},
        DisturbedRefusalCase{kOneExtraLineLoad, "Z000000000000000000000475\r", 24,
                             " Use listed Rg "},
        DisturbedRefusalCase{kOverWideLoad, "Zabc\r750\r", 25, " Use listed Rg "},
        DisturbedRefusalCase{kOverWideLoad, "Z!\r-100\r", 25, " Cannot use-100 "}),
    [](const ::testing::TestParamInfo<DisturbedRefusalCase>& param) {
      return "row" + std::to_string(param.param.menuRow) +
             nameOf(std::string_view(param.param.message));
    });

TEST_F(OddTableTest, RowsTheBulletDoesNotReachAreShownAsSpent) {
  typeShortLoad().keys("P");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(20), "         1000    -- velocity spent --");
  expectBlockAndMenuAt(22, kNextMenu);
  EXPECT_NE(printer.bytes.find("         1000    -- velocity spent --\r\n"), std::string::npos);
  // The path of the last row, at the end of the "Tj" line, which runs past column 80.
  EXPECT_NE(printer.bytes.find("     --\r\n" + std::string(80, '=')), std::string::npos);
}

TEST_F(OddTableTest, ZeroCommandRefusesARangeTheBulletDoesNotReach) {
  typeShortLoad().keys("CZ1000\r").keys("Z900\r");
  EXPECT_EQ(run(), -1);
  ASSERT_NE(frameShowing(25, 62, " Cannot use 1000 "), nullptr);
  EXPECT_TRUE(spanHas(22, 66, 72, kBright));  // "   900 " accepted
  expectBlockAndMenuAt(22, kNextMenu);
}

TEST_F(OddTableTest, NoPathIsShownWhenTheDefaultZeroIsNotReached) {
  typeVeryShortLoad().keys("P");
  EXPECT_EQ(run(), -1);
  const std::string noPath =
      "Tj     --     --     --     --     --     --     --     --     --     --     --";
  EXPECT_EQ(row(23), noPath);
  EXPECT_NE(printer.bytes.find(noPath + "\r\n"), std::string::npos);
}

TEST_F(OddTableTest, ZeroAtAReachedRangeShowsThePathOfTheReachedRowsOnly) {
  typeVeryShortLoad().keys("CZ200\r");
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(row(23),
            "Tj   0.006781.90   0.00%-266220.97     --     --     --     --     --     --");
  EXPECT_TRUE(spanHas(22, 17, 23, kBright));  // "   200 "
}

}  // namespace
}  // namespace zanto::test
