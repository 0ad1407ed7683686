// Drives zanto-lite.exe on a console of its own, as a user at the keyboard
// would: key events written into the console's input, the cells and their
// colours read back from the screen buffer the program shows.
//   console_driver EXE worked EXPECTED_ROWS   the worked example's table, its colours, Quit
//   console_driver EXE editing                every editing key of an entry, Esc
//   console_driver EXE break                  Ctrl-C at an entry, the kept screen
//   console_driver EXE sizes                  80 x 24, too small, grown back
//   console_driver EXE ctrl-break             Ctrl-Break ends the program as a hang-up
//   console_driver EXE print EXPECTED         Print to printed.txt, which must hold EXPECTED
//   console_driver EXE print-once             Print once, log the message and the time to the menu
//   console_driver EXE loads LOADS            each load's table as cells (screen_cells' form)
//   console_driver EXE start-time RUNS        the median time from start to the title, in ms
// With the exe started on the driver's own standard handles, as a command
// prompt starts it, on either console (in Wine's console window too,
// run_in_wineconsole.sh):
//   console_driver EXE kept                   the user's buffer after Quit and *Break*
//   console_driver EXE keys                   Alt+letter, an Alt+keypad code, Ctrl-Break as a key
//   console_driver EXE ctrl-c-event           a Ctrl-C event at an entry and at a menu
// It runs on the console it was started on, which Wine gives it on a
// terminal (run_on_console.sh): what failed goes to the file that
// ZANTO_DRIVER_LOG names, as the console's own output would be the program's
// screen. Exit status 0 when every check held.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/screen_texts.h"
#include "terminal/screen_cells.h"

namespace {

int gFailures = 0;
FILE* gLog = stderr;

void fail(const std::string& what) {
  std::fprintf(gLog, "FAIL: %s\n", what.c_str());
  std::fflush(gLog);
  ++gFailures;
}

std::wstring wide(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string narrow(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// What the console's active screen buffer shows in its window.
struct View {
  int width = 0, height = 0;
  COORD cursor{};
  bool cursorVisible = false;
  DWORD cursorSize = 0;
  std::vector<CHAR_INFO> cells;

  const CHAR_INFO& at(int row, int col) const {  // 1-based
    return cells[static_cast<std::size_t>((row - 1) * width + col - 1)];
  }
  std::string row(int row) const {
    std::wstring text;
    for (int col = 1; col <= width; ++col) text += at(row, col).Char.UnicodeChar;
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return narrow(text);
  }
  std::string text() const {
    std::string all;
    for (int r = 1; r <= height; ++r) all += row(r) + "\n";
    return all;
  }
  bool shows(const std::string& what) const { return text().find(what) != std::string::npos; }
};

class Console {
 public:
  Console() {
    // Ctrl-Break and Ctrl-C sent to the console reach the driver too. A
    // handler, not the flag that ignores Ctrl-C, which the exe would inherit.
    SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    in_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, OPEN_EXISTING, 0, nullptr);
    out_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
  }

  HANDLE original() const { return out_; }
  COORD activeSize() const {
    const HANDLE target = active();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(target, &info);
    CloseHandle(target);
    return info.dwSize;
  }
  // Started from here on, the exe gets the handles this driver's console gave
  // it, which may follow whichever buffer is active, as a command prompt's do.
  void handOnStandardHandles() { standard_ = true; }

  // Every row of the buffer, trailing blanks dropped.
  std::vector<std::string> bufferRows(HANDLE buffer) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer, &info);
    std::vector<std::string> rows;
    constexpr SHORT kChunk = 50;  // ReadConsoleOutput's buffer is limited
    for (SHORT top = 0; top < info.dwSize.Y; top = static_cast<SHORT>(top + kChunk)) {
      const SHORT count = std::min<SHORT>(kChunk, static_cast<SHORT>(info.dwSize.Y - top));
      std::vector<CHAR_INFO> cells(static_cast<std::size_t>(info.dwSize.X * count));
      SMALL_RECT area{0, top, static_cast<SHORT>(info.dwSize.X - 1),
                      static_cast<SHORT>(top + count - 1)};
      ReadConsoleOutputW(buffer, cells.data(), COORD{info.dwSize.X, count}, COORD{0, 0}, &area);
      for (SHORT r = 0; r < count; ++r) {
        std::wstring text;
        for (SHORT c = 0; c < info.dwSize.X; ++c)
          text += cells[static_cast<std::size_t>(r * info.dwSize.X + c)].Char.UnicodeChar;
        while (!text.empty() && text.back() == L' ') text.pop_back();
        rows.push_back(narrow(text));
      }
    }
    return rows;
  }

