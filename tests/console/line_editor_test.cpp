/*
 * Drives line and number entry with scripted keys and checks the returned value, the echo, the
 * cursor and the beeps. The keys are queued first; lineInput or inputNumber then consumes them up
 * to Enter. A script without Enter ends in ScriptExhausted, which some tests use to look at an
 * unfinished entry. Where the cursor ends up matters because the caller goes on writing there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/support/console_fixture.h"

namespace zanto::test {
namespace {

using Keys = std::vector<Key>;

Keys chars(std::string_view text) {
  Keys keys;
  for (const char c : text) keys.push_back(charKey(static_cast<std::uint8_t>(c)));
  return keys;
}

// These operators let a case read as the sequence typed, such as "abc" + kHome + "X". The sum
// works from left to right, so its first two operands must include a Key or a Keys; two bare
// literals cannot be added.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// clang-format off
Keys operator+(Keys a, Key b) { return a + Keys{b}; }
Keys operator+(std::string_view a, Key b) { return chars(a) + b; }
Keys operator+(Keys a, std::string_view b) { return a + chars(b); }
// clang-format on

class LineEditorTest : public ConsoleTest {
 protected:
  // Types the keys at (5, 1) after the prompt "P>" and ends with Enter.
  std::string enter(const Keys& keys) {
    for (const Key k : keys) script.key(k);
    script.enter();
    console.clearScreen();
    console.locate(5, 1);
    return console.lineInput("P>");
  }
};

// One sequence of keys with all that must be seen after Enter, which leaves the cursor where the
// editing put it.
struct EditCase {
  const char* name;
  Keys keys;
  std::string text;
  int cursorColumn;  // on row 5; the text starts in column 3
  int beeps;
};

TEST_F(LineEditorTest, EditingKeys) {
  // Gives the control character of a letter by subtracting '@': 'K' is 75 - 64 = 11 and ']' is 93
  // - 64 = 29.
  auto c = [](char letter) { return charKey(static_cast<std::uint8_t>(letter - '@')); };
  // The cursor column is 3 plus the cursor's index in the text. In "tab to 8" the text "ab" is
  // filled to index 8 and x follows, so the column is 3 + 9 = 12. Tab stops thus count from the
  // start of the text, not from the screen edge.
  const EditCase cases[] = {
      {"typing", chars("abc"), "abc", 6, 0},
      {"left twice", "abc" + kLeft + kLeft, "abc", 4, 0},
      {"left at start", chars("a") + kLeft + kLeft, "a", 3, 0},
      {"ctrl-] is left", "abc" + c(']'), "abc", 5, 0},
      {"right at end types a blank", "ab" + kRight, "ab ", 6, 0},
      {"ctrl-\\ at end types a blank", "ab" + c('\\'), "ab ", 6, 0},
      {"right inside moves", "ab" + kHome + kRight + "X", "aX", 5, 0},
      {"home overwrites", "abc" + kHome + "X", "Xbc", 4, 0},
      {"ctrl-k is home", "abc" + c('K') + "X", "Xbc", 4, 0},
      {"end", "abc" + kHome + kEnd + "d", "abcd", 7, 0},
      {"ctrl-n is end", "abc" + kHome + c('N') + "d", "abcd", 7, 0},
      {"insert", "abc" + kHome + kIns + "XY", "XYabc", 5, 0},
      {"ctrl-r is insert", "abc" + kHome + c('R') + "X", "Xabc", 4, 0},
      {"insert toggles off", "abc" + kHome + kIns + kIns + "X", "Xbc", 4, 0},
      {"right ends insert", "abc" + kHome + kIns + kRight + "X", "aXc", 5, 0},
      {"ctrl-j ends insert", "abc" + kHome + kIns + c('J') + "X", "Xbc", 4, 0},
      {"backspace keeps insert", "abc" + kLeft + kIns + charKey(kBackspace) + "X", "aXc", 5, 0},
      {"tab keeps insert", "ab" + kHome + kIns + c('I') + "X", "        Xab", 12, 0},
      {"backspace", "abc" + charKey(kBackspace), "ab", 5, 0},
      {"ctrl-h at start deletes the first", "abc" + kHome + c('H'), "bc", 3, 0},
      {"del", "abc" + kHome + kDel, "bc", 3, 0},
      {"del at end", "abc" + kDel, "abc", 6, 0},
      {"ctrl-end", "abcdef" + kHome + kRight + kRight + kCtrlEnd, "ab", 5, 0},
      {"ctrl-e", "abcdef" + kLeft + c('E'), "abcde", 8, 0},
      {"esc clears", "abc" + charKey(kEscape) + "x", "x", 4, 0},
      {"ctrl-u clears", "abc" + c('U'), "", 3, 0},
      {"tab to 8", "ab" + charKey(kTab) + "x", "ab      x", 12, 0},
      {"tab at 8 gives 8 blanks", "abcdefgh" + charKey(kTab), std::string("abcdefgh") + "        ",
       19, 0},
      {"ctrl-left to word start", "one  two--" + kCtrlLeft + "X", "one  Xwo--", 9, 0},
      {"ctrl-left inside a word", "one two" + kLeft + kCtrlLeft, "one two", 7, 0},
      {"ctrl-b twice", "one two" + c('B') + c('B') + "X", "Xne two", 4, 0},
      {"ctrl-right", "one, two" + kHome + kCtrlRight + "X", "one, Xwo", 9, 0},
      {"ctrl-f to end", "one  " + kHome + c('F'), "one  ", 8, 0},
      {"enter in the middle takes all", "abc" + kHome, "abc", 3, 0},
      {"ctrl-j, ctrl-t and f1 ignored", "a" + c('J') + c('T') + extendedKey(scan::f1) + "b", "ab",
       5, 0},
      {"refused keys beep",
       "a" + kUp + extendedKey(scan::down) + extendedKey(scan::ctrlHome) +
           extendedKey(scan::ctrlPageDown) + extendedKey(scan::pageUp) + c('G') + c('L') + c('^') +
           c('_'),
       "a", 4, 9},
      {"other control characters are typed", chars("\x01\x04\x0F\x10\x11\x13\x16\x1A"),
       "\x01\x04\x0F\x10\x11\x13\x16\x1A", 11, 0},
  };
  for (const EditCase& e : cases) {
    SCOPED_TRACE(e.name);
    // The beep counter runs on through all cases, so only the difference belongs to this one.
    const int beepsBefore = script.beeps();
    EXPECT_EQ(enter(e.keys), e.text);
    EXPECT_EQ(screen().row(), 5);
    EXPECT_EQ(screen().column(), e.cursorColumn);
    EXPECT_EQ(script.beeps() - beepsBefore, e.beeps);
    std::string shown = "P>" + e.text;
    // row gives its text without trailing blanks, so they are cut from the expected text too, as
    // in "right at end types a blank".
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(row(5), shown);
  }
}

// The limit is 255 characters. Overwriting in a full text does not lengthen it and is allowed
// silently; inserting would, so the key is dropped with a beep. The beep counts here add up over
// the three entries.
TEST_F(LineEditorTest, The256thCharacterBeepsAndIsDropped) {
  const std::string full(255, 'x');
  EXPECT_EQ(enter(chars(full + "y")), full);
  EXPECT_EQ(script.beeps(), 1);
  EXPECT_EQ(enter(chars(full) + kHome + "y"), "y" + full.substr(1));
  EXPECT_EQ(enter(chars(full) + kHome + kIns + "y"), full);
  EXPECT_EQ(script.beeps(), 2);
}

TEST_F(LineEditorTest, TabNearTheLimitTypesTheBlanksThatFitAndBeepsOnce) {
  struct Case {
    const char* name;
    Keys keys;
    std::string text;
  };
  const std::string full(255, 'x');
  // Tab runs to the next multiple of 8. From 250 that is 256, six blanks of which five fit; from
  // 253 it is three, of which two fit. In the full text nothing can be inserted. However many
  // blanks are lost, there is one beep.
  const Case cases[] = {
      {"at 250 of 6 blanks 5 fit", chars(std::string(250, 'x')) + charKey(kTab),
       std::string(250, 'x') + "     "},
      {"inserting into a full text", chars(full) + kHome + kIns + charKey(kTab), full},
      {"overwriting up to the end", chars(full) + kLeft + kLeft + charKey(kTab),
       full.substr(0, 253) + "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int beepsBefore = script.beeps();
    EXPECT_EQ(enter(c.keys), c.text);
    EXPECT_EQ(script.beeps() - beepsBefore, 1);
  }
}

TEST_F(LineEditorTest, BlanksCoverWhatAShortenedTextLeaves) {
  script.keys("abcdefgh").key(kHome).key(kDel).key(kDel);
  script.key(kEnd).key(charKey(kEscape)).keys("z");
  console.locate(5, 1);
  // No Enter was queued, so the entry is still open when the script runs out and the screen shows
  // the echo as it stands.
  EXPECT_THROW(console.lineInput("P>"), ScriptExhausted);
  // rowText gives all 80 columns, so this also proves that no letter of the longer text is left
  // behind.
  EXPECT_EQ(screen().rowText(5), "P>z" + std::string(77, ' '));
}

TEST_F(LineEditorTest, EnterAloneLeavesTheCursorBehindThePromptForTheDefault) {
  // The cursor has to stay behind the prompt, not move to a new row, so that the caller can write
  // the default value as if it had been typed.
  EXPECT_EQ(enter({}), "");
  console.writeLine("Typical Firearm");
  EXPECT_EQ(row(5), "P>Typical Firearm");
  EXPECT_EQ(screen().row(), 6);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(LineEditorTest, PromptWrapsWithoutFitCheckAndAPendingWrapIsLeftBeforeEditing) {
  // Eleven characters from column 70 end exactly in column 80. The cursor would then hang behind
  // the row, so editing starts at row 6, column 1 instead.
  console.locate(5, 70);
  script.enter();
  console.lineInput(std::string(11, 'p'));
  EXPECT_EQ(row(5), std::string(69, ' ') + std::string(11, 'p'));
  EXPECT_EQ(screen().row(), 6);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(LineEditorTest, EchoWrapsScrollsAndFollowsTheTextStart) {
  console.locate(24, 1);
  // The prompt and 78 letters fill row 24; the next 7 force the screen up by one row. Home must
  // then find the text start on row 23, where Z replaces the first letter.
  script.keys(std::string(78, 'a') + "bcdefgh").key(kHome).keys("Z").enter();
  // Marks rows 1 and 2; a single scroll leaves the 2 on row 1, while two scrolls would lose both.
  screen().cell(1, 1).ch = '1';
  screen().cell(2, 1).ch = '2';
  EXPECT_EQ(console.lineInput("P>"), "Z" + std::string(77, 'a') + "bcdefgh");
  EXPECT_EQ(row(1), "2");
  EXPECT_EQ(row(23), "P>Z" + std::string(77, 'a'));
  EXPECT_EQ(row(24), "bcdefgh");
  EXPECT_EQ(screen().row(), 23);
  EXPECT_EQ(screen().column(), 4);
}

TEST_F(LineEditorTest, TextEndingInColumn80OfTheBottomRowLeavesTheWrapPending) {
  console.locate(24, 1);
  script.keys(std::string(78, 'a')).enter();
  // The mark must survive: filling column 80 of the bottom row alone does not scroll.
  screen().cell(1, 1).ch = '1';
  console.lineInput("P>");
  EXPECT_EQ(row(1), "1");
  EXPECT_EQ(screen().row(), 24);
  // Column 81 stands for a wrap still pending: the row is full, but the cursor has not moved on
  // yet.
  EXPECT_EQ(screen().column(), 81);
  EXPECT_EQ(console.cursorRow(), 24);
}

TEST_F(LineEditorTest, ShrinkingAWrappedTextBlanksTheNextRow) {
  console.locate(5, 1);
  // 85 letters reach 7 columns into row 6. Ctrl-End at the start removes them all, so the echo has
  // to blank the second row as well as the first.
  script.keys(std::string(85, 'a')).key(kHome).key(kCtrlEnd).keys("b").enter();
  EXPECT_EQ(console.lineInput("P>"), "b");
  EXPECT_EQ(row(5), "P>b");
  EXPECT_EQ(row(6), "");
}

TEST_F(LineEditorTest, CtrlCWritesBreakBehindTheTextClosesChannelsAndEndsWithStatus0) {
  channels.openChannel("LPT1:").writeText("x");
  // Typed once the entry has taken the keys before it: typed ahead, it goes first.
  script.keys("abc").key(kHome).wait(10ms).key(charKey(kCtrlC));
  console.locate(5, 1);
  // Caught by hand because EXPECT_THROW would not show the status.
  try {
    console.lineInput("P>");
    FAIL() << "no exit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  // The cursor was at the start after Home, yet the break text goes behind the entry and does not
  // overwrite it.
  EXPECT_EQ(row(5), "P>abc*Break*");
  EXPECT_EQ(row(6), "");
  EXPECT_FALSE(printer.open);
  EXPECT_EQ(printer.sessions, 1);
}

// The break key goes before the keys typed ahead of it, which are never acted on.
TEST_F(LineEditorTest, CtrlCTypedAheadBreaksBeforeTheKeysTypedBeforeIt) {
  channels.openChannel("LPT1:").writeText("x");
  script.keys("abc").key(kLeft).keys("\rdef").key(charKey(kCtrlC)).keys("g");
  console.locate(5, 1);
  EXPECT_THROW(console.lineInput("P>"), ProgramExit);
  EXPECT_EQ(row(5), "P>*Break*");
  EXPECT_FALSE(printer.open);
  // Three letters, the arrow, Enter with def, Ctrl-C and g make 3 + 1 + 4 + 1 + 1 = 10 keys, all
  // still queued.
  EXPECT_EQ(script.keysLeft(), 10U) << "no key was taken";
}

TEST_F(LineEditorTest, CursorIsUnderlineWhileWaitingAndHalfBlockInInsertMode) {
  script.keys("a");
  // Running out of keys makes the editor show the screen and wait, so the last cursor shape is the
  // one it had while waiting.
  EXPECT_THROW(console.lineInput(""), ScriptExhausted);
  EXPECT_EQ(script.lastCursor(), CursorShape::underline);
  script.key(kIns);
  EXPECT_THROW(console.lineInput(""), ScriptExhausted);
  EXPECT_EQ(script.lastCursor(), CursorShape::halfBlock);
  script.key(charKey(kEnter));
  // Once the entry has ended, a plain wait for a key hides the cursor again, even though the entry
  // before it ended in insert mode or underline.
  console.lineInput("");
  EXPECT_THROW(console.waitKey(), ScriptExhausted);
  EXPECT_EQ(script.lastCursor(), CursorShape::hidden);
}

}  // namespace
}  // namespace zanto::test

namespace zanto::test {
namespace {

class NumberEntryTest : public ConsoleTest {
 protected:
  // The text must contain its own Enter. After a refused entry it must also hold the next one,
  // because inputNumber asks again until it gets a number.
  float entered(std::string_view typed) {
    script.keys(typed);
    return console.inputNumber("? ");
  }
};

TEST_F(NumberEntryTest, ValidEntries) {
  struct Case {
    const char* typed;
    float value;
  };
  // Blanks are dropped wherever they stand, so "-2 700" is -2700, and Tab counts as blanks. Both E
  // and D mark an exponent. &H is hexadecimal, and & alone or with O is octal: &17 is 8 + 7 = 15.
  // An empty entry and a value too small for a single both give 0.
  const Case cases[] = {
      {"\r", 0.0F},
      {"   \r", 0.0F},
      {" 1 2 \r", 12.0F},
      {"\t150\r", 150.0F},
      {"-2 700\r", -2700.0F},
      {".35\r", 0.35F},
      {"1E3\r", 1000.0F},
      {"1d3\r", 1000.0F},
      {"&H1F\r", 31.0F},
      {"&17\r", 15.0F},
      {"0.1\r", 0.1F},
      {"1e-50\r", 0.0F},
      {"3.4028235E38\r", 3.4028235E38F},
      {"1.00000005960464477550\r", 1.00000011920928955078F},   // just past the halfway point
      {"3.40282356e38\r", std::numeric_limits<float>::max()},  // below half an ulp beyond
      // Integers round once, to the nearest single: just below half an ulp
      // beyond the largest, and just above half an ulp beyond 2^81.
      {"&HFFFFFF7FFFFFFFFFFFFFFFFFFFFFFFFF\r", std::numeric_limits<float>::max()},
      {"&HFFFFFF40000000000000000000000000\r", std::numeric_limits<float>::max()},
      {"&H200000200000000000001\r", std::ldexp(1.0F, 81) + std::ldexp(1.0F, 58)},
      {"&O1000000010000000000000000001\r", std::ldexp(1.0F, 81) + std::ldexp(1.0F, 58)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entered(c.typed), c.value) << c.typed;
    // Checks that the value was taken at the first attempt; a retry could otherwise go unnoticed.
    EXPECT_EQ(row(1).find("Redo"), std::string::npos) << c.typed;
    console.clearScreen();
  }
}

// A refused entry over two rows gets its messages below the whole text, also
// when Enter was pressed on its first row; an accepted one keeps the cursor.
TEST_F(NumberEntryTest, MessagesGoBelowAWrappedEntryWhereverEnterWasPressed) {
  struct Case {
    std::string typed;
    std::vector<std::string> rows;  // rows 5 on
  };
  // With the prompt, 78 of the 85 digits fit on row 5 and 7 go to row 6.
  const std::string ones(85, '1');
  const Case cases[] = {
      {std::string(85, 'x'), {"? " + std::string(78, 'x'), "xxxxxxx", "Redo from start", "? 7"}},
      {ones + "e39",
       {"? " + ones.substr(0, 78), "1111111e39", "Overflow", "Redo from start", "? 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    console.clearScreen();
    console.locate(5, 1);
    // Home puts the cursor back on the first row, so the refusal comes while text still stands
    // below it. The 7 then ends the repeated question.
    script.keys(c.typed).key(kHome).keys("\r7\r");
    EXPECT_EQ(console.inputNumber("? "), 7.0F);
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(row(5 + static_cast<int>(i)), c.rows[i]);
  }
  console.locate(5, 1);
  // The blanks between the digits push the entry onto a second row but do not count, so the value
  // is 12. The cursor stays at the text start where Enter was pressed.
  script.keys("1" + std::string(85, ' ') + "2").key(kHome).enter();
  EXPECT_EQ(console.inputNumber("? "), 12.0F);
  EXPECT_EQ(screen().row(), 5);
  EXPECT_EQ(screen().column(), 3);
}

TEST_F(NumberEntryTest, RejectedEntriesAreAskedAgainOnANewRow) {
  struct Case {
    const char* typed;
    bool overflow;
  };
  // Text that is no number gets only the request to start again; a number too large for a single
  // gets Overflow first. The last case lies exactly half an ulp beyond the largest single and
  // already overflows, while values just below that are accepted.
  const Case cases[] = {{"12abc", false},
                        {"1,2", false},
                        {"abc", false},
                        {"12!", false},
                        {"-", false},
                        {"1E39", true},
                        {"-1e39", true},
                        {"&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", true},
                        {"1e400", true},
                        {"3.4028236e38", true},
                        {"&HFFFFFF80000000000000000000000000", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    console.clearScreen();
    // The second entry gives the loop inside inputNumber a valid number to end on.
    EXPECT_EQ(entered(std::string(c.typed) + "\r7\r"), 7.0F);
    std::vector<std::string> expected{std::string("? ") + c.typed};
    if (c.overflow) expected.push_back("Overflow");
    expected.push_back("Redo from start");
    expected.push_back("? 7");
    for (int r = 1; r <= static_cast<int>(expected.size()); ++r)
      EXPECT_EQ(row(r), expected[static_cast<std::size_t>(r - 1)]);
  }
}

}  // namespace
}  // namespace zanto::test

namespace zanto::test {
namespace {

TEST_F(LineEditorTest, AnEntryOnRow25RunsOnIntoTheWindowBottom) {
  console.setScrollWindow(8, 23);
  // Row 25 lies outside the window, so it does not scroll. Text that overflows it goes on in row
  // 23, the window's bottom row, after the window has moved up by one.
  console.locate(25, 1);
  // The marks on the window's top two rows show the scroll: afterwards row 8 holds the 9.
  screen().cell(8, 1).ch = '8';
  screen().cell(9, 1).ch = '9';
  script.keys(std::string(78, 'a') + "bc").key(kHome).keys("Z").key(kEnd).enter();
  EXPECT_EQ(console.lineInput("P>"), "Z" + std::string(77, 'a') + "bc");
  // Home has to lead from row 23 back to row 25, and End the other way, although the two rows are
  // not neighbours.
  EXPECT_EQ(row(25), "P>Z" + std::string(77, 'a'));
  EXPECT_EQ(row(23), "bc");
  EXPECT_EQ(row(8), "9");
  EXPECT_EQ(screen().row(), 23);
  EXPECT_EQ(screen().column(), 3);
}

// Wherever the entry's row, Enter behind a text that ends in column 80 leaves
// the wrap pending, so the caller's line end moves one row only.
TEST_F(LineEditorTest, TextEndingInColumn80LeavesTheWrapPendingOnEveryRow) {
  struct Case {
    int row;
    int nextRow;  // where the caller's line end puts the cursor
  };
  // From row 10 the wrap leads to row 11. From row 23 the window scrolls and the row stays 23, and
  // from row 25 the wrap enters the window at its bottom.
  for (const Case c : {Case{10, 11}, Case{23, 23}, Case{25, 23}}) {
    SCOPED_TRACE(c.row);
    console.setScrollWindow(8, 23);
    console.locate(c.row, 1);
    script.keys(std::string(78, 'a')).enter();
    console.lineInput("P>");
    EXPECT_EQ(screen().column(), 81);
    // cursorRow gives the row where the pending wrap will land, not the full row the text ended
    // on.
    EXPECT_EQ(console.cursorRow(), c.nextRow);
    console.writeLine("");
    EXPECT_EQ(screen().row(), c.nextRow);
    EXPECT_EQ(screen().column(), 1);
  }
}

}  // namespace
}  // namespace zanto::test

namespace zanto::test {
namespace {

// Long random edits in small windows and on row 25 must never make the echo
// misuse the screen (an IllegalFunctionCall would end the program).
TEST_F(LineEditorTest, RandomEditsStayInsideTheScreen) {
  const Key pool[] = {
      kLeft,         kRight,           kHome,        kEnd,         kIns,
      kDel,          kCtrlLeft,        kCtrlRight,   kCtrlEnd,     charKey(kBackspace),
      charKey(kTab), charKey(kEscape), charKey('a'), charKey(' '), charKey('b'),
      charKey('1')};
  // The scroll window and the place where the prompt starts. The first window is a single row, so
  // each wrap scrolls the prompt's own row away; the second starts the entry outside its window.
  struct Window {
    int top, bottom, row, col;
  };
  std::uint32_t seed = 12345;
  for (const Window w :
       {Window{5, 5, 5, 70}, Window{8, 23, 25, 40}, Window{1, 25, 25, 1}, Window{23, 24, 24, 3}}) {
    console.setScrollWindow(w.top, w.bottom);
    console.locate(w.row, w.col);
    for (int i = 0; i < 3000; ++i) {
      // A fixed seed and unsigned wraparound make the same sequence on every run, so a failure can
      // be repeated.
      seed = seed * 1103515245U + 12345U;
      // Uses the upper bits because the low bits of such a generator repeat after a short period.
      script.key(pool[(seed >> 16) % std::size(pool)]);
      // Runs of letters outweigh the deleting keys, so the text grows over several rows and meets
      // the length limit.
      if (i % 7 == 0) script.keys("xyzxyzxyz");
    }
    script.enter();
    EXPECT_NO_THROW(console.lineInput("Prompt: ")) << w.top << "-" << w.bottom;
  }
}

TEST_F(LineEditorTest, RandomEditsLeaveTheScreenShowingTheText) {
  // Escape is not in this pool, so the text is not wiped at once and the comparison covers longer
  // entries.
  const Key pool[] = {kLeft,         kRight,       kHome,
                      kEnd,          kIns,         kDel,
                      kCtrlLeft,     kCtrlEnd,     charKey(kBackspace),
                      charKey(kTab), charKey('a'), charKey('b'),
                      charKey('c'),  charKey('d')};
  std::uint32_t seed = 99;
  for (const int startRow : {3, 22, 24}) {
    SCOPED_TRACE(startRow);
    console.clearScreen();
    console.locate(startRow, 1);
    for (int i = 0; i < 2000; ++i) {
      seed = seed * 1103515245U + 12345U;
      script.key(pool[(seed >> 16) % std::size(pool)]);
      if (i % 5 == 0) script.keys("0123456789");
    }
    script.enter();
    const std::string text = console.lineInput("Prompt: ");
    std::string shown;
    // Scrolling may have moved the prompt up, so its row is searched for. Prompt and text have at
    // most 8 + 255 = 263 characters, which is four rows, so the prompt stays on the screen.
    int first = 1;
    while (first < 24 && screen().rowText(first).rfind("Prompt: ", 0) != 0) ++first;
    // Full rows of 80 columns are joined, which undoes the wrapping and gives the prompt and text
    // in one piece.
    for (int r = first; r <= 24; ++r) shown += screen().rowText(r);
    shown.erase(shown.find_last_not_of(' ') + 1);
    std::string expected = "Prompt: " + text;
    // Blanks at the end of the text look the same as empty screen, so both sides are cut before
    // comparing.
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, expected);
  }
}

}  // namespace
}  // namespace zanto::test
