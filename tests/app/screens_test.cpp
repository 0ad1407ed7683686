// The title, restart and exit screens.
#include "app/screens.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/cp437.h"
#include "testing/scripted_backend.h"

namespace zanto::test {
namespace {

// The raw string opens on the same line as its first row and ends with a newline, so it holds six
// rows, each ended by '\n', the form screenRows gives for rows 1 to 6. Conversion to CP437 makes
// each box character a single byte, so one byte stands for one screen cell.
const std::string kTitleScreen = cp437FromUtf8(
    R"(────────────────────────────────────────────────────────────────────────────────
 ══╗ ╔══╗ ╔╗ ║ ═╦═ ╔══╗   ║    ■  ║            Small Arms Exterior Ballistics
  ╔╝ ║  ║ ║╚╗║  ║  ║  ║   ║    ║ ═╬═ ╔══╗    The no frills ballistics calculator
 ╔╝  ╠══╣ ║ ╚╣  ║  ║  ║   ║    ║  ║  ╠══╝    ───────────────────────────────────
 ╚══ ║  ║ ║  ║  ║  ╚══╝   ╚═══ ║  ╚═ ╚══     Free to copy and share.
──── ╚ ─────────────────────────────────────────────────────────────────────────
)");

class ScreensTest : public ::testing::Test {
 protected:
  std::string row(int r) { return screenRow(console.screen(), r); }
  ScriptedBackend script;
  // Declared after script because members are built in declaration order and the console is given
  // the script at construction.
  Console console{script, script};
};

TEST_F(ScreensTest, TitleScreenSnapshot) {
  // Text already on the screen must not survive, or the snapshot and the 17 empty rows from 7 to
  // 23 would not match.
  console.writeLine("left over from before");
  showTitleScreen(console);
  EXPECT_EQ(screenRows(console.screen(), 1, 6), kTitleScreen);
  EXPECT_EQ(screenRows(console.screen(), 7, 23), std::string(17, '\n'));
  EXPECT_EQ(row(24), std::string(80, '\xC4'));
  EXPECT_EQ(row(25),
            std::string(11, ' ') + "Contact author if ZANTLITE.DOC or README.DOC is missing.");
  EXPECT_EQ(console.screen().cell(2, 2).attr, (Attribute{15, 0, false}));
  EXPECT_EQ(console.screen().cell(2, 48).attr, (Attribute{7, 0, false}));
  // The screen leaves a scroll window of rows 8 to 23 with the cursor at its top left, so later
  // output scrolls below the logo and above the rule and footer.
  EXPECT_EQ(console.screen().windowTop(), 8);
  EXPECT_EQ(console.screen().windowBottom(), 23);
  EXPECT_EQ(console.screen().row(), 8);
  EXPECT_EQ(console.screen().column(), 1);
  EXPECT_EQ(console.screen().color(), (Attribute{7, 0, false}));
}

TEST_F(ScreensTest, RestartScreenRedrawsTheWholeScreenRow25Included) {
  console.resetScrollWindow();
  // 25 writes of 80 characters fill the screen, so any row the redraw skipped would still show x.
  for (int r = 1; r <= 25; ++r) console.writeText(std::string(80, 'x'));
  showRestartScreen(console);
  // substr(45) starts at column 46, leaving the 35 columns up to 80 for the text beside the logo.
  EXPECT_EQ(row(2).substr(45), "  Small Arms Exterior Ballistics");
  EXPECT_EQ(row(3).substr(45), std::string(35, '\xC4'));
  EXPECT_EQ(row(4).substr(45), "    RESTART WITH NEW INPUT DATA");
  EXPECT_EQ(row(5).substr(45), "         (see note below)");
  EXPECT_EQ(row(7), "");
  EXPECT_EQ(row(25), std::string(6, ' ') +
                         "ZANTO Lite's \"big brother\" lets you change one "
                         "data item at a time!");
  EXPECT_EQ(console.screen().windowTop(), 8);
  EXPECT_EQ(console.screen().windowBottom(), 23);
}

TEST_F(ScreensTest, LogoKeepsItsLimits) {
  const auto& logo = logoLines();
  for (int i = 0; i < 4; ++i) {
    EXPECT_LE(logo[static_cast<std::size_t>(i)].size(), 41u);
    EXPECT_EQ(logo[static_cast<std::size_t>(i)][0], ' ');
  }
  // The stroke of the last logo row at column 6 runs down into the corner of the rule.
  EXPECT_EQ(logo[3][5], '\xBA');
  // 4 + 3 + 73 characters make a full row of 80, and the corner falls on column 6, right under the
  // stroke checked above.
  EXPECT_EQ(logo[4], std::string(4, '\xC4') + " \xC8 " + std::string(73, '\xC4'));
  const std::string all = logo[0] + logo[1] + logo[2] + logo[3];
  EXPECT_EQ(std::count(all.begin(), all.end(), '\xFE'), 1);
  EXPECT_LE(titleNotice().size(), 31u);
  for (const std::string& line : contactLines()) EXPECT_LE(line.size(), 35u);
}

// Each build's contact lines send the user to the manual it comes with.
TEST(ContactLines, NameTheManualThisBuildShips) {
  std::string all;
  for (const std::string& line : contactLines()) all += line + "\n";
#ifdef _WIN32
  EXPECT_NE(all.find("README.txt"), std::string::npos) << all;
  EXPECT_EQ(all.find("zanto-lite(1)"), std::string::npos) << all;
#else
  EXPECT_NE(all.find("zanto-lite(1)"), std::string::npos) << all;
#endif
}

TEST_F(ScreensTest, ExitScreenWritesTheContactLinesItIsGiven) {
  console.setScrollWindow(1, 24);
  // The key is queued first because the exit screen waits for one, and a script that runs out ends
  // the wait with an exception.
  script.keys("x");
  const ContactLines own{" one", " two", " three", " four"};
  showExitScreen(console, own);
  // Rows 1 to 5 hold the box and two fixed lines, so the four given lines land on rows 6 to 9.
  EXPECT_EQ(screenRows(console.screen(), 6, 9), " one\n two\n three\n four\n");
}

TEST_F(ScreensTest, ExitScreenWaitsForAnyKeyExtendedOnesIncluded) {
  console.setScrollWindow(1, 24);
  script.key(extendedKey(scan::f5));
  showExitScreen(console);
  EXPECT_EQ(screenRows(console.screen(), 1, 12),
            cp437FromUtf8("┌──────────────────────────────────┐\n"
                          "│  Thanks for trying ZANTO LITE!   │\n"
                          "└──────────────────────────────────┘\n"
                          " Write for information about ZANTO,\n"
                          " ZANTO LITE's \"big brother.\"\n") +
                contactLines()[0] + "\n" + contactLines()[1] + "\n" + contactLines()[2] + "\n" +
                contactLines()[3] + "\n " + std::string(34, '\xC4') + "\n\n...press any key\n");
  EXPECT_EQ(console.screen().cell(2, 4).attr, (Attribute{15, 0, false}));
  EXPECT_EQ(console.screen().cell(4, 4).attr, (Attribute{7, 0, false}));
  // The function key counts as one key press: it ends the wait and nothing of it stays in the
  // script.
  EXPECT_TRUE(script.done());
}

TEST_F(ScreensTest, FooterIsCentredByTheIntegerRuleWithoutScrolling) {
  console.setScrollWindow(8, 23);
  // The expected columns follow 40 - n / 2 in integer division: 56 characters start at column 12,
  // and 67 start at 40 - 33 = 7 and end at 73. These are the lengths of the title and restart
  // footers. The second text is wider on both sides, so it covers the first completely.
  centreFooter(console, std::string(56, 'a'));
  EXPECT_EQ(console.screen().cell(25, 11).ch, ' ');
  EXPECT_EQ(console.screen().cell(25, 12).ch, 'a');
  centreFooter(console, std::string(67, 'b'));
  EXPECT_EQ(console.screen().cell(25, 6).ch, ' ');
  EXPECT_EQ(console.screen().cell(25, 7).ch, 'b');
  EXPECT_EQ(console.screen().cell(25, 73).ch, 'b');
}

}  // namespace
}  // namespace zanto::test
