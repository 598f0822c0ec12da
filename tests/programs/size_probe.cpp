// A small full-screen curses program for the end-to-end tests: it shows
// its window's size at the top-left and a marker in the bottom-right
// corner, draws both again when the window is resized, and ends on "q".
#include <curses.h>

#include <cstdio>

namespace {

void draw() {
  erase();
  char text[64];
  std::snprintf(text, sizeof text, "PROBE %dx%d", COLS, LINES);
  mvaddstr(0, 0, text);
  mvaddch(LINES - 1, COLS - 1, '#');
  refresh();
}

}  // namespace

int main() {
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  draw();
  for (;;) {
    int ch = getch();
    if (ch == 'q' || ch == ERR) break;
    if (ch == KEY_RESIZE) draw();
  }
  endwin();
  return 0;
}
