// The real binary, as `make run` builds it (printer "auto": no /dev/lp0 here,
// so the CUPS default destination), in a private tmux server, printing the
// worked example to the queues of a private spooler: twice to one with the
// Generic PDF Printer driver, then to one with the generic PostScript driver,
// then to a raw queue. The user's own client files choose the server and the
// default queue, changed between Prints with `lpoptions -d` as a user would.
#ifdef ZANTO_HAVE_CUPS

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "cp437.h"
#include "scratch_files.h"
#include "support/private_spooler.h"

namespace zanto {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

class Tmux {
 public:
  Tmux() : socket_("zanto-print-" + std::to_string(::getpid())) {}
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

TEST(PrintFromTheProgram, DriverQueuesGetOnePagePerTableAndTheRawQueueTheBytes) {
  if (!Tmux::installed()) GTEST_SKIP() << "tmux is not installed";
  const std::string cupsd = PrivateSpooler::findCupsd();
  if (cupsd.empty()) GTEST_SKIP() << "cupsd not found (Debian package cups)";
  if (::access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "/dev/lp0 exists: auto would print there";

  Listener raw;
  Listener pdfPrinter;
  Listener psPrinter;
  PrivateSpooler spooler(cupsd, raw.port());
  ASSERT_TRUE(spooler.waitUntilAnswering()) << spooler.log();
  ASSERT_TRUE(spooler.addDriverQueue("pdf", kPdfDriver, pdfPrinter.port())) << spooler.log();
  ASSERT_TRUE(spooler.addDriverQueue("ps", kPostScriptDriver, psPrinter.port())) << spooler.log();

  const ScratchDir home;
  std::filesystem::create_directories(home.path() + "/.cups");
  std::ofstream(home.path() + "/.cups/client.conf") << "ServerName " << spooler.server() << "\n";
  const auto chooseDefault = [&](const std::string& queue) {
    return std::system(("HOME=" + home.path() + " lpoptions -h " + spooler.server() + " -d " +
                        queue + " >/dev/null")
                           .c_str());
  };
  ASSERT_EQ(chooseDefault("pdf"), 0);

  const Tmux tmux;
  const std::string program = std::string(ZANTO_BINARY_DIR) + "/zanto-lite";
  ASSERT_EQ(tmux.run("new-session -d -s calc -x 80 -y 25 \"env -i PATH=/usr/bin:/bin HOME=" +
                     home.path() + " TERM=tmux-256color LC_ALL=C.UTF-8 sh -c '" + program +
                     "; echo rc=\\$?; sleep 60'\""),
            0);
  ASSERT_TRUE(tmux.waitFor("Identifier...........[Typical Firearm]")) << tmux.screen();
  tmux.key("Enter");
  ASSERT_TRUE(tmux.waitFor("Ballistic coefficient"));
  tmux.type(".5");
  tmux.key("Enter");
  ASSERT_TRUE(tmux.waitFor("Bullet weight, grains"));
  tmux.type("150");
  tmux.key("Enter");
  ASSERT_TRUE(tmux.waitFor("Standard metro conditions?"));
  tmux.key("y");
  ASSERT_TRUE(tmux.waitFor("Maximum range in yards"));
  tmux.key("Enter");
  ASSERT_TRUE(tmux.waitFor("Muzzle velocity, feet per second"));
  tmux.type("2800");
  tmux.key("Enter");
  ASSERT_TRUE(tmux.waitFor("Next: [C]hange [P]rint [Q]uit")) << tmux.screen();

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

}  // namespace
}  // namespace zanto

#endif  // ZANTO_HAVE_CUPS
