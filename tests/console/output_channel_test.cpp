/*
 * Checks the bytes an output channel sends to a printer and the way a screen channel moves the
 * cursor it shares with the console. The tests open a channel by device name, write or tab on it,
 * then compare what a MemoryPrinterSink collected or what stands in the screen's rows. The printer
 * tests close their channels as well, because the end of a session belongs to the closing, and
 * takePrinterFailure is asked after it. The main difference between the devices is the full line:
 * the printer ends it at once, while the screen keeps the wrap pending.
 */
#include "console/output_channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/support/console_fixture.h"
#include "testing/memory_printer_sink.h"

namespace zanto::test {
namespace {

using ChannelTest = ConsoleTest;

const std::string kCrLf = "\r\n";

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST_F(ChannelTest, PrinterLineEndsAndTabStops) {
  struct Case {
    const char* name;
    std::function<void(OutputChannel&)> write;
    std::string bytes;
    // Characters already on the line, so 0 at its start. tabTo counts columns from 1 instead,
    // which is why tabTo(9) arrives at position 8.
    int position;
  };
  const std::string eighty(80, 'x');
  // The 80th character ends a printer line, so a writeLine of 80 characters sends two line ends.
  // Tab stops are taken modulo 80: 85 leaves 5, hence 4 blanks.
  const Case cases[] = {
      {"80 characters and a line end give an empty line",
       [&](OutputChannel& ch) { ch.writeLine(eighty); }, eighty + kCrLf + kCrLf, 0},
      {"80 characters end the line by themselves",
       [&](OutputChannel& ch) { ch.writeText(eighty + "y"); }, eighty + kCrLf + "y", 1},
      {"a carriage return gets its line feed", [](OutputChannel& ch) { ch.writeText("a\rbc"); },
       "a" + kCrLf + "bc", 2},
      {"a line feed alone leaves the position", [](OutputChannel& ch) { ch.writeText("ab\n"); },
       "ab\n", 2},
      {"writeLine", [](OutputChannel& ch) { ch.writeLine("ab"); }, "ab" + kCrLf, 0},
      {"tab past the stop ends the line first",
       [](OutputChannel& ch) {
         ch.writeText(blanks(20));
         ch.tabTo(9);
       },
       blanks(20) + kCrLf + blanks(8), 8},
      {"tab at the stop sends nothing",
       [](OutputChannel& ch) {
         ch.writeText(blanks(8));
         ch.tabTo(9);
       },
       blanks(8), 8},
      {"tab before the stop",
       [](OutputChannel& ch) {
         ch.writeText("ab");
         ch.tabTo(6);
       },
       "ab   ", 5},
      {"tab below 1 counts as 1", [](OutputChannel& ch) { ch.tabTo(-3); }, "", 0},
      {"tab beyond 80 wraps", [](OutputChannel& ch) { ch.tabTo(85); }, blanks(4), 4},
      {"tab to 160 counts as 1",
       [](OutputChannel& ch) {
         ch.writeText("a");
         // 160 modulo 80 leaves 0, which counts as column 1. The "a" is already past it, so a line
         // end goes out and no blanks follow.
         ch.tabTo(160);
       },
       "a" + kCrLf, 0},
      {"form feed leaves the position",
       [](OutputChannel& ch) {
         ch.writeText("abc\f");
         // The form feed was not counted, so position 3 is already column 4 and the tab adds
         // nothing.
         ch.tabTo(4);
       },
       "abc\f", 3},
      {"backspace steps back, not below 0", [](OutputChannel& ch) { ch.writeText("\bab\b"); },
       "\bab\b", 1},
      {"fit check on the printer",
       [](OutputChannel& ch) {
         ch.writeText(blanks(76));
         // Only 4 columns are left for 5 characters, so the line end comes before the whole text.
         ch.writeText("abcde");
       },
       blanks(76) + kCrLf + "abcde", 5},
      {"picture text runs on at the printer's line end",
       [](OutputChannel& ch) {
         ch.writeText(blanks(76));
         ch.writeText("abcde", false);
       },
       blanks(76) + "abcd" + kCrLf + "e", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink outlives the single case; without this the bytes of earlier cases would be compared
    // too.
    printer.bytes.clear();
    OutputChannel& channel = channels.openChannel("LPT1:");
    EXPECT_TRUE(channel.onPrinter());
    c.write(channel);
    EXPECT_EQ(printer.bytes, c.bytes);
    EXPECT_EQ(channel.position(), c.position);
    channels.closeAllChannels();
  }
}

TEST_F(ChannelTest, PrinterSessionOpensWithTheFirstByteAndClosesWithTheChannel) {
  channels.openChannel("LPT1:");
  channels.closeAllChannels();
  EXPECT_EQ(printer.sessions, 0);
  EXPECT_EQ(printer.bytes, "");
  OutputChannel& channel = channels.openChannel("LPT1:");
  channel.writeText("a");
  EXPECT_TRUE(printer.open);
  channels.closeAllChannels();
  EXPECT_FALSE(printer.open);
  // Still one session: the channel that was opened and closed without a byte did not start any.
  EXPECT_EQ(printer.sessions, 1);
  EXPECT_FALSE(channels.takePrinterFailure());
}

TEST_F(ChannelTest, ARefusedByteFailsTheChannelAndNothingMoreIsSent) {
  MemoryPrinterSink dead;
  dead.failAfter = 0;  // refuses every byte
  Channels deadChannels(console, dead);
  OutputChannel& channel = deadChannels.openChannel("LPT1:");
  channel.writeLine(std::string(200, 'x'));
  channel.tabTo(40);
  EXPECT_TRUE(channel.failed());
  // The channel remembers the first refusal: the other 199 characters, the line ends and the tab
  // are not even offered.
  EXPECT_EQ(dead.offered, 1);
  deadChannels.closeAllChannels();
  EXPECT_EQ(dead.ends, 1);
  EXPECT_TRUE(deadChannels.takePrinterFailure());
  // Taking the failure also resets it, so one failure is reported once.
  EXPECT_FALSE(deadChannels.takePrinterFailure());
}

TEST_F(ChannelTest, PrinterFailuresAtBeginAndAfterSomeBytes) {
  printer.failAfter = 3;
  OutputChannel& channel = channels.openChannel("LPT1:");
  channel.writeText("abcdef");
  EXPECT_EQ(printer.bytes, "abc");
  EXPECT_TRUE(channel.failed());
  channels.closeAllChannels();
  EXPECT_TRUE(channels.takePrinterFailure());

  MemoryPrinterSink unreachable;
  unreachable.failBegin = true;
  Channels other(console, unreachable);
  // A printer that cannot be started does not make writeLine throw; the failure waits for
  // takePrinterFailure.
  other.openChannel("LPT1:").writeLine("abc");
  other.closeAllChannels();
  EXPECT_EQ(unreachable.bytes, "");
  EXPECT_EQ(unreachable.sessions, 0);
  EXPECT_TRUE(other.takePrinterFailure());
}

TEST_F(ChannelTest, ScreenChannelSharesTheConsoleCursor) {
  console.locate(3, 10);
  OutputChannel& channel = channels.openChannel("SCRN:");
  EXPECT_FALSE(channel.onPrinter());
  // A screen channel has no count of its own at the start: column 10 of the cursor is position 9.
  EXPECT_EQ(channel.position(), 9);
  EXPECT_EQ(row(3), "");
  channel.writeLine("ab");
  EXPECT_EQ(row(3), blanks(9) + "ab");
  EXPECT_EQ(channel.position(), 0);
  EXPECT_EQ(screen().row(), 4);
}

TEST_F(ChannelTest, ScreenTabAfterAFullRowMovesOneRowDown) {
  console.locate(3, 1);
  OutputChannel& channel = channels.openChannel("SCRN:");
  channel.writeText(std::string(80, '-'));
  EXPECT_EQ(channel.position(), 80);
  // Position 80 is past the stop, so the tab goes to the next row. The pending wrap must not add
  // another one, or "x" would land in row 5.
  channel.tabTo(9);
  channel.writeText("x");
  EXPECT_EQ(row(4), blanks(8) + "x");
  EXPECT_EQ(channel.position(), 9);
}

TEST_F(ChannelTest, ScreenPictureTextWrapsWhileAFittedTextMovesToTheNextRow) {
  console.setColor(15, 0);
  OutputChannel& channel = channels.openChannel("SCRN:");
  console.locate(3, 77);
  channel.writeText("12345678", false);
  EXPECT_EQ(row(3), blanks(76) + "1234");
  EXPECT_EQ(row(4), "5678");
  EXPECT_EQ(screen().cell(4, 1).attr, (Attribute{15, 0, false}));
  console.locate(6, 77);
  // Columns 77 to 80 hold 4 of the 8 characters, so with the fit check on the text moves to row 7
  // as a whole and row 6 stays empty.
  channel.writeText("12345678");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "12345678");
}

TEST_F(ChannelTest, ScreenTabStops) {
  OutputChannel& channel = channels.openChannel("SCRN:");
  console.locate(3, 1);
  channel.tabTo(9);
  channel.writeText("a");
  channel.tabTo(56);
  channel.writeText("b");
  // Column 9 lies behind the cursor, which is at column 57 after "b", so the tab goes on in row 4.
  channel.tabTo(9);
  channel.writeText("c");
  EXPECT_EQ(row(3), blanks(8) + "a" + blanks(46) + "b");
  EXPECT_EQ(row(4), blanks(8) + "c");
}

TEST_F(ChannelTest, UnknownDeviceIsIllegal) {
  EXPECT_THROW(channels.openChannel("COM1:"), IllegalFunctionCall);
}

}  // namespace
}  // namespace zanto::test
