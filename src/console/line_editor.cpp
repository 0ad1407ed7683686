// The line editor behind lineInput and inputNumber.
#include "console/line_editor.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/number_scan.h"

namespace zanto {

namespace {

constexpr std::size_t kEntryLimit = 255;

enum class Edit {
  // clang-format off
  type, left, right, home, end, wordLeft, wordRight, backspace, del, cutToEnd, clear,
  toggleInsert, tab, enter, stop, ignore, refuse
  // clang-format on
};

struct Binding {
  std::uint8_t ch;    // the control character, or 0 for a key without one
  std::uint8_t scan;  // the scan code when ch is 0
  Edit edit;
  bool endsInsert;
};

// Every key that does more than type its character. A key without a
// character code that is not listed is refused with a beep; a control
// character that is not listed is typed like any other.
constexpr Binding kBindings[] = {
    {0, scan::left, Edit::left, true},
    {29, 0, Edit::left, true},
    {0, scan::right, Edit::right, true},
    {28, 0, Edit::right, true},
    {0, scan::home, Edit::home, true},
    {11, 0, Edit::home, true},
    {0, scan::end, Edit::end, true},
    {14, 0, Edit::end, true},
    {0, scan::ctrlLeft, Edit::wordLeft, true},
    {2, 0, Edit::wordLeft, true},
    {0, scan::ctrlRight, Edit::wordRight, true},
    {6, 0, Edit::wordRight, true},
    {kBackspace, 0, Edit::backspace, false},
    {127, 0, Edit::backspace, false},
    {0, scan::del, Edit::del, false},
    {0, scan::ctrlEnd, Edit::cutToEnd, true},
    {5, 0, Edit::cutToEnd, true},
    {kEscape, 0, Edit::clear, true},
    {21, 0, Edit::clear, true},
    {0, scan::insert, Edit::toggleInsert, false},
    {18, 0, Edit::toggleInsert, false},
    {kTab, 0, Edit::tab, false},
    {kEnter, 0, Edit::enter, true},
    {kCtrlC, 0, Edit::stop, false},
    {10, 0, Edit::ignore, true},
    {20, 0, Edit::ignore, false},
    {7, 0, Edit::refuse, false},
    {12, 0, Edit::refuse, false},
    {30, 0, Edit::refuse, false},
    {31, 0, Edit::refuse, false},
    {0, scan::f1, Edit::ignore, false},
    {0, scan::f2, Edit::ignore, false},
    {0, scan::f3, Edit::ignore, false},
    {0, scan::f4, Edit::ignore, false},
    {0, scan::f5, Edit::ignore, false},
    {0, scan::f6, Edit::ignore, false},
    {0, scan::f7, Edit::ignore, false},
    {0, scan::f8, Edit::ignore, false},
    {0, scan::f9, Edit::ignore, false},
    {0, scan::f10, Edit::ignore, false},
    {0, scan::f11, Edit::ignore, false},
    {0, scan::f12, Edit::ignore, false},
};

Binding bindingFor(Key key) {
  for (const Binding& binding : kBindings) {
    if (binding.ch == key.ch && (key.ch != 0 || binding.scan == key.scan)) return binding;
  }
  return Binding{key.ch, key.scan, key.ch == 0 ? Edit::refuse : Edit::type, false};
}

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Shows the entry text on the screen from where it began. Each character's
// cell is remembered and moved with the window when the text scrolls it, so
// a text that starts on row 25 and runs on into the window is followed too.
class EntryEcho {
 public:
  explicit EntryEcho(Screen& screen) : screen_(screen), start_{screen.row(), screen.column()} {}

  void show(const std::string& before, const std::string& after, std::size_t pos) {
    std::size_t from = 0;
    while (from < before.size() && from < after.size() && before[from] == after[from]) ++from;
    const std::size_t length = std::max(before.size(), after.size());
    for (std::size_t i = from; i < length; ++i) {
      const auto ch = i < after.size() ? static_cast<std::uint8_t>(after[i]) : std::uint8_t{' '};
      // A cell already shown is written in place: running on from row 25
      // again would scroll the window a second time.
      if (i < places_.size()) {
        if (!visible(places_[i])) continue;
        screen_.locate(places_[i].row, places_[i].col);
        screen_.putChar(ch);
        continue;
      }
      if (i == from) moveTo(after, i, false);
      put(ch);
      places_.push_back(Place{screen_.row(), screen_.column() - 1});
    }
    moveTo(after, pos, false);
  }

  // Where the cursor stays once the entry is over: at the index's cell, and
  // behind a text that ends in column 80 the pending wrap that writing the
  // text would leave, wherever its row, so a line end after it advances one
  // row only.
  void settle(const std::string& text, std::size_t index) { moveTo(text, index, true); }

