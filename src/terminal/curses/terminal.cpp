// Output through curses (it sends only the cells that changed); input read
// raw from standard input into the pure KeyDecoder.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "terminal/curses/terminal_answers.h"
#include "terminal/curses/terminal_restore.h"
#include "terminal/key_decoder.h"
#include "terminal/last_screen.h"
#include "terminal/screen_view.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_run.h"
#include "terminal/terminal_traits.h"

namespace zanto {
namespace {

// PC colour n is curses colour kPcToCurses[n & 7], bright when n >= 8.
constexpr std::array<short, 8> kPcToCurses = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                              COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                              COLOR_YELLOW, COLOR_WHITE};

enum class ColourMode { none, eight, sixteen };

// DECSCUSR shapes: blinking underline and blinking block, like the PC cursor.
constexpr int kUnderlineShape = 3, kBlockShape = 1;

std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Padding ($<5>) only matters to slow hardware terminals; it is dropped.
std::string withoutPadding(std::string text) {
  for (std::size_t at = text.find("$<"); at != std::string::npos; at = text.find("$<", at)) {
    const std::size_t close = text.find('>', at);
    if (close == std::string::npos) break;
    text.erase(at, close - at + 1);
  }
  return text;
}

// The ways a terminal can change the cursor's shape, best first.
struct CursorShapes {
  std::string underline, block, reset;  // all empty: curses' normal and very visible cursor
  bool byDecscusr = false;              // reset is left to what the terminal answers

  static CursorShapes find() {
    const std::string set = capability("Ss");
    const char* term = std::getenv("TERM");
    if (!set.empty() || understandsDecscusr(term ? term : "", std::getenv("TMUX") != nullptr)) {
      // tiparm answers in one static buffer: each result is copied before the next call.
      std::string underline = set.empty() ? "\033[3 q" : tiparm(set.c_str(), kUnderlineShape);
      std::string block = set.empty() ? "\033[1 q" : tiparm(set.c_str(), kBlockShape);
      return {underline, block, {}, true};
    }
    if (term != nullptr && std::strncmp(term, "linux", 5) == 0) {
      return {"\033[?2c", "\033[?4c", "\033[?0c", false};  // the console's underline and lower half
    }
    return {};
  }

  // The shape the user had goes back: the one the terminal told, else the
  // entry's Se. Shape 0 would be the terminal's own default, which is not
  // always the user's (rxvt takes it as a blinking block): with neither, the
  // shape is never changed.
  void settle(std::optional<int> answered) {
    if (!byDecscusr) return;
    reset =
        answered ? "\033[" + std::to_string(*answered) + " q" : withoutPadding(capability("Se"));
    if (reset.empty()) *this = {};
  }
};

// Started in the background (`&`), the program waits stopped for the terminal
// as a job does, before its own handlers are in: there the first change of
// the modes would stop it, and a continue without fg would make it try again
// and stop again, so that the shell's kill could not end it. Where SIGTTOU
// is ignored or blocked the terminal lets the program on anyway; in an
// orphaned group the stop never comes, and the tries are few.
void waitForForeground() {
  struct sigaction current {};
  sigset_t blocked;
  if (::sigaction(SIGTTOU, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  if (::pthread_sigmask(SIG_SETMASK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGTTOU))
    return;
  for (int tries = 0; tries < 100; ++tries) {
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground <= 0 || foreground == ::getpgrp()) return;
    ::raise(SIGTTOU);
  }
}

TerminalSession::State* gActive = nullptr;

void restoreAtExit();

}  // namespace

struct TerminalSession::State : TerminalKeys::Input, PresentedScreen {
  UndoSteps undo;
  termios original{};
  bool utf8 = false;
  bool wide = false;  // the terminal draws East Asian ambiguous-width glyphs in two cells
  // Until when the terminal may answer the questions of the start, while they are open.
  std::optional<std::chrono::steady_clock::time_point> answersDue;
  ColourMode colours = ColourMode::none;
  CursorShapes shapes;
  bool shapeChanged = false;
  CursorShape shownShape = CursorShape::hidden;
  // The screen's rows above the terminal's first row: 0, or 1 with 24 rows.
  int topRow = 0;
  KeyDecoder decoder{true};
  std::deque<Key> ahead;  // taken from the decoder to see whether keys are waiting
  // A screen presented but not drawn yet: keys were waiting, and they are
  // acted on first, so that a paste costs one draw, not one a key.
  bool drawPending = false;
  bool beepPending = false;
  TerminalKeys keys;
  // Without UTF-8: the VT100 line-drawing key of each byte the terminal's
  // line-drawing set draws.
  std::array<std::optional<char>, 256> lineDrawing{};
  bool insideTmux = false;
  std::string lastScreen;
  // Bytes typed while the terminal was not the program's (before the start,
  // while stopped) and not read yet: a cooked terminal turned each Enter among
  // them into a line feed.
  std::size_t typedWhileCooked = 0;
  bool enterWasLineFeed = false;
  // Ended while stopped and continued in the background (a shell's kill of a
  // stopped job): the terminal is the shell's by then.
  bool endedAway = false;
  std::string givingBack;  // sgr0, cnorm, rmkx, rmcup

