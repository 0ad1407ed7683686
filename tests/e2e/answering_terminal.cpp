// The calculator on a pseudo-terminal that answers the cursor position report
// as a terminal drawing ambiguous-width glyphs in two cells, as one drawing
// them in one, and as one that never answers. Where they take two cells, none
// of them may be sent as UTF-8 nor from the line-drawing set; elsewhere they
// are sent as UTF-8. A key typed before the answer must not be lost. The
// cursor shape the terminal tells is the one put back at the end; without an
// answer, the entry's Se (a steady block).
// Usage: answering_terminal PROGRAM; exits 1 on a failure.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "app/screen_texts.h"
#include "testing/pty_child.h"

namespace {

void send(int fd, const std::string& bytes) {
  [[maybe_unused]] const ssize_t n = ::write(fd, bytes.data(), bytes.size());
}

// What the program wrote after the answer, until it ended; cells 0: no
// answer, shape 0: none to the shape question. A wait that runs out sets
// error to what was waited for.
std::string run(const char* program, int cells, int shape, std::string& error) {
  const zanto::PtyChild child =
      zanto::startOnPty(program, {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "TMUX"});
  std::string seen;
  auto give_up = [&](const char* what) {
    error = what;
    zanto::awaitPtyExit(child, 0);
    ::close(child.fd);
    return std::string();
  };
  if (!zanto::readPtyUntil(child.fd, seen, "\033[6n", 5000))
    return give_up("the cursor position question within 5 s of the start");
  std::size_t asked = seen.find("\033[6n");
  // The answer comes once the first screen is drawn (the program draws it
  // without waiting), after a key typed meanwhile: "Q" ends the first entry's text.
  if (!zanto::readPtyUntil(child.fd, seen, zanto::kTitleFooter, 5000, asked))
    return give_up("the title's footer within 5 s of the question");
  send(child.fd, "Q");
  if (cells > 0 && shape > 0) send(child.fd, "\033P1$r" + std::to_string(shape) + " q\033\\");
  if (cells > 0) send(child.fd, "\033[1;" + std::to_string(1 + cells) + "R");
  asked = seen.size();
  // Until the program has drawn what the key and the answers made of the screen.
  if (!zanto::readPtyUntilQuiet(child.fd, &seen, 300, 5000))
    return give_up("the screen to stand still within 5 s of the answers");
  send(child.fd, "\003");
  if (!zanto::awaitPtyExit(child, 5000, nullptr, &seen))
    return give_up("the program to end within 5 s of Ctrl-C");
  ::close(child.fd);
  return seen.substr(asked);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: answering_terminal PROGRAM\n");
    return 2;
  }
  int failures = 0;
  struct Case {
    const char* terminal;
    int cells;
    int shape;
    bool wide;
  };
  for (const Case c :
       {Case{"wide", 2, 4, true}, Case{"narrow", 1, 0, false}, Case{"silent", 0, 0, false}}) {
    std::string waitedFor;
    const std::string out = run(argv[1], c.cells, c.shape, waitedFor);
    auto fail = [&](const char* what) {
      std::printf("FAIL: %s terminal: %s\n", c.terminal, what);
      ++failures;
    };
    if (!waitedFor.empty()) {
      std::printf("FAIL: %s terminal: never saw %s\n", c.terminal, waitedFor.c_str());
      ++failures;
      continue;
    }
    if (out.find("]  Q") == std::string::npos) fail("the key typed during the question was lost");
    for (const char* glyph : {"\u2550", "\u2554", "\u00bb", "\u00b0"}) {
      const bool sent = out.find(glyph) != std::string::npos;
      if (c.wide && sent) fail("an ambiguous-width glyph was sent as UTF-8");
      if (!c.wide && !sent && glyph == std::string("\u2550"))
        fail("the double box line was not sent");
    }
    // The entry's underline, then the shape given back last.
    std::string shapeBack;
    for (std::size_t at = out.find("\033["); at != std::string::npos;
         at = out.find("\033[", at + 1)) {
      if (at + 5 <= out.size() && out[at + 2] >= '0' && out[at + 2] <= '9' &&
          out.compare(at + 3, 2, " q") == 0)
        shapeBack = out.substr(at, 5);
    }
    const std::string wanted = "\033[" + std::to_string(c.shape > 0 ? c.shape : 2) + " q";
    if (out.find("\033[3 q") == std::string::npos) fail("the entry's underline was not set");
    if (shapeBack != wanted) fail("the cursor shape given back is not the terminal's");
    // Which such a terminal draws two cells wide too.
    if (c.wide && out.find("\033(0") != std::string::npos) fail("the line-drawing set was used");
  }
  return failures > 0 ? 1 : 0;
}
