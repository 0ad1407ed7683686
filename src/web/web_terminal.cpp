/*
 * Joins the console to the page: present packs the screen into 16-bit cells, and keys pass through
 * one queue that push fills and readKey empties. breaks_ counts the Ctrl-C keys in that queue, so
 * code that adds or removes keys must keep the two in step.
 */
#include "web/web_terminal.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "console/cp437.h"

// The page's side of each call lives in page.js, under window.zantoPage.
EM_JS(void, page_start, (const char32_t* glyphs),
      { zantoPage.start(HEAPU32.subarray(glyphs >> 2, (glyphs >> 2) + 256)); });
// The pointer is a byte address, so half of it is the index into the 16-bit heap; subarray gives a
// view of packed_, which the next present overwrites.
EM_JS(void, page_present, (const std::uint16_t* cells, int count, int row, int column, int shape), {
  zantoPage.present(HEAPU16.subarray(cells >> 1, (cells >> 1) + count), row, column, shape);
});
// Resolves when a key arrives or the time is up (timeoutMs < 0: no time limit).
EM_ASYNC_JS(void, page_wait_for_key, (int timeoutMs), { await zantoPage.waitForKey(timeoutMs); });
EM_ASYNC_JS(void, page_wait_for_restart, (int status), { await zantoPage.ended(status); });
EM_JS(void, page_beep, (), { zantoPage.beep(); });

namespace zanto {

void WebTerminal::start() {
  page_start(kCp437Unicode.data());
}

void WebTerminal::present(const Screen& screen, CursorShape cursor) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenColumns; ++col) {
      const Cell& cell = screen.cell(row, col);
      // An 'A' (0x41) in foreground 7 on background 1 without blink packs to 0x1741.
      packed_[static_cast<std::size_t>((row - 1) * kScreenColumns + col - 1)] =
          static_cast<std::uint16_t>(cell.ch | (cell.attr.fg & 15) << 8 | (cell.attr.bg & 7) << 12 |
                                     (cell.attr.blink ? 1 : 0) << 15);
    }
  }
  // A pending wrap (column 81) shows the cursor on the last column, as a terminal does.
  page_present(packed_.data(), static_cast<int>(packed_.size()), screen.row(),
               std::min(screen.column(), kScreenColumns), static_cast<int>(cursor));
}

std::optional<Key> WebTerminal::readKey(std::optional<std::chrono::milliseconds> timeout) {
  // A time-out of zero is a mere look at the queue and must not suspend the program.
  if (keys_.empty() && (!timeout || timeout->count() > 0)) {
    // The cap of 2^30 ms, about twelve days, keeps the value within int for the call.
    const auto ms =
        timeout ? std::min<std::chrono::milliseconds::rep>(timeout->count(), 1 << 30) : -1;
    page_wait_for_key(static_cast<int>(ms));
  }
  // Still empty after the wait means that the time ran out.
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  if (key == charKey(kCtrlC)) --breaks_;
  return key;
}

void WebTerminal::beep() {
  page_beep();
}

std::chrono::steady_clock::duration WebTerminal::now() {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double, std::milli>(emscripten_get_now()));
}

void WebTerminal::push(const std::vector<Key>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  breaks_ += static_cast<std::size_t>(std::count(keys.begin(), keys.end(), charKey(kCtrlC)));
}

void WebTerminal::waitForRestart(int status) {
  page_wait_for_restart(status);
  // Keys left from the ended run must not reach the next one.
  keys_.clear();
  breaks_ = 0;
}

}  // namespace zanto
