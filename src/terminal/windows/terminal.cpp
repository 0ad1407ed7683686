// The Windows console: the program's own screen buffer, written a changed row
// at a time, and keys read as key events. Which rows show, the size message
// and which keys wait are the terminal's shared rules; this file holds only
// the Console API calls.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "terminal/last_screen.h"
#include "terminal/screen_view.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_run.h"
#include "terminal/windows/windows_keys.h"

namespace zanto {
namespace {

// The PC's text attribute is the console's: foreground 0-15 in bits 0-3,
// background 0-7 in bits 4-6. Bit 7 is a bright background here, not blink,
// which the program never sets: it is left out.
WORD attributeOf(const Attribute& attr) {
  return static_cast<WORD>((attr.fg & 15u) | ((attr.bg & 7u) << 4));
}
constexpr WORD kPlain = 0x07;  // grey on black, the PC's ordinary text

CHAR_INFO cellInfo(const Cell& cell) {
  CHAR_INFO info{};
  info.Char.UnicodeChar = static_cast<WCHAR>(cp437ToUnicode(cell.ch));
  info.Attributes = attributeOf(cell.attr);
  return info;
}

using Row = std::vector<CHAR_INFO>;

bool sameRow(const Row& a, const Row& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const CHAR_INFO& x, const CHAR_INFO& y) {
           return x.Char.UnicodeChar == y.Char.UnicodeChar && x.Attributes == y.Attributes;
         });
}

Row textRow(const std::string& text, WORD attr) {
  Row row;
  for (const char c : text) {
    CHAR_INFO info{};
    info.Char.UnicodeChar = static_cast<WCHAR>(static_cast<unsigned char>(c));
    info.Attributes = attr;
    row.push_back(info);
  }
  return row;
}

void writeRow(HANDLE buffer, const Row& row, SHORT x, SHORT y, SHORT width) {
  const auto cells =
      static_cast<SHORT>(std::min<std::size_t>(row.size(), static_cast<std::size_t>(width)));
  if (cells <= 0) return;
  SMALL_RECT area{x, y, static_cast<SHORT>(x + cells - 1), y};
  WriteConsoleOutputW(buffer, row.data(), COORD{cells, 1}, COORD{0, 0}, &area);
}

void blank(HANDLE buffer, COORD from, DWORD cells, WORD attr) {
  DWORD done = 0;
  FillConsoleOutputCharacterW(buffer, L' ', cells, from, &done);
  FillConsoleOutputAttribute(buffer, attr, cells, from, &done);
}

// Set by the control handler's thread, acted on by the program's.
std::atomic<int> gEndStatus{0};
// A Ctrl-C event: the Ctrl-C key while an entry waits, else an interrupt.
std::atomic<bool> gCtrlC{false};
HANDLE gEndEvent = nullptr;   // set with either: wakes any wait on the input
HANDLE gGivenBack = nullptr;  // set once the console is the user's again

// After a close, a log-off or a shutdown the process ends as soon as the
// handler returns (Windows allows it a few seconds): the handler waits for the
// program to give the console back first.
BOOL WINAPI onControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      gCtrlC = true;
      SetEvent(gEndEvent);
      return TRUE;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  int none = 0;
  gEndStatus.compare_exchange_strong(none, kHangupStatus);
  SetEvent(gEndEvent);
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) WaitForSingleObject(gGivenBack, 4000);
  return TRUE;
}

bool gOpen = false;

}  // namespace

struct TerminalSession::State : TerminalKeys::Input, PresentedScreen {
  std::vector<std::function<void()>> undo;  // run last to first
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE original = INVALID_HANDLE_VALUE;  // the user's screen buffer
  HANDLE screen = INVALID_HANDLE_VALUE;    // the program's
  DWORD originalMode = 0;
  CONSOLE_CURSOR_INFO originalCursor{};
  TerminalKeys keys;
  ConsoleKeys consoleKeys;
  std::deque<Key> typed;
  bool resized = false;
  int rows = kScreenRows, columns = kScreenColumns;
  SHORT windowLeft = 0, windowTop = 0;
  std::vector<Row> written;  // what each window row holds, empty when not known

  ~State() override {
    while (!undo.empty()) {
      const auto step = std::move(undo.back());
      undo.pop_back();
      step();
    }
    if (gGivenBack != nullptr) SetEvent(gGivenBack);
  }