  // Puts a character at the cursor by the writing rules, as *Break* is put.
  void put(std::uint8_t ch) {
    const bool scrolls = screen_.column() > kScreenColumns &&
                         (screen_.row() == screen_.windowBottom() || screen_.row() == kScreenRows);
    if (scrolls) {
      for (Place& place : places_) scroll(place);
      scroll(start_);
    }
    screen_.putChar(ch);
  }

 private:
  struct Place {
    int row;
    int col;
  };

  void scroll(Place& place) const {
    if (place.row >= screen_.windowTop() && place.row <= screen_.windowBottom()) --place.row;
  }

  bool visible(Place place) const {
    return (place.row >= screen_.windowTop() && place.row <= screen_.windowBottom()) ||
           place.row == kScreenRows;
  }

  // The cursor to the cell of the index. Behind a text that ends in column 80
  // the cursor waits for keys at column 1 of the next row, unless going there
  // would scroll; then, and once settled, it is the pending wrap.
  void moveTo(const std::string& text, std::size_t index, bool settled) {
    Place place = start_;
    if (index < places_.size()) {
      place = places_[index];
    } else if (index > 0) {
      const Place last = places_[index - 1];
      place = Place{last.row, last.col + 1};
      if (last.col == kScreenColumns) {
        const bool lastRowOfText = last.row == screen_.windowBottom() || last.row == kScreenRows;
        place = Place{last.row + 1, 1};
        if ((settled || lastRowOfText) && visible(last)) {
          screen_.locate(last.row, last.col);
          screen_.putChar(static_cast<std::uint8_t>(text[index - 1]));
          return;
        }
      }
    }
    if (visible(place)) screen_.locate(place.row, place.col);
  }

  Screen& screen_;
  Place start_;                // where the first character stands
  std::vector<Place> places_;  // the cell of every character shown so far
};

}  // namespace

bool editorActsOn(Key key) {
  const Edit edit = bindingFor(key).edit;
  return edit != Edit::type && edit != Edit::ignore && edit != Edit::refuse;
}

std::string editLine(Console& console, std::string_view prompt,
                     const std::function<bool(const std::string&)>& accepted) {
  Screen& screen = console.screen();
  for (const char c : prompt) screen.putChar(static_cast<std::uint8_t>(c));
  if (screen.column() > kScreenColumns) screen.lineEnd();

  EntryEcho echo(screen);
  std::string text;
  std::size_t pos = 0;
  bool insert = false;
  auto type = [&](char c) {
    if ((insert || pos == text.size()) && text.size() >= kEntryLimit) {
      console.beep();
      return false;
    }
    if (insert || pos == text.size()) text.insert(pos, 1, c);
    else text[pos] = c;
    ++pos;
    return true;
  };

  while (true) {
    console.cursor_ = insert ? CursorShape::halfBlock : CursorShape::underline;
    const Key key = console.takeEntryKey();
    const Binding binding = bindingFor(key);
    if (binding.endsInsert) insert = false;
    const std::string before = text;
    switch (binding.edit) {
      case Edit::type: type(static_cast<char>(key.ch)); break;
      case Edit::left: pos -= pos > 0 ? 1 : 0; break;
      case Edit::right:
        if (pos == text.size()) type(' ');
        else ++pos;
        break;
      case Edit::home: pos = 0; break;
      case Edit::end: pos = text.size(); break;
      case Edit::wordLeft:
        while (pos > 0 && !isWordChar(text[pos - 1])) --pos;
        while (pos > 0 && isWordChar(text[pos - 1])) --pos;
        break;
      case Edit::wordRight:
        while (pos < text.size() && isWordChar(text[pos])) ++pos;
        while (pos < text.size() && !isWordChar(text[pos])) ++pos;
        break;
      case Edit::backspace:
        if (pos > 0) text.erase(--pos, 1);
        else if (!text.empty()) text.erase(0, 1);
        break;
      case Edit::del:
        if (pos < text.size()) text.erase(pos, 1);
        break;
      case Edit::cutToEnd: text.erase(pos); break;
      case Edit::clear:
        text.clear();
        pos = 0;
        break;
      case Edit::toggleInsert: insert = !insert; break;
      case Edit::tab:
        // The blanks that fit under the limit are typed; one beep for the rest.
        for (std::size_t blanks = 8 - pos % 8; blanks > 0 && type(' '); --blanks) {
        }
        break;
      case Edit::enter:
        console.cursor_ = CursorShape::hidden;
        // A refused entry has its message written below the whole text.
        echo.settle(text, accepted(text) ? pos : text.size());
        return text;
      case Edit::stop:
        echo.show(before, text, text.size());
        for (const char c : std::string_view("*Break*")) echo.put(static_cast<std::uint8_t>(c));
        console.cursor_ = CursorShape::hidden;
        console.closeChannels();
        console.refresh();
        throw ProgramExit{0};
      case Edit::ignore: break;
      case Edit::refuse: console.beep(); break;
    }
    echo.show(before, text, pos);
  }
}

}  // namespace zanto
