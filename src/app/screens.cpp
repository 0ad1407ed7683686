/*
 * Draws the full-screen texts around a run, placing most lines by row and column. The title and
 * restart screens share drawHeader and drawFooter: the header returns the row of its caption, and
 * the caller writes its own three lines below that, beside the logo. The footer comes last because
 * it also sets the scrolling window. Line-drawing characters are held in code page 437, one byte
 * to a column, so a string's length is its width.
 */
#include "app/screens.h"

#include "app/screen_texts.h"
#include "console/console.h"
#include "console/cp437.h"

namespace zanto {
namespace {

std::string rule(int width) {
  return std::string(static_cast<std::size_t>(width), '\xC4');
}

// Rows 1 to 6 and the first line of the text block, shared by both screens.
int drawHeader(Console& console) {
  console.setColor(15, 0);
  console.clearScreen();
  console.writeLine(rule(80));
  const int headRow = console.cursorRow();
  for (const std::string& line : logoLines()) console.writeLine(line);
  console.setColor(7, 0);
  console.locate(headRow, 46);
  console.writeLine("  Small Arms Exterior Ballistics");
  return headRow;
}

void drawFooter(Console& console, std::string_view note) {
  console.locate(24, 1);
  console.writeText(rule(80));
  centreFooter(console, note);
  // Entries scroll within rows 8 to 23 only, so the logo above and the footer on rows 24 and 25
  // stay put.
  console.setScrollWindow(8, 23);
}

}  // namespace

// Built once, on the first call, so the reference stays good for the rest of the run. The base
// rule is 7 columns of converted text plus 73 of line, the full 80.
const std::array<std::string, 5>& logoLines() {
  // The A's left leg (column 6) runs down into the corner of the base rule.
  static const std::array<std::string, 5> lines{
      cp437FromUtf8(" ══╗ ╔══╗ ╔╗ ║ ═╦═ ╔══╗   ║    ■  ║"),
      cp437FromUtf8("  ╔╝ ║  ║ ║╚╗║  ║  ║  ║   ║    ║ ═╬═ ╔══╗"),
      cp437FromUtf8(" ╔╝  ╠══╣ ║ ╚╣  ║  ║  ║   ║    ║  ║  ╠══╝"),
      cp437FromUtf8(" ╚══ ║  ║ ║  ║  ║  ╚══╝   ╚═══ ║  ╚═ ╚══"),
      cp437FromUtf8("──── ╚ ") + std::string(73, '\xC4'),
  };
  return lines;
}

const std::string& titleNotice() {
  static const std::string notice = "Free to copy and share.";
  return notice;
}

// Two lines from the chosen branch and two shared ones fill the four-line array; a fifth would not
// compile.
const ContactLines& contactLines() {
  // The Windows zip has no manual page: its README.txt is the manual there.
  static const ContactLines lines{
#ifdef _WIN32
      " See the file README.txt that came",
      " with the program for the keys,",
#else
      " See the manual page zanto-lite(1)",
      " and the README file for the keys,",
#endif
      " the menus and the printer set-up.",
      " Free to copy and share.",
  };
  return lines;
}

void showTitleScreen(Console& console) {
  const int headRow = drawHeader(console);
  console.locate(headRow + 1, 46);
  console.writeLine("The no frills ballistics calculator");
  console.locate(headRow + 2, 46);
  // 35 columns from column 46 end exactly at column 80.
  console.writeLine(rule(35));
  console.locate(headRow + 3, 46);
  console.writeLine(titleNotice());
  drawFooter(console, kTitleFooter);
}

void showRestartScreen(Console& console) {
  const int headRow = drawHeader(console);
  console.locate(headRow + 1, 46);
  console.writeLine(rule(35));
  console.locate(headRow + 2, 46);
  console.writeLine("    RESTART WITH NEW INPUT DATA");
  console.locate(headRow + 3, 46);
  console.writeLine("         (see note below)");
  drawFooter(console, kRestartFooter);
}

void showExitScreen(Console& console, const ContactLines& contact) {
  console.clearScreen();
  console.setColor(15, 0);
  console.writeLine(cp437FromUtf8("┌──────────────────────────────────┐"));
  console.writeLine(cp437FromUtf8("│  Thanks for trying ZANTO LITE!   │"));
  console.writeLine(cp437FromUtf8("└──────────────────────────────────┘"));
  console.setColor(7, 0);
  console.writeLine(" Write for information about ZANTO,");
  console.writeText(" ZANTO LITE's ");
  console.writeText("\"");
  console.writeText("big brother.");
  console.writeText("\"");
  console.writeLine("");
  for (const std::string& line : contact) console.writeLine(line);
  console.writeLine(" " + std::string(34, '\xC4'));
  console.writeLine("");
  console.writeLine("...press any key");
  // waitKey takes any key, extended ones included, without spinning on pollKey.
  console.waitKey();
}

void centreFooter(Console& console, std::string_view text) {
  // A 56-character text starts at column 40 - 28 = 12. At 80 characters the column would be 0, so
  // the text must be 79 or shorter.
  console.locate(25, 40 - static_cast<int>(text.size()) / 2);
  console.writeText(text);
}

}  // namespace zanto
