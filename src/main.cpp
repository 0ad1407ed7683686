// A console demonstration until the calculator's entry point takes its place:
// box glyphs and the colours, the code of every key, the line editor.
#include <cstdio>
#include <string>

#include "console.h"
#include "terminal.h"

namespace {

// Draws a title box and the sixteen colours, then polls for keys, shows the codes of each and
// opens the line editor on e. The loop has no exit of its own; q calls endProgram. main builds the
// console on the terminal session and runs the loop inside runGuarded.
void drawDemo(zanto::Console& console) {
  console.setColor(15, 0);
  console.clearScreen();
  console.writeLine("\xc9" + zanto::repeatChar(78, "\xcd") + "\xbb");
  std::string title = "\xba  ZANTO Lite console demonstration  \xfe  \xaf keys  \xf8 colours  \xf1 editing";
  // Each glyph is one byte, so the size counts columns: 79 and the closing border make 80.
  title.resize(79, ' ');
  console.writeLine(title + "\xba");
  console.writeLine("\xc8" + zanto::repeatChar(78, "\xcd") + "\xbc");
  for (int colour = 0; colour < 16; ++colour) {
    // Colour 0 would not show on background 0.
    console.setColor(colour, colour == 0 ? 7 : 0);
    console.writeText(" " + std::to_string(colour) + " ");
  }
  console.setColor(0, 7);
  console.writeLine(" 0 on 7 ");
  console.setColor(7, 0);
  console.writeLine("");
  console.writeLine("Press keys to see their codes; e edits a line, q quits.");
}

void showKey(zanto::Console& console, const std::string& key) {
  char line[48];
  const auto ch = static_cast<unsigned char>(key[0]);
  const int scan = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0;
  // Fixed-width fields give every line the same length, so each covers the last.
  std::snprintf(line, sizeof line, "Last key: ch=%3d scan=%3d", ch, scan);
  console.locate(10, 1);
  console.writeText(line);
}

void runDemo(zanto::Console& console) {
  drawDemo(console);
  while (true) {
    const std::string key = console.pollKey();
    // An empty key would otherwise replace the codes on view with zeros.
    if (key.empty()) continue;
    showKey(console, key);
    if (key == "q") console.endProgram();
    if (key == "e") {
      console.locate(12, 1);
      const std::string text = console.lineInput("Type a line (Ins switches insert mode): ");
      console.writeLine("");
      console.writeLine("You typed: [" + text + "]");
    }
  }
}

}  // namespace

int main() {
  return zanto::runOnTerminal([](zanto::TerminalSession& terminal) {
    zanto::Console console(terminal, terminal);
    return console.runGuarded([&console] { runDemo(console); });
  });
}