  std::string composeLastScreen() const;
  // Whether the byte's Unicode glyph takes the one cell it must.
  bool narrowUnicode(std::uint8_t byte) const { return utf8 && !(wide && ambiguousWidth(byte)); }

  // The undo steps use the members below undo, which would be gone before
  // undo's own destructor ran.
  ~State() override { undo.runAll(); }

  void takeOver();
  void setRawInput();
  void countTypedAhead(const termios& mode);
  void setUpColours();
  void prepareCrashRestore();
  void handleEvents() override;
  void takeTerminalAnswers();
  void handleSignals();
  std::optional<Key> take(TerminalKeys::Duration now) override;
  std::optional<TerminalKeys::Duration> decideAt() const override { return decoder.decideAt(); }
  void waitForInput(std::optional<std::chrono::milliseconds> wait) override;
  void readAvailable() override;
  void beep() override { ::beep(); }
  TerminalKeys::Duration now() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void takeEvents();
  bool endingWhileWaiting();
  void suspend();
  void resume();
  void resize();
  void draw();
  void drawTooSmall();
  void showCursor();
  void setShape(CursorShape shape);
  short pairOf(const Attribute& attr) const;
  attr_t attributesOf(const Attribute& attr) const;
  void readInput();
  bool keysWaiting();
  void drawIfPending();
  void feedDecoder(char* bytes, std::size_t count, std::chrono::steady_clock::duration time);
  [[noreturn]] void terminalGone();
};

void TerminalSession::State::takeOver() {
  if (::isatty(STDIN_FILENO) == 0) throw TerminalUnavailable("standard input is not a terminal");
  if (::isatty(STDOUT_FILENO) == 0) throw TerminalUnavailable("standard output is not a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') throw TerminalUnavailable("TERM is not set");
  waitForForeground();
  if (::tcgetattr(STDIN_FILENO, &original) != 0)
    throw TerminalUnavailable("cannot read the terminal settings");
  undo.add([this] {
    if (!endedAway) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &original);
  });

  // Our handlers go in first, so curses leaves these signals alone.
  terminal_signals::install(undo);

  // Only the character set follows the environment; numbers keep the C locale.
  const std::string previousLocale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  undo.add([previousLocale] { std::setlocale(LC_CTYPE, previousLocale.c_str()); });
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  const std::string unusable = std::string("cannot use the terminal type '") + term + "'";
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) throw TerminalUnavailable(unusable);
  // Left for last: once curses has given the terminal back, what the program
  // showed is written on the user's own screen.
  undo.add([this] { terminal_signals::writeOut(lastScreen); });
  undo.add([this, screen] {
    // Away, curses would set the shell's modes; what a stop left of ours on
    // the screen is still given back.
    if (!endedAway) endwin();
    else if (isendwin() == FALSE) terminal_signals::writeOut(givingBack);
    delscreen(screen);
  });
  // Without a way to put the cursor anywhere (dumb, hard-copy) curses draws
  // the screen as one garbled stream.
  if (capability("cup").empty() && (capability("hpa").empty() || capability("vpa").empty()))
    throw TerminalUnavailable(unusable);
  undo.add([this] {
    if (endedAway) return;
    takeTerminalAnswers();  // the kept screen's glyphs, the shape to put back
    lastScreen = composeLastScreen();
  });
  // Key strings: the terminal's own, once curses has loaded its entry.
  decoder =
      KeyDecoder(utf8, terminalKeyStrings(term, [](const char* name) { return capability(name); }));
  shapes = CursorShapes::find();
  setRawInput();
  // Asked now, taken after the first draw: the start does not wait for the
  // terminal, and a wide one has its screen drawn again at once. Not from the
  // background, where the answers would go to the foreground's input.
  if ((utf8 || shapes.byDecscusr) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) {
    askTerminal(STDOUT_FILENO, utf8, shapes.byDecscusr);
    answersDue = std::chrono::steady_clock::now() + kAnswerTimeout;
  } else {
    shapes.settle(std::nullopt);
  }
  // Without UTF-8, °, ± and the box pieces come from the line-drawing set.
  // Where they take two cells, so do that set's (xterm draws it as Unicode):
  // there they are plain stand-ins.
  if (!utf8) {
    const std::string acsc = capability("acsc");
    for (std::size_t byte = 0; byte < lineDrawing.size(); ++byte) {
      const auto key = lineDrawingKey(static_cast<std::uint8_t>(byte));
      if (key && lineDrawingCharacter(acsc, *key)) lineDrawing[byte] = key;
    }
  }
  insideTmux = std::getenv("TMUX") != nullptr;
  gActive = this;
  undo.add([] { gActive = nullptr; });
  static const bool atExitRegistered = std::atexit(restoreAtExit) == 0;
  (void)atExitRegistered;

