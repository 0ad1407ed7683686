// The floor for the start-time benchmark: the least a curses program does to
// show one 80 x 25 screen of text and wait for a key.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  for (int row = 0; row < 24; ++row)
    mvprintw(row, 0, "%02d The quick brown fox jumps over the lazy dog, then over the lazy cat.",
             row);
  mvaddstr(24, 11, "Contact author if ZANTLITE.DOC or README.DOC is missing.");
  refresh();
  getch();
  endwin();
  return 0;
}
