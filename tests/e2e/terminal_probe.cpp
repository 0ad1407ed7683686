// Draws glyphs and colours through the real terminal backend and shows every
// decoded key, for the tmux tests. Keys: q quits, x fails with an Illegal
// function call, X shows one and gives 255, a aborts, e calls exit(3),
// o overflows the stack, i cycles the cursor shape, t waits 1.5 s for a key,
// b is busy for 0.3 s without reading (keys typed meanwhile pile up).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "console/screen.h"
#include "terminal/terminal.h"

namespace {

using zanto::CursorShape;

// Read at every level, so the compiler can neither see the recursion end nor
// turn it into a loop: each call keeps a frame alive until the stack runs out.
volatile bool gKeepRecursing = true;

[[gnu::noinline]] int overflowStack(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (!gKeepRecursing) return 0;
  return overflowStack(depth + 1) + frame[0];
}

void drawFrame(zanto::Screen& screen) {
  screen.setColor(15, 0);
  screen.clearScreen();
  screen.writeText(
      "\xc9\xcd\xcd\xcd\xcb\xcd\xcd\xcd\xbb \xda\xc4\xc4\xbf \xfe \xaf \xf8 \xf1 Terminal probe "
      "ready");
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
    screen.locate(7, 1);
    screen.writeText("pid=" + std::to_string(::getpid()));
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
        case 'X':
          screen.writeLine("");
          screen.writeText("Illegal function call in the screen's text");
          terminal.present(screen, cursor);
          return 255;
        case 't': {
          const auto start = terminal.now();
          const bool keyCame = terminal.readKey(std::chrono::milliseconds(1500)).has_value();
          const auto waited =
              std::chrono::duration_cast<std::chrono::milliseconds>(terminal.now() - start);
          std::snprintf(line, sizeof line, "Wait ended: %s after %d ms   ",
                        keyCame ? "key" : "time-out", static_cast<int>(waited.count()));
          screen.locate(14, 1);
          screen.writeText(line);
          break;
        }
        case 'b': ::usleep(300'000); break;
        case 'a': std::abort();
        case 'e': std::exit(3);
        case 'o': return overflowStack(0);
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
