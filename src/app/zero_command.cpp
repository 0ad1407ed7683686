#include "app/zero_command.h"

#include <string>

#include "app/screens.h"
#include "ballistics/sight_in.h"
#include "console/console.h"
#include "report/number_format.h"

namespace zanto {
namespace {

constexpr int kEntryColumn = 62;

// The block and the menu are where the table put them when the cursor is still on
// the menu row, nothing ran onto the row below it, and the block's first two rows
// still begin as written (a scroll would have moved them).
bool screenIntact(const Console& console, const CalculatorState& state) {
  const Screen& screen = console.screen();
  const int menu = menuRow(state);
  return screen.row() == menu &&
         (menu == kScreenRows || screen.rowText(menu + 1) == std::string(kScreenColumns, ' ')) &&
         screen.rowText(state.zeroBlockRow).starts_with("Rg") &&
         screen.rowText(state.zeroBlockRow + 1).starts_with("Tj");
}

}  // namespace

ZeroVerdict checkZeroRange(const CalculatorState& state, const TableRows& table, float typed) {
  const ZeroVerdict verdict = checkZeroEntry(typed, table.rows.rangeYards[kTableRows - 1]);
  if (verdict == ZeroVerdict::accepted && !zeroRowReached(state, table.rows, typed)) {
    return ZeroVerdict::cannotUse;
  }
  return verdict;
}

bool zeroCommand(Console& console, Channels& channels, CalculatorState& state, TableRows& table,
                 const std::function<void()>& redrawScreen) {
  console.locate(menuRow(state), kEntryColumn);
  console.setColor(15, 0);
  const float typed = console.inputNumber("Zero @ ");
  state.zeroRangeYards = typed;
  console.setColor(7, 0);
  const bool entryDisturbed = !screenIntact(console, state);

  const ZeroVerdict verdict = checkZeroRange(state, table, typed);
  if (verdict == ZeroVerdict::accepted) {
    state.lastZeroYards = typed;
    if (entryDisturbed) {
      redrawScreen();  // draws the block for the new zero range
      return true;
    }
    OutputChannel& channel = channels.openChannel(kScreenDevice);
    computePath(state, table.rows, typed);
    table.pathShown = true;
    writeZeroBlock(console, channel, state, table);
    return true;
  }

  if (entryDisturbed) redrawScreen();
  console.locate(menuRow(state), kEntryColumn);
  console.setColor(0, 7);
  if (verdict == ZeroVerdict::notListed) {
    console.writeText(" Use listed Rg ");
  } else {
    console.writeText(" Cannot use");
    console.writeText(formatPlainNumber(typed) + " ");
  }
  console.setColor(7, 0);
  console.pause(1);
  if (!screenIntact(console, state)) redrawScreen();
  return false;
}

}  // namespace zanto
