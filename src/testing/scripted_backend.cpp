#include "scripted_backend.h"

#include <algorithm>

namespace zanto {

ScriptedBackend& ScriptedBackend::keys(std::string_view text) {
  for (const char c : text) key(charKey(static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedBackend& ScriptedBackend::key(Key k) {
  script_.push_back(Item{false, k, {}});
  return *this;
}

ScriptedBackend& ScriptedBackend::wait(Duration delay) {
  script_.push_back(Item{true, {}, delay});
  return *this;
}

void ScriptedBackend::present(const Screen& screen, CursorShape cursor) {
  ++presents_;
  lastCursor_ = cursor;
  lastScreen_ = &screen;
}

std::optional<Key> ScriptedBackend::readKey(std::optional<std::chrono::milliseconds> timeout) {
  std::optional<Duration> left;
  if (timeout) left = std::chrono::duration_cast<Duration>(*timeout);
  while (!script_.empty()) {
    Item& item = script_.front();
    if (!item.isDelay) {
      const Key k = item.key;
      script_.pop_front();
      idle_ = Duration::zero();
      return k;
    }
    if (left && *left < item.delay) {
      item.delay -= *left;
      now_ += *left;
      return std::nullopt;
    }
    now_ += item.delay;
    if (left) *left -= item.delay;
    script_.pop_front();
  }
  if (!left) throw ScriptExhausted();
  now_ += *left;
  idle_ += *left;
  if (idle_ > idleLimit_) throw ScriptExhausted();
  return std::nullopt;
}

std::size_t ScriptedBackend::keysLeft() const {
  return static_cast<std::size_t>(std::count_if(script_.begin(), script_.end(),
                                                [](const Item& item) { return !item.isDelay; }));
}

std::string screenRows(const Screen& screen, int first, int last) {
  std::string rows;
  for (int row = first; row <= last; ++row) {
    std::string text = screen.rowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    rows += text;
    rows += '\n';
  }
  return rows;
}

}  // namespace zanto