  // The user's buffer COLUMNS x ROWS with a window of 80 x 25 at its top, blank.
  void setBuffer(int columns, int rows) {
    setSize(80, 25, out_);
    SetConsoleScreenBufferSize(out_, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
    const SMALL_RECT window{0, 0, 79, 24};
    SetConsoleWindowInfo(out_, TRUE, &window);
    DWORD done = 0;
    const DWORD cells = static_cast<DWORD>(columns) * static_cast<DWORD>(rows);
    FillConsoleOutputCharacterW(out_, L' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(out_, 0x07, cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(out_, COORD{0, 0});
  }
  // Lines written to the user's buffer as a program before this one would.
  void writeLines(const std::string& stem, int count) {
    for (int i = 1; i <= count; ++i) {
      const std::wstring line = wide(stem + " " + std::to_string(i) + "\r\n");
      DWORD done = 0;
      WriteConsoleW(out_, line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
    }
  }
  void keyEvent(WORD vk, bool down, wchar_t ch, DWORD state) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    k.bKeyDown = down ? TRUE : FALSE;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = vk;
    k.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    k.uChar.UnicodeChar = ch;
    k.dwControlKeyState = state;
    DWORD written = 0;
    WriteConsoleInputW(in_, &record, 1, &written);
  }

  // The size of the buffer and window of the given buffer (the active one
  // when none): no scrollback.
  void setSize(int columns, int rows, HANDLE buffer = nullptr) {
    const HANDLE target = buffer ? buffer : active();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(target, &info);
    const SMALL_RECT small{0, 0, static_cast<SHORT>(std::min<int>(columns, info.dwSize.X) - 1),
                           static_cast<SHORT>(std::min<int>(rows, info.dwSize.Y) - 1)};
    SetConsoleWindowInfo(target, TRUE, &small);
    SetConsoleScreenBufferSize(target,
                               COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(target, TRUE, &window);
    if (!buffer) CloseHandle(target);
  }

  View view(HANDLE buffer = nullptr) const {
    const HANDLE target = buffer ? buffer : active();
    View v;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(target, &info);
    v.width = info.srWindow.Right - info.srWindow.Left + 1;
    v.height = info.srWindow.Bottom - info.srWindow.Top + 1;
    v.cursor = COORD{static_cast<SHORT>(info.dwCursorPosition.X - info.srWindow.Left),
                     static_cast<SHORT>(info.dwCursorPosition.Y - info.srWindow.Top)};
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(target, &cursor);
    v.cursorVisible = cursor.bVisible != FALSE;
    v.cursorSize = cursor.dwSize;
    v.cells.resize(static_cast<std::size_t>(v.width * v.height));
    SMALL_RECT area = info.srWindow;
    ReadConsoleOutputW(target, v.cells.data(),
                       COORD{static_cast<SHORT>(v.width), static_cast<SHORT>(v.height)},
                       COORD{0, 0}, &area);
    if (!buffer) CloseHandle(target);
    return v;
  }

  void key(WORD vk, wchar_t ch = 0, DWORD state = 0) {
    INPUT_RECORD records[2]{};
    for (int i = 0; i < 2; ++i) {
      records[i].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
      k.bKeyDown = i == 0 ? TRUE : FALSE;
      k.wRepeatCount = 1;
      k.wVirtualKeyCode = vk;
      k.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
      k.uChar.UnicodeChar = ch;
      k.dwControlKeyState = state;
    }
    DWORD written = 0;
    WriteConsoleInputW(in_, records, 2, &written);
  }
  void type(const std::string& text) {
    for (const wchar_t c : wide(text)) {
      if (c == L'\r') {
        key(VK_RETURN, L'\r');
        continue;
      }
      const SHORT scan = VkKeyScanW(c);
      key(static_cast<WORD>(scan & 0xFF), c, (scan & 0x100) != 0 ? SHIFT_PRESSED : 0);
    }
  }

  // Polls the screen until it shows the text: the driver's own wait, not the program's.
  bool waitFor(const std::string& what, int ms = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      if (view().shows(what)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fail("never saw '" + what + "'; the console shows:\n" + view().text());
    return false;
  }

  // Waits until a row reads exactly the text (trailing blanks aside).
  bool waitForRow(const std::string& row, int ms = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      const View v = view();
      for (int r = 1; r <= v.height; ++r)
        if (v.row(r) == row) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fail("no row reads '" + row + "'; the console shows:\n" + view().text());
    return false;
  }

  bool start(const std::string& exe, DWORD flags = 0) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = standard_ ? GetStdHandle(STD_INPUT_HANDLE) : in_;
    startup.hStdOutput = standard_ ? GetStdHandle(STD_OUTPUT_HANDLE) : out_;
    startup.hStdError = standard_ ? GetStdHandle(STD_ERROR_HANDLE) : out_;
    std::wstring command = L"\"" + wide(exe) + L"\"";
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                       &startup, &child_) == 0) {
      fail("cannot start " + exe);
      return false;
    }
    return true;
  }
  DWORD processId() const { return child_.dwProcessId; }
  // The exit status if the program ends within ms, else -1 and it runs on.
  int exitWithin(int ms) {
    if (WaitForSingleObject(child_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return -1;
    DWORD status = 0;
    GetExitCodeProcess(child_.hProcess, &status);
    return static_cast<int>(status);
  }
  // The exit status, or -1 when the program is still running after ms.
  int waitExit(int ms = 10000) {
    if (WaitForSingleObject(child_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) {
      fail("the program did not end; the console shows:\n" + view().text());
      TerminateProcess(child_.hProcess, 99);
      return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(child_.hProcess, &status);
    return static_cast<int>(status);
  }

 private:
  HANDLE active() const {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  }

  HANDLE in_ = INVALID_HANDLE_VALUE, out_ = INVALID_HANDLE_VALUE;
  bool standard_ = false;
  PROCESS_INFORMATION child_{};
};

void expectEqual(const std::string& what, const std::string& got, const std::string& expected) {
  if (got != expected) fail(what + ":\n  got      '" + got + "'\n  expected '" + expected + "'");
}
void expectEqual(const std::string& what, long got, long expected) {
  if (got != expected)
    fail(what + ": got " + std::to_string(got) + ", expected " + std::to_string(expected));
}

// The load's answers at each prompt, as the user types them.
void typeLoad(Console& console, const zanto::Load& load) {
  console.waitFor("Identifier...........[");
  console.type(load.name + "\r");
  console.waitFor("Ballistic coefficient");
  console.type(load.coefficient + "\r");
  console.waitFor("Bullet weight, grains");
  console.type(load.weight + "\r");
  console.waitFor("Standard metro conditions?");
  if (load.temperature.empty()) {
    console.type("y");
  } else {
    console.type("n");
    console.waitFor("Temperature");
    console.type(load.temperature + "\r");
    console.waitFor("Pressure");
    console.type(load.pressure + "\r");
    console.waitFor("Gun altitude");
    console.type(load.altitude + "\r");
  }
  console.waitFor("Maximum range in yards");
  console.type(load.range + "\r");
  console.waitFor("Muzzle velocity, feet per second");
  console.type(load.velocity + "\r");
  console.waitFor("Next: [C]hange [P]rint [Q]uit");
}

const zanto::Load kWorkedExample{"", ".5", "150", "", "", "", "", "2800"};

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The worked example, its colours, the cursor, and Quit's blank kept screen.
void worked(Console& console, const std::string& exe, const std::string& expectedRows) {
  console.setSize(80, 25);
  if (!console.start(exe)) return;
  // The title screen's rule is bright white on black, its note grey.
  console.waitFor("Identifier...........[Typical Firearm]");
  const View title = console.view();
  expectEqual("title rule's colour", title.at(1, 1).Attributes, 0x0F);
  expectEqual("the entry's cursor is shown", title.cursorVisible, true);
  typeLoad(console, kWorkedExample);
  const View table = console.view();
  const std::vector<std::string> expected = lines(fileText(expectedRows));
  for (std::size_t i = 0; i < expected.size(); ++i)
    expectEqual("table row " + std::to_string(i + 1), table.row(static_cast<int>(i) + 1),
                expected[i]);
  // The identifier stands out in bright white, the rest in grey.
  expectEqual("the identifier's colour", table.at(1, 9).Attributes, 0x0F);
  expectEqual("a table row's colour", table.at(8, 13).Attributes, 0x07);
  // Esc at the Change menu goes back to the Next menu.
  console.type("c");
  console.waitFor("Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]");
  console.key(VK_ESCAPE, 0x1B);
  console.waitFor("Next: [C]hange [P]rint [Q]uit");
  console.type("q");
  console.waitFor("...press any key");
  console.type("x");
  expectEqual("Quit's status", console.waitExit(), 0);
  // The user's buffer is active again, its window blank, the cursor at its top.
  const View kept = console.view(console.original());
  expectEqual("after Quit the window is blank", kept.text(),
              std::string(static_cast<std::size_t>(kept.height), '\n'));
  expectEqual("after Quit the prompt is at the top", kept.cursor.Y, 0);
}

struct EditStep {
  const char* what;
  WORD vk;
  wchar_t ch;
  DWORD state;
  const char* field;  // the entry's text after the key
};

// Each editing key at the Identifier entry, whose text follows the prompt.
void editing(Console& console, const std::string& exe) {
  static const std::string prompt = "Identifier...........[Typical Firearm]";
  console.setSize(80, 25);
  if (!console.start(exe)) return;
  console.waitFor(prompt);
  const DWORD ext = ENHANCED_KEY, ctrl = LEFT_CTRL_PRESSED;
  // clang-format off
  // The entry starts in overwrite mode, and a move ends insert mode, as the
  // PC's editor does.
  const EditStep steps[] = {
      {"a",                      'A', L'a', 0, "a"},
      {"b",                      'B', L'b', 0, "ab"},
      {"c",                      'C', L'c', 0, "abc"},
      {"Home",                   VK_HOME, 0, ext, "abc"},
      {"X overwrites a",         'X', L'X', SHIFT_PRESSED, "Xbc"},
      {"Ins: insert",            VK_INSERT, 0, ext, "Xbc"},
      {"y inserts",              'Y', L'y', 0, "Xybc"},
      {"End",                    VK_END, 0, ext, "Xybc"},
      {"Left",                   VK_LEFT, 0, ext, "Xybc"},
      {"Backspace",              VK_BACK, 0x08, 0, "Xyc"},
      {"Del",                    VK_DELETE, 0, ext, "Xy"},
      {"End",                    VK_END, 0, ext, "Xy"},
      {"space",                  VK_SPACE, L' ', 0, "Xy"},
      {"z",                      'Z', L'z', 0, "Xy z"},
      {"Ctrl-Left to z",         VK_LEFT, 0, ext | ctrl, "Xy z"},
      {"Ctrl-Left to X",         VK_LEFT, 0, ext | ctrl, "Xy z"},
      {"Ctrl-Right to z",        VK_RIGHT, 0, ext | ctrl, "Xy z"},
      {"Ins: insert, which moves end",VK_INSERT, 0, ext, "Xy z"},
      {"w before z",             'W', L'w', 0, "Xy wz"},
      {"Home",                   VK_HOME, 0, ext, "Xy wz"},
      {"Right",                  VK_RIGHT, 0, ext, "Xy wz"},
      {"Ctrl-End",               VK_END, 0, ext | ctrl, "X"},
      {"AltGr @",                'Q', L'@', ctrl | RIGHT_ALT_PRESSED, "X@"},
      {"Alt-q: Esc, then q",     'Q', L'q', LEFT_ALT_PRESSED, "q"},
      {"Esc clears the entry",   VK_ESCAPE, 0x1B, 0, ""},
  };
  // clang-format on
  DWORD overwriteShape = 0;
  for (const EditStep& step : steps) {
    console.key(step.vk, step.ch, step.state);
    const std::string row = std::string(step.field).empty() ? prompt : prompt + "  " + step.field;
    if (!console.waitForRow(row, 3000)) {
      fail(std::string("after ") + step.what);
      return;
    }
    if (std::string(step.what) == "a") overwriteShape = console.view().cursorSize;
    // Ins leaves the row as it was, so the shape is waited for on its own.
    if (std::string(step.what) == "Ins: insert") {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (console.view().cursorSize == overwriteShape &&
             std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (console.view().cursorSize == overwriteShape)
        fail("Ins left the cursor's shape as it was after 3 s");
    }
  }
  console.type("\r");
  console.waitFor("Ballistic coefficient");
  console.key('C', 0x03, LEFT_CTRL_PRESSED);
  console.waitExit();
}

// Ctrl-C at an entry: *Break*, and the screen as it stood kept in the user's buffer.
void breakAtEntry(Console& console, const std::string& exe) {
  console.setSize(80, 25);
  if (!console.start(exe)) return;
  console.waitFor("Identifier...........[Typical Firearm]");
  console.type("\r");
  console.waitFor("Ballistic coefficient");
  console.type(".4");
  console.key('C', 0x03, LEFT_CTRL_PRESSED);
  console.waitExit();
  const View kept = console.view(console.original());
  if (!kept.shows("*Break*")) fail("the kept screen lacks *Break*:\n" + kept.text());
  if (!kept.shows("Identifier...........[Typical Firearm]"))
    fail("the kept screen lacks the entries:\n" + kept.text());
  expectEqual("the kept screen keeps the title rule's colour", kept.at(1, 1).Attributes, 0x0F);
}

// 80 x 24 shows 24 of the rows; 80 x 23 the size message, until the window grows.
void sizes(Console& console, const std::string& exe) {
  console.setSize(80, 24);
  if (!console.start(exe)) return;
  console.waitFor("Identifier...........[Typical Firearm]");
  console.waitFor(std::string(zanto::kTitleFooter));
  // The title's note on row 25 is in use and the cursor is not on row 1:
  // rows 2 to 25 show.
  const View rows24 = console.view();
  expectEqual("24 rows", rows24.height, 24);
  if (!rows24.row(1).starts_with(" \u2550\u2550\u2557"))
    fail("the window's top row is not the screen's row 2:\n" + rows24.text());
  if (rows24.row(24).find(zanto::kTitleFooter) == std::string::npos)
    fail("the window's bottom row is not the screen's row 25:\n" + rows24.text());
  console.setSize(80, 23);
  console.waitFor("The screen is too small: it needs 80 x 24, it is 80 x 23.");
  // A key typed unseen is refused once the window has stayed small a while.
  console.type("z");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  console.setSize(120, 30);
  console.waitFor("Identifier...........[Typical Firearm]");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (console.view().shows("[Typical Firearm]  z")) fail("the key typed unseen was taken");
  const View wide30 = console.view();
  expectEqual("the wide window's right part is blank", wide30.row(1).size() <= 80 * 3, true);
  expectEqual("row 26 of a 30-row window is blank", wide30.row(26), "");
  // Ctrl-C while the screen is too small ends the program as an interrupt.
  console.setSize(70, 25);
  console.waitFor("it is 70 x 25");
  console.key('C', 0x03, LEFT_CTRL_PRESSED);
  expectEqual("Ctrl-C's status while too small", console.waitExit(), 130);
  const View kept = console.view(console.original());
  if (!kept.shows("The screen is too small")) fail("the kept screen lacks the size message");
}

constexpr int kSkipped = 77;

// Ctrl-Break ends the program as a hang-up does, the console given back.
int ctrlBreak(Console& console, const std::string& exe) {
  console.setSize(80, 25);
  if (!console.start(exe, CREATE_NEW_PROCESS_GROUP)) return 1;
  console.waitFor("Identifier...........[Typical Firearm]");
  if (GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, console.processId()) == 0) {
    std::fprintf(gLog, "skipped: this console sends no control events (error %lu)\n",
                 GetLastError());
    console.key('C', 0x03, LEFT_CTRL_PRESSED);
    console.waitExit();
    return kSkipped;
  }
  expectEqual("Ctrl-Break's status", console.waitExit(), 129);
  const View kept = console.view(console.original());
  if (!kept.shows("Identifier...........[Typical Firearm]"))
    fail("after Ctrl-Break the kept screen lacks the title:\n" + kept.text());
  return 0;
}

const std::string kIdentifierPrompt = "Identifier...........[Typical Firearm]";
// The logo's first row, the screen's row 2.
const std::string kLogoTop = "\u2550\u2550\u2557";

// The user's buffer after the program ends by Quit and by *Break*: as large as
// it was, the text before the program still above, the kept screen written
// below it and the cursor on the row under the kept screen. A buffer no
// taller than the window loses the kept screen's top row to make that row.
void keptBuffer(Console& console, const std::string& exe) {
  console.handOnStandardHandles();
  struct Case {
    int rows;
    bool quit;
  };
  for (const Case c : {Case{300, true}, Case{300, false}, Case{25, true}, Case{25, false}}) {
    const std::string what =
        std::string(c.quit ? "Quit" : "*Break*") + " on 80 x " + std::to_string(c.rows);
    console.setBuffer(80, c.rows);
    const int earlier = c.rows > 25 ? 40 : 0;
    console.writeLines("earlier line", earlier);
    if (!console.start(exe)) return;
    if (c.quit) {
      typeLoad(console, kWorkedExample);
      console.type("q");
      console.waitFor("...press any key");
      console.type("x");
    } else {
      console.waitFor(kIdentifierPrompt);
      console.type("\r");
      console.waitFor("Ballistic coefficient");
      console.type(".4");
      // Typed ahead of the .4, the Ctrl-C would be acted on first.
      console.waitForRow("Ballistic coefficient.................  .4");
      console.key('C', 0x03, LEFT_CTRL_PRESSED);
    }
    expectEqual(what + ": status", console.waitExit(), 0);

    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console.original(), &info);
    expectEqual(what + ": buffer width", info.dwSize.X, 80);
    expectEqual(what + ": buffer height", info.dwSize.Y, c.rows);
    expectEqual(what + ": the shown buffer's height", console.activeSize().Y, c.rows);
    const View active = console.view();
    expectEqual(what + ": the user's buffer is shown again", active.text(),
                console.view(console.original()).text());
    const std::vector<std::string> rows = console.bufferRows(console.original());
    for (int i = 0; i < earlier; ++i)
      expectEqual(what + ": earlier row " + std::to_string(i + 1),
                  rows[static_cast<std::size_t>(i)], "earlier line " + std::to_string(i + 1));
    // Quit leaves a blank screen, so the prompt comes at the top.
    const int keptRows = c.quit ? 0 : c.rows > 25 ? 25 : 24;
    const int top = earlier;
    if (!c.quit) {
      const std::string& first = rows[static_cast<std::size_t>(top)];
      if (c.rows > 25 && first.find("\u2500") != 0)
        fail(what + ": the kept screen does not start with the title rule: '" + first + "'");
      if (c.rows == 25 && first.find(kLogoTop) != 1)
        fail(what + ": the top row did not scroll away: '" + first + "'");
      const std::string& last = rows[static_cast<std::size_t>(top + keptRows - 1)];
      if (last.find(zanto::kTitleFooter) == std::string::npos)
        fail(what + ": the kept screen's last row is '" + last + "'");
      bool broke = false;
      for (int i = top; i < top + keptRows; ++i) {
        const std::string& row = rows[static_cast<std::size_t>(i)];
        if (row.find("Ballistic coefficient") != std::string::npos &&
            row.find(".4*Break*") != std::string::npos)
          broke = true;
      }
      if (!broke) fail(what + ": the kept screen lacks the entry and *Break*");
    }
    expectEqual(what + ": the prompt's row", info.dwCursorPosition.Y, top + keptRows);
    expectEqual(what + ": the prompt's column", info.dwCursorPosition.X, 0);
    expectEqual(what + ": the prompt's row is blank",
                rows[static_cast<std::size_t>(top + keptRows)], "");
    if (info.dwCursorPosition.Y < info.srWindow.Top ||
        info.dwCursorPosition.Y > info.srWindow.Bottom)
      fail(what + ": the prompt's row is outside the window");
  }
}

// Keys as a console window sends them: Alt's release repeating the letter,
// an Alt+keypad code, and Ctrl-Break as a key rather than an event.
void consoleKeys(Console& console, const std::string& exe) {
  console.handOnStandardHandles();
  console.setBuffer(80, 25);
  if (!console.start(exe)) return;
  console.waitFor(kIdentifierPrompt);
  const DWORD alt = LEFT_ALT_PRESSED | NUMLOCK_ON;
  console.keyEvent(VK_MENU, true, 0, alt);
  console.keyEvent('Q', true, L'q', alt);
  console.keyEvent('Q', false, L'q', alt);
  console.keyEvent(VK_MENU, false, L'q', NUMLOCK_ON);
  console.waitForRow(kIdentifierPrompt + "  q");
  console.keyEvent(VK_MENU, true, 0, alt);
  for (const int digit : {VK_NUMPAD2, VK_NUMPAD4, VK_NUMPAD8}) {
    console.keyEvent(static_cast<WORD>(digit), true, 0, alt);
    console.keyEvent(static_cast<WORD>(digit), false, 0, alt);
  }
  console.keyEvent(VK_MENU, false, L'\u00b0', NUMLOCK_ON);
  console.waitForRow(kIdentifierPrompt + "  q\u00b0");
  console.keyEvent(VK_CANCEL, true, 0, LEFT_CTRL_PRESSED);
  console.keyEvent(VK_CANCEL, false, 0, LEFT_CTRL_PRESSED);
  expectEqual("Ctrl-Break as a key: status", console.waitExit(), 129);
  const View kept = console.view();
  if (!kept.shows(kIdentifierPrompt + "  q\u00b0"))
    fail("after Ctrl-Break the user's buffer lacks the entry:\n" + kept.text());
  expectEqual("after Ctrl-Break the user's cursor is back", kept.cursorVisible, true);
}

// A Ctrl-C event while an entry waits is the Ctrl-C key, *Break*; at a menu
// it ends the program as an interrupt.
int ctrlCEvent(Console& console, const std::string& exe) {
  console.handOnStandardHandles();
  console.setBuffer(80, 25);
  if (!console.start(exe)) return 1;
  console.waitFor(kIdentifierPrompt);
  console.type("ab");
  console.waitForRow(kIdentifierPrompt + "  ab");
  if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == 0) {
    std::fprintf(gLog, "skipped: this console sends no control events (error %lu)\n",
                 GetLastError());
    console.key('C', 0x03, LEFT_CTRL_PRESSED);
    console.waitExit();
    return kSkipped;
  }
  expectEqual("a Ctrl-C event at an entry: status", console.waitExit(), 0);
  const View kept = console.view();
  if (!kept.shows(kIdentifierPrompt + "  ab*Break*"))
    fail("a Ctrl-C event at an entry left no *Break*:\n" + kept.text());

  if (!console.start(exe)) return 1;
  typeLoad(console, kWorkedExample);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  expectEqual("a Ctrl-C event at the menu: status", console.waitExit(), 130);
  return 0;
}

// The exe prints to printed.txt in the directory it is started in: the file
// gets the probe's two blanks and then the table's bytes, those of the Linux
// build's table (the file `expected`).
void print(Console& console, const std::string& exe, const std::string& expected) {
  DeleteFileW(L"printed.txt");
  console.setSize(80, 25);
  if (!console.start(exe)) return;
  typeLoad(console, kWorkedExample);
  console.type("p");
  console.waitFor("Next: [C]hange [P]rint [Q]uit");
  console.type("q");
  console.waitFor("...press any key");
  console.type("x");
  console.waitExit();
  const std::string printed = fileText("printed.txt");
  if (printed != "  " + fileText(expected))
    fail("printed.txt holds other bytes than the Linux build printed (" +
         std::to_string(printed.size()) + " bytes)");
}

// The exe prints the worked example's table to the printer it was built for;
// the log says which message the Print showed and how long it was from P to
// the menu again: "print * Printing * 1093 ms".
void printOnce(Console& console, const std::string& exe) {
  console.setSize(80, 25);
  if (!console.start(exe)) return;
  typeLoad(console, kWorkedExample);
  console.waitFor("Next: [C]hange [P]rint [Q]uit");
  const auto pressed = std::chrono::steady_clock::now();
  console.type("p");
  std::string seen;
  for (;;) {
    const View screen = console.view();
    std::string shown;
    for (const char* message : {"* Printing *", "* Cannot Print *", "* Print Failed *"})
      if (screen.shows(message)) shown = message;
    if (!shown.empty()) seen = shown;
    if (!seen.empty() && shown.empty() && screen.shows("Next: [C]hange [P]rint [Q]uit")) break;
    if (std::chrono::steady_clock::now() - pressed > std::chrono::seconds(20)) {
      fail("the Print did not end; the console shows:\n" + screen.text());
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - pressed);
  std::fprintf(gLog, "print %s %lld ms\n", seen.c_str(), static_cast<long long>(ms.count()));
  console.type("q");
  console.waitFor("...press any key");
  console.type("x");
  console.waitExit();
}

void loads(Console& console, const std::string& exe, const std::string& path) {
  for (const zanto::Load& load : zanto::readLoads(fileText(path))) {
    console.setSize(80, 25);
    if (!console.start(exe)) return;
    typeLoad(console, load);
    const View table = console.view();
    std::vector<std::uint16_t> chars, attrs;
    for (const CHAR_INFO& cell : table.cells) {
      chars.push_back(static_cast<std::uint16_t>(cell.Char.UnicodeChar));
      attrs.push_back(cell.Attributes);
    }
    std::fputs(zanto::cellsText(chars, attrs, table.width).c_str(), gLog);
    console.type("q");
    console.waitFor("...press any key");
    console.type("x");
    console.waitExit();
  }
}

// Creation of the process to the title's last row on the console, in ms:
// the median of the runs, and the runs one a line.
void startTime(Console& console, const std::string& exe, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    // Blank, so that the last run's screen kept in the user's buffer cannot
    // pass for the title before the program has shown its own.
    console.setBuffer(80, 25);
    const auto started = std::chrono::steady_clock::now();
    if (!console.start(exe)) return;
    while (console.view().row(25).find(zanto::kTitleFooter) == std::string::npos) {
      if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
        fail("the title never came");
        return;
      }
    }
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
    // The keyboard may be read only once the title has stood a moment.
    console.waitFor("Identifier...........[Typical Firearm]");
    int status = -1;
    for (int tries = 0; tries < 20 && status < 0; ++tries) {
      console.key('C', 0x03, LEFT_CTRL_PRESSED);
      status = console.exitWithin(250);
    }
    if (status < 0) console.waitExit();
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::fprintf(gLog, "%.2f\n", sorted[sorted.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: console_driver EXE SCENARIO [ARG]\n");
    return 2;
  }
  const std::string exe = argv[1], scenario = argv[2], arg = argc > 3 ? argv[3] : "";
  if (const char* log = std::getenv("ZANTO_DRIVER_LOG"); log != nullptr && *log != '\0') {
    if (FILE* file = std::fopen(log, "wb")) gLog = file;
  }
  Console console;
  if (scenario == "worked") worked(console, exe, arg);
  else if (scenario == "editing") editing(console, exe);
  else if (scenario == "break") breakAtEntry(console, exe);
  else if (scenario == "sizes") sizes(console, exe);
  else if (scenario == "ctrl-break") {
    if (ctrlBreak(console, exe) == kSkipped) return kSkipped;
  } else if (scenario == "kept") keptBuffer(console, exe);
  else if (scenario == "keys") consoleKeys(console, exe);
  else if (scenario == "ctrl-c-event") {
    if (ctrlCEvent(console, exe) == kSkipped) return kSkipped;
  } else if (scenario == "print") print(console, exe, arg);
  else if (scenario == "print-once") printOnce(console, exe);
  else if (scenario == "loads") loads(console, exe, arg);
  else if (scenario == "start-time") startTime(console, exe, std::max(1, std::atoi(arg.c_str())));
  else fail("no scenario " + scenario);
  std::fflush(gLog);
  return gFailures == 0 ? 0 : 1;
}