  setUpColours();
  undo.add([this] {
    if (shapeChanged) terminal_signals::writeOut(shapes.reset);
    curs_set(1);
  });
  curs_set(0);
  prepareCrashRestore();
  undo.add([] { terminal_signals::clearCrashRestore(); });
  resize();
}

void TerminalSession::State::setRawInput() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Keypad transmit: some terminals send their terminfo key strings only then (st).
  keypad(stdscr, TRUE);
  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-Z are keys; Enter stays CR.
  termios mode{};
  if (::tcgetattr(STDIN_FILENO, &mode) == 0) {
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT |
                                           PARMRK | INPCK);
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &mode);
  }
  def_prog_mode();  // curses returns to this mode after a suspend
  countTypedAhead(original);
}

// The bytes waiting now arrived under the terminal's earlier mode.
void TerminalSession::State::countTypedAhead(const termios& mode) {
  int pending = 0;
  if (::ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending > 0) {
    typedWhileCooked = static_cast<std::size_t>(pending);
    enterWasLineFeed = (mode.c_iflag & ICRNL) != 0 && (mode.c_iflag & IGNCR) == 0;
  }
}

void TerminalSession::State::setUpColours() {
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    colours = ColourMode::sixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colours = ColourMode::eight;
    // 64 pairs leave no room beside pair 0, so pair 0 becomes black on black.
    if (COLOR_PAIRS < 65) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  } else {
    return;
  }
  const int foregrounds = colours == ColourMode::sixteen ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < foregrounds; ++fg) {
      const Attribute attr{static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg), false};
      const short pair = pairOf(attr);
      if (pair == 0) continue;
      const auto fgColour =
          static_cast<short>(kPcToCurses[static_cast<std::size_t>(fg & 7)] + (fg & 8));
      init_pair(pair, fgColour, kPcToCurses[static_cast<std::size_t>(bg)]);
    }
  }
}