  void takeOver();
  void takeControlEvents();
  void handleEvents() override;
  std::optional<Key> take(TerminalKeys::Duration) override {
    if (typed.empty()) return std::nullopt;
    const Key key = typed.front();
    typed.pop_front();
    return key;
  }
  // A console sends whole keys: there is no time-out to decide.
  std::optional<TerminalKeys::Duration> decideAt() const override { return std::nullopt; }
  void waitForInput(std::optional<std::chrono::milliseconds> wait) override;
  // The look for a Ctrl-C sees one that came as an event too.
  void readAvailable() override {
    takeControlEvents();
    readPending();
  }
  void beep() override { MessageBeep(MB_OK); }
  TerminalKeys::Duration now() override {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
  void readPending();
  void resize();
  void draw();
  void drawTooSmall();
  void showCursor(SHORT row);
  void writeKeptScreen();
};

void TerminalSession::State::takeOver() {
  in = GetStdHandle(STD_INPUT_HANDLE);
  if (GetConsoleMode(in, &originalMode) == 0)
    throw TerminalUnavailable("standard input is not a console");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0)
    throw TerminalUnavailable("standard output is not a console");
  // The standard handle may name whichever buffer is active (Wine's does), so
  // the user's own is held by a handle of its own before the switch.
  original = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (original == INVALID_HANDLE_VALUE) throw TerminalUnavailable("cannot open the console");
  undo.push_back([this] { CloseHandle(original); });
  GetConsoleScreenBufferInfo(original, &info);
  GetConsoleCursorInfo(original, &originalCursor);

  gEndStatus = 0;
  gCtrlC = false;
  gEndEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  gGivenBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (gEndEvent == nullptr || gGivenBack == nullptr)
    throw TerminalUnavailable("cannot create the console's events");
  undo.push_back([] {
    CloseHandle(gEndEvent);
    gEndEvent = nullptr;
  });
  SetConsoleCtrlHandler(onControl, TRUE);
  undo.push_back([] { SetConsoleCtrlHandler(onControl, FALSE); });

  // Processed input off: Ctrl-C is a key. No mouse events; the user's Quick
  // Edit choice stays.
  const DWORD mode =
      ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (originalMode & ENABLE_QUICK_EDIT_MODE);
  if (SetConsoleMode(in, mode) == 0)
    throw TerminalUnavailable("cannot set the console's input mode");
  undo.push_back([this] { SetConsoleMode(in, originalMode); });

  // A buffer of the program's own leaves the user's text, scrollback and
  // colours as they were.
  screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) throw TerminalUnavailable("cannot create a screen buffer");
  undo.push_back([this] { CloseHandle(screen); });
  // The program's window is as large as the user's.
  const COORD window{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                     static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
  SetConsoleScreenBufferSize(screen, window);
  if (SetConsoleActiveScreenBuffer(screen) == 0)
    throw TerminalUnavailable("cannot show the program's screen buffer");
  undo.push_back([this] {
    SetConsoleActiveScreenBuffer(original);
    writeKeptScreen();
    SetConsoleCursorInfo(original, &originalCursor);
  });
  gOpen = true;
  undo.push_back([] { gOpen = false; });
  resize();
}

// A Ctrl-C event is the user's Ctrl-C where a terminal gives the console its
// keys (Wine turns the terminal's interrupt into it): while an entry waits it
// is the key, so *Break* as on Linux. Anywhere else the key would go unheard,
// and an event another program sent to stop this one must still do so.
void TerminalSession::State::takeControlEvents() {
  for (;;) {
    if (const int status = gEndStatus.load(); status != 0) throw ProgramExit{status};
    if (!gCtrlC.exchange(false)) break;
    ResetEvent(gEndEvent);  // then looked at again: an event set meanwhile is not lost
    if (cursor == CursorShape::hidden) throw ProgramExit{kInterruptStatus};
    typed.push_back(charKey(kCtrlC));
  }
}

void TerminalSession::State::handleEvents() {
  takeControlEvents();
  if (resized) {
    resized = false;
    resize();
  }
}

