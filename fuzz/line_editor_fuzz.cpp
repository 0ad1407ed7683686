// The line editor over any key stream, from any place on the screen: the text
// stays within 255 characters, the cursor within it, and the cells show the
// prompt and exactly the text returned, with blanks behind it.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "support/check.h"
#include "support/fuzz_script.h"

namespace {

using namespace zanto;
using namespace zanto::fuzz;

// Each pass sets colour 7 before its entry, so an "L" in the prompt or text is not taken for a
// label.
constexpr Attribute kLabel{15, 0, false};

// Rows the entry must not touch carry a label in bright white: "L" and the
// row number. Where the window's top label went tells how far it scrolled.
void writeLabel(Console& console, int row) {
  std::string label = "L" + std::to_string(row / 10) + std::to_string(row % 10);
  for (int i = 0; i < 3; ++i)
    console.screen().cell(row, i + 1) =
        Cell{static_cast<std::uint8_t>(label[static_cast<std::size_t>(i)]), kLabel};
}

// Gives 7 for "L07" and 0 for no label; rows count from 1, so 0 is free.
int labelAt(const Screen& screen, int row) {
  const Cell& l = screen.cell(row, 1);
  const Cell& a = screen.cell(row, 2);
  const Cell& b = screen.cell(row, 3);
  if (l.ch != 'L' || !(l.attr == kLabel) || !(a.attr == kLabel) || !(b.attr == kLabel)) return 0;
  return (a.ch - '0') * 10 + (b.ch - '0');
}

struct Setup {
  int top, bottom, row, col;
  std::string prompt;
};

// Must run before the next pass clears the screen; the offset read from the top label ties places
// before the entry to cells after it.
void checkEntry(const Setup& s, Console& console, const std::string& text) {
  const Screen& screen = console.screen();
  std::string detail = "window " + std::to_string(s.top) + "-" + std::to_string(s.bottom) + " at " +
                       std::to_string(s.row) + "," + std::to_string(s.col) + " prompt \"" +
                       s.prompt + "\" text \"" + text + "\"";
  require(text.size() <= 255, "the text holds at most 255 characters", detail);

  for (int row = 1; row <= kScreenRows; ++row) {
    if (row >= s.top && row <= s.bottom) continue;
    require(labelAt(screen, row) == row, "rows outside the window keep their contents", detail);
  }
  // The entry starts at least one row below the top, so the top row had its own label. With a
  // window from row 8, label 10 found there means two rows scrolled off.
  const int label = labelAt(screen, s.top);
  if (label == 0) return;  // scrolled past every label: the offset is unknown
  const int scrolled = label - s.top;

  // Cells are numbered from 0 across the rows, as they lay before any scrolling. With 80 columns,
  // row 10, column 5 is 9 * 80 + 4 = 724, and a scroll by two rows puts it at 564.
  const long origin = static_cast<long>(s.row - 1) * kScreenColumns + (s.col - 1);
  const std::string shown = s.prompt + text;
  const long end = static_cast<long>(s.bottom) * kScreenColumns;  // just past the window
  // Runs on past the shown text to the window's last cell, so leftovers of deleted characters are
  // caught as well.
  for (long i = 0; origin + i - scrolled * kScreenColumns < end; ++i) {
    long at = origin + i - static_cast<long>(scrolled) * kScreenColumns;
    int row = static_cast<int>(at / kScreenColumns) + 1;
    int col = static_cast<int>(at % kScreenColumns) + 1;
    if (row < s.top) continue;
    std::uint8_t want = i < static_cast<long>(shown.size())
                            ? static_cast<std::uint8_t>(shown[static_cast<std::size_t>(i)])
                            : ' ';
    if (screen.cell(row, col).ch != want)
      fail("the cells show the prompt, the text and blanks",
           detail + " at " + std::to_string(row) + "," + std::to_string(col));
  }
  // Adding the scrolled rows puts the cursor in origin's numbering. The place just behind the last
  // character still counts.
  long cursor =
      static_cast<long>(screen.row() - 1 + scrolled) * kScreenColumns + (screen.column() - 1);
  long start = origin + static_cast<long>(s.prompt.size());
  require(cursor >= start && cursor <= start + static_cast<long>(text.size()),
          "the cursor stands within the text", detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || size > 1024) return 0;
  Setup s;
  s.top = data[2] & 1 ? 8 : 1;
  s.bottom = data[2] & 2 ? 23 : 24;
  // Lands on top + 1 to bottom: in window 8-23, a byte of 20 gives 20 % 15 = 5 and row 14.
  s.row = s.top + 1 + data[0] % (s.bottom - s.top);
  s.col = 1 + data[1] % kScreenColumns;
  std::size_t promptLength = data[3] % 101u;
  std::size_t i = 4;
  // Prompt bytes fold into 0x20 to 0x7E, and i is left at the first byte for the keys.
  for (; i < size && s.prompt.size() < promptLength; ++i)
    s.prompt += static_cast<char>(0x20 + data[i] % 0x5F);

  ScriptedBackend script;
  typeFuzzKeys(script, data + i, size - i);
  watchFuzzedRun(script);
  Console console(script, script);
  try {
    for (;;) {
      console.resetScrollWindow();
      console.setColor(7, 0);
      console.clearScreen();
      // Rows from the entry down to the window's bottom stay blank, as checkEntry expects blanks
      // behind the text.
      for (int row = 1; row <= kScreenRows; ++row)
        if (row < s.row || row > s.bottom) writeLabel(console, row);
      console.setScrollWindow(s.top, s.bottom);
      console.locate(s.row, s.col);
      checkEntry(s, console, console.lineInput(s.prompt));
    }
  } catch (const ScriptExhausted&) {
  } catch (const ScriptStalled& stall) {
    failStalled(stall);
  } catch (const ProgramExit& e) {
    require(e.status == 0, "Ctrl-C ends with status 0");
    std::string window;
    // Joining the rows finds a *Break* that wraps at the right edge.
    for (int row = s.top; row <= s.bottom; ++row) window += console.screen().rowText(row);
    require(window.find("*Break*") != std::string::npos, "*Break* on the screen after Ctrl-C");
  }
  return 0;
}