void TerminalSession::State::prepareCrashRestore() {
  givingBack = withoutPadding(capability("sgr0") + capability("cnorm") + capability("rmkx") +
                              capability("rmcup"));
  terminal_signals::setCrashRestore(original, givingBack);
  terminal_signals::prepareShapeReset(shapes.reset);
}

short TerminalSession::State::pairOf(const Attribute& attr) const {
  switch (colours) {
    case ColourMode::sixteen: return static_cast<short>(1 + (attr.fg & 15) + 16 * (attr.bg & 7));
    case ColourMode::eight:
      return static_cast<short>((COLOR_PAIRS < 65 ? 0 : 1) + (attr.fg & 7) + 8 * (attr.bg & 7));
    case ColourMode::none: break;
  }
  return 0;
}

attr_t TerminalSession::State::attributesOf(const Attribute& attr) const {
  attr_t result = attr.blink ? A_BLINK : A_NORMAL;
  // Bold too where the bright colour is its own: many terminals draw bright
  // white so close to light grey that emphasis would not show.
  if (attr.fg >= 8) result |= A_BOLD;
  if (colours == ColourMode::none && attr.bg != 0) result |= A_REVERSE;
  return result;
}

void TerminalSession::State::takeTerminalAnswers() {
  if (!answersDue) return;
  TerminalAnswers answers = takeAnswers(STDIN_FILENO, utf8, *answersDue);
  answersDue.reset();
  shapes.settle(answers.shape);
  terminal_signals::prepareShapeReset(shapes.reset);
  feedDecoder(answers.typed.data(), answers.typed.size(),
              std::chrono::steady_clock::now().time_since_epoch());
  if (answers.wide) {
    wide = true;
    clearok(curscr, TRUE);
  }
  // The cursor's shape waited for the answers; a wide terminal's glyphs too.
  if (presented && !drawPending) draw();
}

void TerminalSession::State::handleEvents() {
  takeTerminalAnswers();
  handleSignals();
}

void TerminalSession::State::handleSignals() {
  takeEvents();
  if (const int sig = terminal_signals::terminatingSignal(); sig != 0) {
    throw ProgramExit{sig == SIGHUP ? kHangupStatus : 128 + sig};
  }
}

void TerminalSession::State::takeEvents() {
  terminal_signals::drainWake();
  // A stop that comes with a signal that ends the program is not obeyed.
  if (terminal_signals::takeStop() && terminal_signals::terminatingSignal() == 0) suspend();
  if (terminal_signals::takeContinue()) resume();
  if (terminal_signals::takeResize()) resize();
}