void TerminalSession::State::waitForInput(std::optional<std::chrono::milliseconds> wait) {
  const HANDLE handles[2] = {in, gEndEvent};
  const DWORD waitMs = wait ? static_cast<DWORD>(wait->count()) : INFINITE;
  const DWORD ready = WaitForMultipleObjects(2, handles, FALSE, waitMs);
  if (ready == WAIT_OBJECT_0) readPending();
  else if (ready == WAIT_FAILED) throw ProgramExit{kHangupStatus};
}

void TerminalSession::State::readPending() {
  for (;;) {
    DWORD count = 0;
    if (GetNumberOfConsoleInputEvents(in, &count) == 0) throw ProgramExit{kHangupStatus};
    if (count == 0) return;
    std::array<INPUT_RECORD, 64> records{};
    DWORD read = 0;
    if (ReadConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &read) == 0)
      throw ProgramExit{kHangupStatus};
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      const ConsoleKeyEvent event{key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                                  static_cast<char16_t>(key.uChar.UnicodeChar),
                                  key.dwControlKeyState};
      // A console that sends Ctrl-Break as a key: it ends the program as the event does.
      if (isCtrlBreakKey(event)) throw ProgramExit{kHangupStatus};
      for (const Key k : consoleKeys.keysOf(event)) typed.push_back(k);
    }
  }
}

void TerminalSession::State::resize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen, &info) != 0) {
    const COORD window{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                       static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
    // No scrollback in the program's buffer: it is as large as its window.
    if ((info.dwSize.X != window.X || info.dwSize.Y != window.Y) &&
        SetConsoleScreenBufferSize(screen, window) != 0) {
      GetConsoleScreenBufferInfo(screen, &info);
    }
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    windowLeft = info.srWindow.Left;
    windowTop = info.srWindow.Top;
  }
  const bool tooSmall = !screenFits(rows, columns);
  // Keys the console holds were typed while the screen could be seen.
  if (tooSmall && !keys.tooSmall()) readPending();
  keys.setTooSmall(tooSmall, now(), *this);
  if (GetConsoleScreenBufferInfo(screen, &info) != 0)
    blank(screen, COORD{0, 0}, static_cast<DWORD>(info.dwSize.X * info.dwSize.Y), kPlain);
  written.assign(static_cast<std::size_t>(std::max(rows, 0)), Row{});
  // Before the program's first screen there is nothing to draw but the
  // notice of a screen too small.
  if (presented || tooSmall) draw();
}

void TerminalSession::State::draw() {
  if (keys.tooSmall()) {
    drawTooSmall();
    return;
  }
  const ShownRows shown = shownRows(cells, cursorRow, rows);
  for (int row = shown.first; row <= shown.last; ++row) {
    Row line;
    for (int col = 1; col <= kScreenColumns; ++col)
      line.push_back(
          cellInfo(cells[static_cast<std::size_t>((row - 1) * kScreenColumns + col - 1)]));
    Row& there = written[static_cast<std::size_t>(row - shown.first)];
    if (sameRow(line, there)) continue;
    writeRow(screen, line, windowLeft, static_cast<SHORT>(windowTop + row - shown.first),
             static_cast<SHORT>(columns));
    there = std::move(line);
  }
  showCursor(static_cast<SHORT>(cursorRow - shown.first));
}

void TerminalSession::State::drawTooSmall() {
  blank(screen, COORD{windowLeft, windowTop}, static_cast<DWORD>(rows * columns), kPlain);
  written.assign(written.size(), Row{});
  SHORT y = windowTop;
  for (const std::string& line : tooSmallLines(rows, columns)) {
    if (y >= windowTop + rows) break;
    writeRow(screen, textRow(line, kPlain), windowLeft, y++, static_cast<SHORT>(columns));
  }
  const CONSOLE_CURSOR_INFO hidden{25, FALSE};
  SetConsoleCursorInfo(screen, &hidden);
}

// The PC's cursors: an underline of a quarter of the cell, and the lower half.
void TerminalSession::State::showCursor(SHORT row) {
  CONSOLE_CURSOR_INFO shape{cursor == CursorShape::halfBlock ? 50u : 25u,
                            cursor == CursorShape::hidden ? FALSE : TRUE};
  if (cursor != CursorShape::hidden) {
    const auto column = static_cast<SHORT>(std::min(cursorColumn, kScreenColumns) - 1);
    SetConsoleCursorPosition(screen, COORD{static_cast<SHORT>(windowLeft + column),
                                           static_cast<SHORT>(windowTop + row)});
  }
  SetConsoleCursorInfo(screen, &shape);
}

