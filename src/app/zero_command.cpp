#include "zero_command.h"

#include <cmath>
#include <limits>

#include "console.h"
#include "number_format.h"
#include "sight_in.h"

namespace zanto {
namespace {

constexpr int kEntryColumn = 62;

// The block and the menu are where the table put them when the cursor is still on
// the menu row and the block's first two rows still begin as written.
bool screenIntact(const Console& console, const CalculatorState& state) {
  const Screen& screen = console.screen();
  return screen.row() == menuRow(state) &&
         screen.rowText(state.zeroBlockRow).starts_with("Rg") &&
         screen.rowText(state.zeroBlockRow + 1).starts_with("Tj");
}

}  // namespace

ZeroVerdictKind checkZeroRange(const CalculatorState& state, const TableRows& table, float typed) {
  const float lastRowRange = table.rows.rangeYards[kTableRows - 1];
  const double nearest = std::nearbyint(static_cast<double>(typed));
  if (std::fabs(nearest) <= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    const auto whole = static_cast<std::int64_t>(nearest);
    const std::int64_t step = lastRowRange > 750 ? 100 : 50;
    if (whole % step != 0) return ZeroVerdictKind::notListed;
  }
  if (!(typed > 0 && typed <= lastRowRange)) return ZeroVerdictKind::cannotUse;
  // A range the bullet never reaches has no drop to sight in on.
  if (!zeroRowReached(state, table, typed)) return ZeroVerdictKind::cannotUse;
  return ZeroVerdictKind::accepted;
}

bool zeroCommand(Console& console, Channels& channels, CalculatorState& state, TableRows& table,
                 const std::function<void()>& redrawTable) {
  console.locate(menuRow(state), kEntryColumn);
  console.setColor(15, 0);
  const float typed = console.inputNumber("Zero @ ");
  state.zeroRangeYards = typed;
  console.setColor(7, 0);
  const bool entryDisturbed = !screenIntact(console, state);

  const ZeroVerdictKind verdict = checkZeroRange(state, table, typed);
  if (verdict == ZeroVerdictKind::accepted) {
    state.lastZeroYards = typed;
    if (entryDisturbed) {
      redrawTable();  // draws the block for the new zero range
      return true;
    }
    OutputChannel& channel = channels.openChannel(kScreenDevice);
    computePath(state, table.rows, typed);
    table.pathShown = true;
    writeZeroBlock(console, channel, state, table);
    return true;
  }

  if (entryDisturbed) redrawTable();
  console.locate(menuRow(state), kEntryColumn);
  console.setColor(0, 7);
  if (verdict == ZeroVerdictKind::notListed) {
    console.writeText(" Use listed Rg ");
  } else {
    console.writeText(" Cannot use");
    console.writeText(formatPlainNumber(typed) + " ");
  }
  console.setColor(7, 0);
  console.pause(1);
  if (!screenIntact(console, state)) redrawTable();
  return false;
}

}  // namespace zanto