// For a wait outside the session: stops, continues and resizes are dealt with
// meanwhile; a signal that ends the session or a terminal gone ends the wait.
bool TerminalSession::State::endingWhileWaiting() {
  takeEvents();
  if (terminal_signals::terminatingSignal() != 0) return true;
  pollfd in{STDIN_FILENO, 0, 0};
  return ::poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Asked to stop: the terminal is given back as at the end (the user's own
// cursor shape too) while the process is stopped.
void TerminalSession::State::suspend() {
  if (shapeChanged) terminal_signals::writeOut(shapes.reset);
  if (isendwin() == FALSE) endwin();
  terminal_signals::stopNow();
  resume();
}

// After any stop, also one the program could not see coming (SIGSTOP), the
// shell or another program may have changed the modes, left the second
// screen or shown the cursor: curses leaves and takes the terminal over again,
// and the whole screen is drawn anew. Keys typed meanwhile are kept, with
// their Enters.
void TerminalSession::State::resume() {
  // Continued in the background, the program waits stopped for the terminal,
  // as any job that wants it does, instead of writing over the shell's screen.
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  const bool away = foreground > 0 && foreground != ::getpgrp();
  // Sent a signal that ends it while stopped, it ends without drawing first,
  // also in the background, where it leaves the terminal to whoever has it
  // and writes nothing that could stop it again.
  if (terminal_signals::terminatingSignal() != 0) {
    if (away) {
      endedAway = true;
      std::signal(SIGTTOU, SIG_IGN);
    }
    terminal_signals::takeContinue();
    return;
  }
  if (away) ::raise(SIGTTOU);
  // Keys typed while stopped came in under the mode found now: cooked after
  // SIGTSTP or an stty from outside. (A cooked terminal counts whole lines
  // only, which holds every line feed.)
  if (termios found{}; ::tcgetattr(STDIN_FILENO, &found) == 0) countTypedAhead(found);
  if (isendwin() == FALSE) endwin();
  shownShape = CursorShape::hidden;  // the terminal's shape is not known any more
  resize();
  doupdate();
  terminal_signals::takeContinue();  // the continue that ended the stop above
}

void TerminalSession::State::resize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  const bool tooSmall = !screenFits(LINES, COLS);
  // Keys typed while the screen could be seen are kept for when it can again,
  // also those the terminal has sent and the program has not read yet.
  const auto time = std::chrono::steady_clock::now().time_since_epoch();
  if (tooSmall && !keys.tooSmall()) {
    takeTerminalAnswers();  // they are no keys to keep
    pollfd in{STDIN_FILENO, POLLIN, 0};
    for (int reads = 0; reads < 16 && ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
         ++reads) {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      // A failed read is found again by the next one, where it ends the session.
      if (n <= 0) break;
      feedDecoder(buffer, static_cast<std::size_t>(n), time);
    }
  }
  keys.setTooSmall(tooSmall, tooSmall ? time : now(), *this);
  clearok(curscr, TRUE);
  erase();
  // Before the program's first screen there is nothing to draw but the
  // notice of a screen too small; that first screen clears the terminal in
  // the same update, rather than after a blank one of its own.
  if (presented || tooSmall) draw();
}

void TerminalSession::State::draw() {
  drawPending = false;
  if (keys.tooSmall()) {
    drawTooSmall();
    return;
  }
  const ShownRows rows = shownRows(cells, cursorRow, LINES);
  topRow = rows.first - 1;
  for (int row = topRow; row < rows.last; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const Cell& cell = cells[static_cast<std::size_t>(row * kScreenColumns + col)];
      if (const auto key = lineDrawing[cell.ch]) {
        const auto look = static_cast<chtype>(attributesOf(cell.attr)) |
                          static_cast<chtype>(COLOR_PAIR(pairOf(cell.attr)));
        mvwaddch(stdscr, row - topRow, col, NCURSES_ACS(*key) | look);
        continue;
      }
      const wchar_t glyph[2] = {narrowUnicode(cell.ch)
                                    ? static_cast<wchar_t>(cp437ToUnicode(cell.ch))
                                    : static_cast<wchar_t>(cp437ToAscii(cell.ch)),
                                0};
      cchar_t shown{};
      setcchar(&shown, glyph, attributesOf(cell.attr), pairOf(cell.attr), nullptr);
      // The bottom right cell reports ERR, but is drawn.
      mvwadd_wch(stdscr, row - topRow, col, &shown);
    }
  }
  showCursor();
}