// The user's window is cleared as a terminal's clear does, its text kept
// above in the scrollback, and the program's last screen written from the
// window's top in its colours, the prompt below its last text (after Quit, at
// the top).
void TerminalSession::State::writeKeptScreen() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(original, &info) == 0) return;
  const WORD plain = info.wAttributes;
  const KeptScreen kept = keptScreen(cells, cursorRow, keys.tooSmall(), rows, columns, false);
  std::vector<Row> lines;
  if (kept.tooSmall) {
    for (const std::string& line : kept.tooSmallLines) lines.push_back(textRow(line, plain));
  } else {
    const int count = lastScreenRows(cells, kept.rows.first, kept.rows.last);
    for (int row = kept.rows.first; row < kept.rows.first + count; ++row) {
      Row line;
      for (int col = 1; col <= kScreenColumns; ++col)
        line.push_back(
            cellInfo(cells[static_cast<std::size_t>((row - 1) * kScreenColumns + col - 1)]));
      lines.push_back(std::move(line));
    }
  }
  const int width = info.dwSize.X, height = info.dwSize.Y;
  const int windowRows = info.srWindow.Bottom - info.srWindow.Top + 1;
  // The prompt needs a row below the last kept one: in a buffer no taller,
  // the top rows scroll away, as they would on a terminal.
  if (static_cast<int>(lines.size()) >= height)
    lines.erase(lines.begin(), lines.begin() + (static_cast<int>(lines.size()) + 1 - height));
  const int count = static_cast<int>(lines.size());
  int top = info.dwCursorPosition.X == 0 ? info.dwCursorPosition.Y : info.dwCursorPosition.Y + 1;
  const int needed = std::max(windowRows, count + 1);
  if (top + needed > height) {
    // The buffer's oldest rows make room, as scrolling would.
    const int shift = top + needed - height;
    const SMALL_RECT all{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = plain;
    ScrollConsoleScreenBufferW(original, &all, nullptr, COORD{0, static_cast<SHORT>(-shift)},
                               &fill);
    top -= shift;
  }
  blank(original, COORD{0, static_cast<SHORT>(top)},
        static_cast<DWORD>(width) * static_cast<DWORD>(needed), plain);
  for (int i = 0; i < count; ++i)
    writeRow(original, lines[static_cast<std::size_t>(i)], 0, static_cast<SHORT>(top + i),
             static_cast<SHORT>(width));
  SetConsoleCursorPosition(original, COORD{0, static_cast<SHORT>(top + count)});
  // The window starts at the kept screen's top unless the prompt's row would
  // then fall below it.
  const int viewTop = std::max(top, top + count + 1 - windowRows);
  const SMALL_RECT view{info.srWindow.Left, static_cast<SHORT>(viewTop), info.srWindow.Right,
                        static_cast<SHORT>(viewTop + windowRows - 1)};
  SetConsoleWindowInfo(original, TRUE, &view);
}

std::unique_ptr<TerminalSession> TerminalSession::open() {
  if (gOpen) throw TerminalUnavailable("the console is already in use");
  auto state = std::make_unique<State>();
  state->takeOver();
  return std::unique_ptr<TerminalSession>(new TerminalSession(std::move(state)));
}

TerminalSession::TerminalSession(std::unique_ptr<State> state) : state_(std::move(state)) {}

TerminalSession::~TerminalSession() = default;

void TerminalSession::present(const Screen& screen, CursorShape cursor) {
  state_->handleEvents();
  state_->PresentedScreen::present(screen, cursor);
  state_->draw();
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
  state_->beep();
}

// No descriptors to watch on Windows: a wait asks whether the console's
// window was closed or Ctrl-Break typed.
WaitBreak TerminalSession::waitBreak() {
  return {-1, -1, [] { return gEndStatus.load() != 0 || gCtrlC.load(); }};
}

std::chrono::steady_clock::duration TerminalSession::now() {
  return state_->now();
}

int runOnTerminal(const std::function<int(TerminalSession&)>& program) {
  std::string failure;
  const int status = runSession(program, failure);
  // The session is gone by now: standard error shows on the user's own screen.
  if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
  return status;
}

}  // namespace zanto
