// Draws glyphs and colours through the real terminal backend and shows every
// decoded key, for the tmux tests. Keys: q quits, x fails with an Illegal
// function call, a aborts, e calls exit(3), i cycles the cursor shape.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen.h"
#include "terminal.h"

namespace {

using zanto::CursorShape;

void drawFrame(zanto::Screen& screen) {
  screen.setColor(15, 0);
  screen.clearScreen();
  screen.writeText("\xc9\xcd\xcd\xcd\xcb\xcd\xcd\xcd\xbb \xda\xc4\xc4\xbf \xfe \xaf \xf8 \xf1 Terminal probe ready");
  screen.locate(2, 1);
  screen.writeText("\xc8\xcd\xcd\xcd\xca\xcd\xcd\xcd\xbc \xc0\xc4\xc4\xd9 \xcc\xb9\xce\xba\xb3");
  for (int colour = 0; colour < 16; ++colour) {
    screen.locate(4, 1 + 5 * colour);
    screen.setColor(colour, colour == 0 ? 7 : 0);
    screen.writeText("#" + std::to_string(colour));
  }
  screen.setColor(0, 7);
  screen.locate(5, 1);
  screen.writeText(" black on light grey ");
  screen.setColor(7 + 16, 0);
  screen.writeText(" blinking ");
  screen.setColor(7, 0);
  screen.locate(zanto::kScreenRows, 1);
  screen.writeText("Bottom row");
  screen.locate(zanto::kScreenRows, 71);
  screen.writeText("right end.");
}

}  // namespace

int main() {
  return zanto::runOnTerminal([](zanto::TerminalSession& terminal) {
    zanto::Screen screen;
    drawFrame(screen);
    CursorShape cursor = CursorShape::hidden;
    for (int count = 1;; ++count) {
      screen.locate(10, 1);
      terminal.present(screen, cursor);
      const auto key = terminal.readKey(std::nullopt);
      if (!key) continue;
      char line[64];
      std::snprintf(line, sizeof line, "Key %d: ch=%d scan=%d   ", count, key->ch, key->scan);
      screen.locate(12, 1);
      screen.writeText(line);
      switch (key->ch) {
        case 'q': return 0;
        case 'x': throw zanto::IllegalFunctionCall("probe");
        case 'a': std::abort();
        case 'e': std::exit(3);
        case 'i':
          cursor = cursor == CursorShape::hidden      ? CursorShape::underline
                   : cursor == CursorShape::underline ? CursorShape::halfBlock
                                                      : CursorShape::hidden;
          break;
        default: break;
      }
    }
  });
}