void TerminalSession::State::drawTooSmall() {
  erase();
  // Ordinary text colours: pair 0 may be black on black.
  const Attribute ordinary{};
  wattr_set(stdscr, attributesOf(ordinary), pairOf(ordinary), nullptr);
  int row = 0;
  for (const std::string& line : tooSmallLines(LINES, COLS, insideTmux)) {
    if (row >= LINES) break;
    mvwaddnstr(stdscr, row++, 0, line.c_str(), COLS);
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalSession::State::showCursor() {
  if (cursor == CursorShape::hidden) {
    curs_set(0);
  } else {
    wmove(stdscr, cursorRow - 1 - topRow, std::min(cursorColumn, kScreenColumns) - 1);
    if (shapes.reset.empty()) curs_set(cursor == CursorShape::halfBlock ? 2 : 1);
    else curs_set(1);
  }
  wnoutrefresh(stdscr);
  doupdate();
  setShape(cursor);
}

void TerminalSession::State::setShape(CursorShape shape) {
  if (answersDue) return;  // the shape to go back to is not known yet
  if (shape == CursorShape::hidden || shape == shownShape || shapes.reset.empty()) return;
  shownShape = shape;
  shapeChanged = true;
  terminal_signals::setCrashShapeReset(true);
  terminal_signals::writeOut(shape == CursorShape::halfBlock ? shapes.block : shapes.underline);
}

std::string TerminalSession::State::composeLastScreen() const {
  // The user's screen is cleared in its own colours and the program's screen
  // written from its top row: the same on terminals with a second screen and
  // without (where curses blanked the bottom row on the way out), and after
  // Quit, whose screen is blank, the prompt comes at the top.
  const std::string plain = withoutPadding(capability("sgr0"));
  const std::string clear = withoutPadding(capability("clear"));
  std::string out = plain + (clear.empty() ? "\r\n" : clear);
  const KeptScreen kept = keptScreen(cells, cursorRow, keys.tooSmall(), LINES, COLS, insideTmux);
  if (kept.tooSmall) {
    for (const std::string& line : kept.tooSmallLines) out += line + "\r\n";
    return out;
  }
  const std::string bold = withoutPadding(capability("bold")), blink = capability("blink"),
                    reverse = capability("rev"), setaf = capability("setaf"),
                    setab = capability("setab"), acsc = capability("acsc");
  LastScreenStyle style;
  style.plain = plain;
  style.attributeOn = [&](const Attribute& attr) {
    std::string on;
    if (attr.fg >= 8) on += bold;
    if (attr.blink) on += blink;
    if (colours == ColourMode::none) {
      if (attr.bg != 0) on += reverse;
      return on;
    }
    const int bright = colours == ColourMode::sixteen ? (attr.fg & 8) : 0;
    if (!setaf.empty()) on += tiparm(setaf.c_str(), kPcToCurses[attr.fg & 7u] + bright);
    if (!setab.empty()) on += tiparm(setab.c_str(), kPcToCurses[attr.bg & 7u]);
    return on;
  };
  style.glyph = [&](std::uint8_t byte) {
    if (!narrowUnicode(byte)) return std::string(1, cp437ToAscii(byte));
    std::string glyph;
    appendUtf8(glyph, cp437ToUnicode(byte));
    return glyph;
  };
  style.lineDrawing = [&](std::uint8_t byte) -> std::optional<char> {
    const auto key = lineDrawing[byte];
    return key ? lineDrawingCharacter(acsc, *key) : std::nullopt;
  };
  style.lineDrawingOn = withoutPadding(capability("smacs"));
  style.lineDrawingOff = withoutPadding(capability("rmacs"));
  // Without xenl a terminal 80 wide has moved to the next row by itself.
  style.lineEndAfterFullRow =
      COLS != kScreenColumns || tigetflag("am") <= 0 || tigetflag("xenl") > 0;
  return out + renderLastScreen(cells, kept.rows.first, kept.rows.last, style);
}

void TerminalSession::State::feedDecoder(char* bytes, std::size_t count,
                                         std::chrono::steady_clock::duration time) {
  const std::size_t early = std::min(count, typedWhileCooked);
  typedWhileCooked -= early;
  if (enterWasLineFeed) std::replace(bytes, bytes + early, '\n', static_cast<char>(kEnter));
  decoder.feed(std::string_view(bytes, count), time);
}

void TerminalSession::State::readInput() {
  char buffer[4096];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    feedDecoder(buffer, static_cast<std::size_t>(n),
                std::chrono::steady_clock::now().time_since_epoch());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    terminalGone();
  }
}

std::optional<Key> TerminalSession::State::take(TerminalKeys::Duration now) {
  if (ahead.empty()) return decoder.take(now);
  const Key key = ahead.front();
  ahead.pop_front();
  return key;
}

void TerminalSession::State::readAvailable() {
  // What the terminal sent while its answers are due is most likely them,
  // which are no keys; a paste still coming is read on at the next look.
  if (answersDue) return;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  for (int reads = 0; reads < 16 && ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0; ++reads)
    readInput();
}

bool TerminalSession::State::keysWaiting() {
  if (!ahead.empty() || keys.keysTakenAhead()) return true;
  if (auto key = decoder.take(now())) {
    ahead.push_back(*key);
    return true;
  }
  // What the terminal sent while its answers are due is most likely them.
  if (answersDue) return false;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  return ::poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
}

void TerminalSession::State::drawIfPending() {
  if (drawPending) draw();
  if (beepPending) {
    beepPending = false;
    ::beep();
  }
}

void TerminalSession::State::waitForInput(std::optional<std::chrono::milliseconds> wait) {
  // Bytes already there are read before the screen is drawn.
  if (drawPending || beepPending) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0) {
      readInput();
      return;
    }
    drawIfPending();
  }
  const int waitMs = wait ? static_cast<int>(wait->count()) : -1;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::wakeFd(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, waitMs);
  if (ready < 0) {
    if (errno == EINTR) return;
    terminalGone();
  }
  if ((fds[0].revents & POLLIN) != 0) readInput();
  else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminalGone();
}

