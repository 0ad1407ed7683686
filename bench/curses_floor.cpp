// The floor for the start-time benchmark: the least a curses program does to
// show one 80 x 25 screen of text and wait for a key.
#include <curses.h>

#include <clocale>

#include "app/screen_texts.h"

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  for (int row = 0; row < 24; ++row)
    mvprintw(row, 0, "%02d The quick brown fox jumps over the lazy dog, then over the lazy cat.",
             row);
  // The program's own footer, where it draws it: start_probe waits for it.
  const auto footer = zanto::kTitleFooter;
  mvaddnstr(24, 39 - static_cast<int>(footer.size()) / 2, footer.data(),
            static_cast<int>(footer.size()));
  refresh();
  getch();
  endwin();
  return 0;
}
