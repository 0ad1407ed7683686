// The real binary, as `make run` builds it (printer "auto": no /dev/lp0 here,
// so the CUPS default destination; where the tree is configured with another
// printer, a copy of it built with "auto"), in a private tmux server, printing the
// worked example to the queues of a private spooler: twice to one with the
// Generic PDF Printer driver, then to one with the generic PostScript driver,
// then to a raw queue. The user's own client files choose the server and the
// default queue, changed between Prints with `lpoptions -d` as a user would.
#ifdef ZANTO_HAVE_CUPS

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "printer/support/fake_ipp_server.h"
#include "printer/support/loopback.h"
#include "printer/support/page_ink.h"
#include "printer/support/private_spooler.h"
#include "testing/scratch_files.h"

namespace zanto {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

class Tmux {
 public:
  // A second server of the same test takes a socket of its own, as the first
  // may still be going away.
  explicit Tmux(const std::string& tag = "")
      : socket_("zanto-print-" + std::to_string(::getpid()) + tag) {}
  ~Tmux() { run("kill-server >/dev/null 2>&1"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  static bool installed() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }
  int run(const std::string& arguments) const {
    return std::system(("tmux -L " + socket_ + " -f /dev/null " + arguments).c_str());
  }
  void type(const std::string& text) const { run("send-keys -t calc -l '" + text + "'"); }
  void key(const std::string& name) const { run("send-keys -t calc " + name); }
  std::string screen() const {
    return commandOutput("tmux -L " + socket_ + " -f /dev/null capture-pane -p -t calc");
  }
  // The program: the one child of the pane's shell.
  int programPid() const {
    const std::string pane =
        commandOutput("tmux -L " + socket_ + " -f /dev/null display -p -t calc '#{pane_pid}'");
    return std::atoi(commandOutput("pgrep -P " + pane).c_str());
  }
  bool waitFor(const std::string& text) const {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (screen().find(text) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  std::string socket_;
};

// Blanks at the ends of lines put nothing on paper; the screen's copy of the
// table has none.
std::string withoutTrailingBlanks(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = text.substr(start, end - start);
    out += line.substr(0, line.find_last_not_of(' ') + 1) + "\r\n";
  }
  return out + text.substr(start);
}

// The worked example as a printer gets it: after the probe's two blanks and
// three empty lines, the screen's table with the zero-data caption as a
// plain rule, CR LF line ends, and three empty lines after it.
std::string expectedFirstTable() {
  std::ifstream in(std::string(ZANTO_SOURCE_DIR) + "/tests/e2e/worked_example.txt");
  std::string text = "  \r\n\r\n\r\n";
  for (std::string line; std::getline(in, line);) {
    if (line.find(" Zero Data ") != std::string::npos) line = std::string(80, '-');
    text += line + "\r\n";
  }
  return withoutTrailingBlanks(text + "\r\n\r\n\r\n");
}

// Starts the program as `make run` builds it, with the user's home and any
// more variables given (NAME=VALUE, blank-separated), and enters the worked
// example up to the Next menu.
::testing::AssertionResult startWithTheWorkedExample(const Tmux& tmux, const std::string& home,
                                                     const std::string& environment = "") {
  const std::string program = ZANTO_PRINT_PROGRAM;
  // exec: whichever shell tmux runs the command with (dash forks where bash
  // would exec), the pane's process is then the shell whose child is the
  // program, as programPid() takes it.
  if (tmux.run("new-session -d -s calc -x 80 -y 25 \"exec env -i PATH=/usr/bin:/bin HOME=" + home +
               " TERM=tmux-256color LC_ALL=C.UTF-8 " + environment + " sh -c '" + program +
               "; echo rc=\\$?; sleep 60'\"") != 0)
    return ::testing::AssertionFailure() << "tmux did not start";
  const auto step = [&](const char* prompt, const std::string& typed, const char* key) {
    if (!tmux.waitFor(prompt)) return false;
    if (!typed.empty()) tmux.type(typed);
    tmux.key(key);
    return true;
  };
  if (!step("Identifier...........[Typical Firearm]", "", "Enter") ||
      !step("Ballistic coefficient", ".5", "Enter") ||
      !step("Bullet weight, grains", "150", "Enter") ||
      !step("Standard metro conditions?", "", "y") ||
      !step("Maximum range in yards", "", "Enter") ||
      !step("Muzzle velocity, feet per second", "2800", "Enter") ||
      !tmux.waitFor("Next: [C]hange [P]rint [Q]uit"))
    return ::testing::AssertionFailure() << tmux.screen();
  return ::testing::AssertionSuccess();
}

// The spooler as the user's own client files name it: the server, and the
// default queue and queue options lpoptions writes (as root it writes the
// system's file, here pointed at the user's).
class UserFiles {
 public:
  explicit UserFiles(const PrivateSpooler& spooler) : server_(spooler.server()) {
    std::filesystem::create_directories(home_.path() + "/.cups");
    std::ofstream(home_.path() + "/.cups/client.conf") << "ServerName " << server_ << "\n";
  }
  const std::string& home() const { return home_.path(); }
  int lpoptions(const std::string& arguments) const {
    return std::system(("HOME=" + home() + " CUPS_SERVERROOT=" + home() + "/.cups lpoptions -h " +
                        server_ + " " + arguments + " >/dev/null")
                           .c_str());
  }

 private:
  ScratchDir home_;
  std::string server_;
};

// Why the program cannot print to a private spooler on this machine, or empty.
std::string whyTheProgramCannotPrintHere() {
  if (!Tmux::installed()) return "tmux is not installed";
  if (PrivateSpooler::findCupsd().empty()) return "cupsd not found (Debian package cups)";
  if (::access("/dev/lp0", F_OK) == 0) return "/dev/lp0 exists: auto would print there";
  return "";
}

TEST(PrintFromTheProgram, DriverQueuesGetOnePagePerTableAndTheRawQueueTheBytes) {
  if (const std::string why = whyTheProgramCannotPrintHere(); !why.empty()) GTEST_SKIP() << why;
  const std::string cupsd = PrivateSpooler::findCupsd();

  Listener raw;
  Listener pdfPrinter;
  Listener psPrinter;
  PrivateSpooler spooler(cupsd, raw.port());
  ASSERT_TRUE(spooler.waitUntilAnswering()) << spooler.log();
  ASSERT_TRUE(spooler.addDriverQueue("pdf", kPdfDriver, pdfPrinter.port())) << spooler.log();
  ASSERT_TRUE(spooler.addDriverQueue("ps", kPostScriptDriver, psPrinter.port())) << spooler.log();

  const UserFiles user(spooler);
  const auto chooseDefault = [&](const std::string& queue) {
    return user.lpoptions("-d " + queue);
  };
  ASSERT_EQ(chooseDefault("pdf"), 0);

  const Tmux tmux;
  ASSERT_TRUE(startWithTheWorkedExample(tmux, user.home()));

  // The first table of a page, then the second, which ends in a form feed.
  std::string secondTable;
  for (int print = 1; print <= 2; ++print) {
    SCOPED_TRACE("print " + std::to_string(print));
    const auto pressed = Clock::now();
    tmux.key("p");
    const std::optional<std::string> pdf = pdfPrinter.nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(pdf.has_value()) << spooler.log() << tmux.screen();
    ::testing::Test::RecordProperty("print_key_to_printer_ms_" + std::to_string(print),
                                    std::to_string(Ms(Clock::now() - pressed).count()));
    EXPECT_EQ(pdfPageCount(*pdf), 1);
    const std::string kept = spooler.lastKeptDocument();
    if (print == 1) {
      EXPECT_EQ(withoutTrailingBlanks(kept), expectedFirstTable());
    } else {
      // The form feed that ends the page is the job's end on a page printer.
      EXPECT_TRUE(kept.ends_with(std::string(80, '=') + "\r\n")) << kept;
      secondTable = kept;
    }
    EXPECT_EQ(kept.find('\f'), std::string::npos);
  }
  EXPECT_EQ(raw.nextJob(std::chrono::seconds(0)), std::nullopt);

  // The next page's first table, on paper through the PostScript driver.
  ASSERT_EQ(chooseDefault("ps"), 0);
  tmux.key("p");
  const std::optional<std::string> ps = psPrinter.nextJob(std::chrono::seconds(60));
  ASSERT_TRUE(ps.has_value()) << spooler.log() << tmux.screen();
  EXPECT_EQ(postScriptPageCount(*ps), 1) << ps->substr(0, 200);
  EXPECT_EQ(withoutTrailingBlanks(spooler.lastKeptDocument()), expectedFirstTable());

  // Its second table on a raw queue: the code-page bytes, and the form feed
  // that a page printer's document leaves out.
  ASSERT_EQ(chooseDefault("table"), 0);
  tmux.key("p");
  const std::optional<std::string> bytes = raw.nextJob(std::chrono::seconds(30));
  ASSERT_TRUE(bytes.has_value()) << spooler.log() << tmux.screen();
  EXPECT_EQ(*bytes, cp437FromUtf8(secondTable) + "\f\r\n");
  EXPECT_NE(bytes->find("60\xF8"
                        "F"),
            std::string::npos);
  EXPECT_EQ(pdfPrinter.nextJob(std::chrono::seconds(0)), std::nullopt);

  tmux.key("q");
  ASSERT_TRUE(tmux.waitFor("...press any key"));
  tmux.key("x");
  ASSERT_TRUE(tmux.waitFor("rc="));
  EXPECT_NE(tmux.screen().find("rc=0"), std::string::npos) << tmux.screen();
}

// The lines of the table on the screen that hold something: all but the menu.
int screenTableLines(const std::string& screen) {
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = screen.substr(start, end - start);
    if (line.find_first_not_of(' ') != std::string::npos && !line.starts_with("Next: ")) ++lines;
  }
  return lines;
}

struct PrintSeen {
  double ms = 0;  // from the Print key to the Next menu back without a message
  std::vector<std::string> messages;
};

PrintSeen pressPrint(const Tmux& tmux) {
  const std::string kMessages[] = {"* Printing *", "* Print Failed *", "* Cannot Print *"};
  PrintSeen seen;
  const auto pressed = Clock::now();
  tmux.key("p");
  while (Clock::now() - pressed < std::chrono::seconds(30)) {
    const std::string screen = tmux.screen();
    bool any = false;
    for (const std::string& message : kMessages) {
      if (screen.find(message) == std::string::npos) continue;
      any = true;
      if (seen.messages.empty() || seen.messages.back() != message)
        seen.messages.push_back(message);
    }
    if (!any && !seen.messages.empty() && screen.find("Next: [C]hange") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  seen.ms = Ms(Clock::now() - pressed).count();
  return seen;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// An office's A4 printer: the 1000-yard table, as the screen shows it, line for
// line on the page; the user's own cpi wins; a good print's time, and what a
// failing filter, a printer switched off and a printer out of paper show.
TEST(PrintFromTheProgram, ThousandYardTableOnA4TheUsersOptionsAndWhatEachOutcomeShows) {
  if (const std::string why = whyTheProgramCannotPrintHere(); !why.empty()) GTEST_SKIP() << why;
  const std::string cupsd = PrivateSpooler::findCupsd();

  Listener raw;
  Listener office;
  Listener spare;
  PrivateSpooler spooler(cupsd, raw.port());
  ASSERT_TRUE(spooler.waitUntilAnswering()) << spooler.log();
  const std::string broken = spooler.addFile(
      "broken", "#!/bin/sh\ncat >/dev/null\necho 'ERROR: out of order' >&2\nexit 1\n", 0755);
  const std::string paper =
      spooler.addFile("paper-out", "#!/bin/sh\necho 'STATE: +media-empty-error' >&2\ncat\n", 0755);
  ASSERT_TRUE(spooler.addDriverQueue("a4", kPdfDriver, office.port(), "PageSize=A4"))
      << spooler.log();
  ASSERT_TRUE(spooler.addDriverQueue("broken", spooler.pdfDriverWithFilter(broken), spare.port()));
  ASSERT_TRUE(spooler.addDriverQueue("paper", spooler.pdfDriverWithFilter(paper), spare.port()));
  // A printer switched off: nothing listens at its address.
  ASSERT_TRUE(spooler.addDriverQueue("off", kPdfDriver, freeLoopbackPort()));
  const UserFiles user(spooler);
  ASSERT_EQ(user.lpoptions("-d a4"), 0);

  const Tmux tmux;
  ASSERT_TRUE(startWithTheWorkedExample(tmux, user.home()));
  tmux.key("c");
  ASSERT_TRUE(tmux.waitFor("Change: [M]etro"));
  tmux.key("r");
  ASSERT_TRUE(tmux.waitFor("Maximum range in yards"));
  tmux.type("1000");
  tmux.key("Enter");
  ASSERT_TRUE(tmux.waitFor(" 1000 ")) << tmux.screen();
  ASSERT_TRUE(tmux.waitFor("Next: [C]hange [P]rint [Q]uit"));
  const int lines = screenTableLines(tmux.screen());
  EXPECT_EQ(lines, 22) << tmux.screen();

  for (const char* cpi : {"", "15"}) {
    SCOPED_TRACE(std::string("cpi ") + cpi);
    if (*cpi != '\0') {
      ASSERT_EQ(user.lpoptions(std::string("-p a4 -o cpi=") + cpi), 0);
    }
    const PrintSeen seen = pressPrint(tmux);
    EXPECT_EQ(seen.messages, (std::vector<std::string>{"* Printing *"}));
    const std::optional<std::string> page = office.nextJob(std::chrono::seconds(60));
    ASSERT_TRUE(page.has_value()) << spooler.log();
    const PageInk ink = pdfFirstPageInk(*page);
    if (*cpi == '\0') {  // kept to be looked at
      EXPECT_TRUE(
          pdfFirstPageToPng(*page, std::string(ZANTO_BINARY_DIR) + "/printed-a4-1000-yards.png"));
    }
    EXPECT_EQ(ink.lines, lines);
    EXPECT_GE(ink.left, 18);
    EXPECT_GE(ink.right, 18);
    EXPECT_GE(ink.top, 36);
    EXPECT_GE(ink.bottom, 36);
    EXPECT_EQ(spooler.jobAttribute(spooler.lastJobId(), "cpi"), *cpi != '\0' ? cpi : "12");
  }
  ASSERT_EQ(user.lpoptions("-p a4 -r cpi"), 0);

  std::vector<double> good;
  for (int print = 0; print < 20; ++print) {
    good.push_back(pressPrint(tmux).ms);
    ASSERT_TRUE(office.nextJob(std::chrono::seconds(60)).has_value()) << spooler.log();
  }
  ::testing::Test::RecordProperty("good_print_median_ms", std::to_string(median(good)));
  ::testing::Test::RecordProperty("good_print_max_ms",
                                  std::to_string(*std::max_element(good.begin(), good.end())));

  ASSERT_EQ(user.lpoptions("-d broken"), 0);
  const PrintSeen failed = pressPrint(tmux);
  EXPECT_EQ(failed.messages, (std::vector<std::string>{"* Printing *", "* Print Failed *"}));
  EXPECT_EQ(spooler.activeJobs(), 0);
  ::testing::Test::RecordProperty("failing_filter_ms", std::to_string(failed.ms));

  // The spooler keeps trying a printer it cannot reach and reports nothing
  // wrong: the job is on its way when the time it is followed is up.
  ASSERT_EQ(user.lpoptions("-d off"), 0);
  const PrintSeen waiting = pressPrint(tmux);
  EXPECT_EQ(waiting.messages, (std::vector<std::string>{"* Printing *"}));
  EXPECT_EQ(spooler.activeJobs(), 1);
  ::testing::Test::RecordProperty("printer_off_ms", std::to_string(waiting.ms));
  EXPECT_EQ(spooler.admin("cancel -a", "off"), 0);

  // The filter says the paper ran out while it prints, and nothing says it is
  // back: left on the idle queue, that refuses no later Print.
  ASSERT_EQ(user.lpoptions("-d paper"), 0);
  pressPrint(tmux);
  for (int i = 0; i < 300 && spooler.activeJobs() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const PrintSeen afterPaperOut = pressPrint(tmux);
  EXPECT_EQ(afterPaperOut.messages, (std::vector<std::string>{"* Printing *"}));
  ::testing::Test::RecordProperty("after_paper_out_ms", std::to_string(afterPaperOut.ms));

  tmux.key("q");
  ASSERT_TRUE(tmux.waitFor("...press any key"));
  tmux.key("x");
  ASSERT_TRUE(tmux.waitFor("rc="));
  EXPECT_NE(tmux.screen().find("rc=0"), std::string::npos) << tmux.screen();
}

// On the table's menu, with a server that takes the connection and never
// answers: P shows "* Cannot Print *" by the probe's deadline, and a SIGTERM
// while a second Print waits ends the program at once. Both times are kept
// as the test's properties.
void printToSilentServerThenTerminate(const Tmux& tmux, const std::string& messageProperty,
                                      const std::string& exitProperty) {
  const auto pressed = Clock::now();
  tmux.key("p");
  ASSERT_TRUE(tmux.waitFor("* Cannot Print *")) << tmux.screen();
  const auto answered = Clock::now() - pressed;
  ::testing::Test::RecordProperty(messageProperty, std::to_string(Ms(answered).count()));
  EXPECT_LT(answered, std::chrono::seconds(5));  // a hang guard; the deadline is 2 s
  ASSERT_TRUE(tmux.waitFor("Next: [C]hange [P]rint [Q]uit"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the message's two seconds

  const int program = tmux.programPid();
  ASSERT_GT(program, 0);
  tmux.key("p");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto signalled = Clock::now();
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  ASSERT_TRUE(tmux.waitFor("rc=")) << tmux.screen();
  const auto ended = Clock::now() - signalled;
  ::testing::Test::RecordProperty(exitProperty, std::to_string(Ms(ended).count()));
  // A hang guard, under the library's own second-long wait for a go-ahead.
  EXPECT_LT(ended, std::chrono::milliseconds(500));
  EXPECT_NE(tmux.screen().find("rc=143"), std::string::npos) << tmux.screen();
}

// A server that takes the connection and never answers (a wedged cupsd, a
// firewall that accepts): Print says it cannot print within its deadline,
// and SIGTERM or closing the window while it waits ends the program at
// once, with no job made.
TEST(PrintFromTheProgram, SilentServerCannotPrintInTimeAndSigtermOrHangUpEndsTheWait) {
  if (const std::string why = whyTheProgramCannotPrintHere(); !why.empty()) GTEST_SKIP() << why;
  const std::string cupsd = PrivateSpooler::findCupsd();

  Listener raw;
  PrivateSpooler spooler(cupsd, raw.port());
  ASSERT_TRUE(spooler.waitUntilAnswering()) << spooler.log();
  const std::string direct = spooler.server();
  HostileServer silent(std::atoi(direct.substr(direct.rfind(':') + 1).c_str()),
                       ServerFault::silent);
  const UserFiles user(spooler);
  std::ofstream(user.home() + "/.cups/client.conf") << "ServerName " << silent.server() << "\n";

  const Tmux tmux;
  ASSERT_TRUE(startWithTheWorkedExample(tmux, user.home()));
  printToSilentServerThenTerminate(tmux, "silent_server_key_to_message_ms",
                                   "silent_server_sigterm_to_exit_ms");
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  // Closing the window while Print waits: the hang-up ends the program too.
  tmux.run("kill-server >/dev/null 2>&1");
  const Tmux again("-again");
  ASSERT_TRUE(startWithTheWorkedExample(again, user.home()));
  const int second = again.programPid();
  ASSERT_GT(second, 0);
  again.key("p");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto closed = Clock::now();
  again.run("kill-window -t calc");
  const auto running = [second] {
    const std::string stat = fileContents("/proc/" + std::to_string(second) + "/stat");
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && stat.size() > name + 2 && stat[name + 2] != 'Z';
  };
  while (running() && Clock::now() - closed < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::testing::Test::RecordProperty("silent_server_hangup_to_exit_ms",
                                  std::to_string(Ms(Clock::now() - closed).count()));
  EXPECT_FALSE(running());  // not the two minutes of the library's own waits

  const std::vector<int> operations = silent.operations();
  EXPECT_FALSE(operations.empty());
  EXPECT_EQ(std::find(operations.begin(), operations.end(), IPP_OP_CREATE_JOB), operations.end());
}

// A server that keeps no job history forgets each job once it is printed:
// both Prints show only "* Printing *", and the page count goes on, so the
// second table ends its page with a form feed.
TEST(PrintFromTheProgram, ServerWithoutJobHistoryPrintsAndKeepsThePageCount) {
  if (const std::string why = whyTheProgramCannotPrintHere(); !why.empty()) GTEST_SKIP() << why;
  const std::string cupsd = PrivateSpooler::findCupsd();

  Listener raw;
  PrivateSpooler spooler(cupsd, raw.port(), "", "PreserveJobHistory No\n");
  ASSERT_TRUE(spooler.waitUntilAnswering()) << spooler.log();
  const UserFiles user(spooler);
  const Tmux tmux;
  ASSERT_TRUE(startWithTheWorkedExample(tmux, user.home()));
  std::vector<std::string> tables;
  for (int print = 1; print <= 2; ++print) {
    SCOPED_TRACE("print " + std::to_string(print));
    const PrintSeen seen = pressPrint(tmux);
    EXPECT_EQ(seen.messages, std::vector<std::string>{"* Printing *"}) << spooler.log();
    const std::optional<std::string> bytes = raw.nextJob(std::chrono::seconds(10));
    ASSERT_TRUE(bytes.has_value()) << spooler.log() << tmux.screen();
    tables.push_back(*bytes);
  }
  EXPECT_TRUE(tables[0].ends_with("\r\n\r\n\r\n")) << tables[0];
  EXPECT_TRUE(tables[1].ends_with("\f\r\n")) << tables[1];
  EXPECT_EQ(spooler.lastJobId(), 0);  // the server kept neither job
}

// The user's client settings ask for encryption, by the environment or in
// client.conf, and the server takes the connection and never answers: the
// message still comes by the probe's deadline, and a SIGTERM while Print
// waits still ends the program at once.
TEST(PrintFromTheProgram, SilentServerUnderEachClientEncryptionSetting) {
  if (const std::string why = whyTheProgramCannotPrintHere(); !why.empty()) GTEST_SKIP() << why;
  const std::string cupsd = PrivateSpooler::findCupsd();

  Listener raw;
  PrivateSpooler spooler(cupsd, raw.port());
  ASSERT_TRUE(spooler.waitUntilAnswering()) << spooler.log();
  const std::string direct = spooler.server();
  HostileServer silent(std::atoi(direct.substr(direct.rfind(':') + 1).c_str()),
                       ServerFault::silent);
  struct Setting {
    const char* name;
    const char* environment;
    const char* clientConf;
  };
  const Setting settings[] = {
      {"environment_required", "CUPS_ENCRYPTION=Required", ""},
      {"environment_always", "CUPS_ENCRYPTION=Always", ""},
      {"client_conf_required", "", "Encryption Required\n"},
  };
  for (const Setting& setting : settings) {
    SCOPED_TRACE(setting.name);
    const UserFiles user(spooler);
    std::ofstream(user.home() + "/.cups/client.conf") << "ServerName " << silent.server() << "\n"
                                                      << setting.clientConf;
    const Tmux tmux(std::string("-") + setting.name);
    ASSERT_TRUE(startWithTheWorkedExample(tmux, user.home(), setting.environment));
    printToSilentServerThenTerminate(tmux,
                                     std::string("encryption_key_to_message_ms_") + setting.name,
                                     std::string("encryption_sigterm_to_exit_ms_") + setting.name);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }
  // Nothing of a request went out in the clear.
  for (const std::string& opening : silent.openings())
    EXPECT_FALSE(opening.starts_with("POST ")) << opening;
}

}  // namespace
}  // namespace zanto

#endif  // ZANTO_HAVE_CUPS