void TerminalSession::State::terminalGone() {
  throw ProgramExit{kHangupStatus};
}

namespace {
// std::exit from anywhere skips the session's destructor, but not this.
void restoreAtExit() {
  if (gActive != nullptr) gActive->undo.runAll();
}
}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open() {
  if (gActive != nullptr) throw TerminalUnavailable("the terminal is already in use");
  auto state = std::make_unique<State>();
  state->takeOver();
  return std::unique_ptr<TerminalSession>(new TerminalSession(std::move(state)));
}

TerminalSession::TerminalSession(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalSession::~TerminalSession() = default;

void TerminalSession::present(const Screen& screen, CursorShape cursor) {
  state_->handleSignals();
  state_->PresentedScreen::present(screen, cursor);
  state_->drawPending = true;
  if (!state_->keysWaiting()) state_->draw();
  state_->takeTerminalAnswers();
}

std::optional<Key> TerminalSession::readKey(std::optional<std::chrono::milliseconds> timeout) {
  return state_->keys.readKey(*state_, timeout);
}

bool TerminalSession::breakKeyWaiting() {
  return state_->keys.breakKeyWaiting(*state_);
}

void TerminalSession::keepLastScreen(const Screen& screen) {
  state_->keep(screen);
}

void TerminalSession::beep() {
  // Keys refused in a paste ring once, with the screen they leave.
  if (state_->keysWaiting()) state_->beepPending = true;
  else ::beep();
}

WaitBreak TerminalSession::waitBreak() {
  state_->drawIfPending();  // the wait shows what the program presented
  return {terminal_signals::wakeFd(), STDIN_FILENO, [this] { return state_->endingWhileWaiting(); },
          terminal_signals::breakOnEnd};
}

std::chrono::steady_clock::duration TerminalSession::now() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

int runOnTerminal(const std::function<int(TerminalSession&)>& program) {
  std::string failure;
  const int status = runSession(program, failure);
  // The session is gone by now: standard error shows on the user's own screen.
  if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
  // Whoever sent the signal learns that it ended the program.
  if (const int sig = terminal_signals::terminatingSignal(); sig != 0) {
    std::fflush(nullptr);
    terminal_signals::endBy(sig);
  }
  return status;
}

}  // namespace zanto
