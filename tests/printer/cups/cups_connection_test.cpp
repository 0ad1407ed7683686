// Print against a print server gone wrong: a loopback server in front of a
// private cupsd that stops answering, trickles, lies about lengths, hangs up
// mid-answer or answers what no server should. Whatever it does, the probe
// and the job end by their deadlines, a signal ends any wait at once, and no
// job is made after it. The times are recorded, not asserted: the bounds
// below only catch a wait that does not end.
#ifdef ZANTO_HAVE_CUPS

#include "printer/cups/printer_cups.h"
#include "terminal/curses/terminal_restore.h"
#include "testing/scratch_files.h"

#include "printer/support/fake_ipp_server.h"
#include "printer/support/loopback.h"
#include "printer/support/private_spooler.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace zanto {
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

const char* nameOf(ServerFault fault) {
  switch (fault) {
    case ServerFault::silent: return "silent";
    case ServerFault::neverReads: return "never reads";
    case ServerFault::trickle: return "trickle";
    case ServerFault::fastTrickle: return "fast trickle";
    case ServerFault::longLength: return "long Content-Length";
    case ServerFault::closeMidAnswer: return "closes mid-answer";
    case ServerFault::jobNotFound: return "job not found";
    case ServerFault::negativeJobId: return "negative job id";
  }
  return "";
}

bool hasOperation(const std::vector<int>& operations, int operation) {
  return std::find(operations.begin(), operations.end(), operation) != operations.end();
}

// A real SIGTERM to the process, caught by the program's own handlers: the
// flag, the byte on the wake pipe and the spooler's socket shut down. Or the
// terminal hangs up with no signal, as under nohup: a pipe whose writer goes.
class SessionSignal {
 public:
  SessionSignal() {
    terminal_signals::install(undo_);
    if (::pipe(terminal_) != 0) terminal_[0] = terminal_[1] = -1;
  }
  ~SessionSignal() {
    if (thread_.joinable()) thread_.join();
    undo_.runAll();
    for (const int fd : terminal_)
      if (fd >= 0) ::close(fd);
  }
  SessionSignal(const SessionSignal&) = delete;
  SessionSignal& operator=(const SessionSignal&) = delete;

  WaitBreak waitBreak() const {
    const int terminal = terminal_[0];
    return {terminal_signals::wakeFd(), terminal,
            [terminal] {
              terminal_signals::drainWake();
              pollfd hungUp{terminal, 0, 0};
              return terminal_signals::terminatingSignal() != 0 || ::poll(&hungUp, 1, 0) > 0;
            },
            terminal_signals::breakOnEnd};
  }
  void sendAfter(std::chrono::milliseconds delay, bool hangUp) {
    thread_ = std::thread([this, delay, hangUp] {
      std::this_thread::sleep_for(delay);
      sent_ = Clock::now();
      if (hangUp) {
        ::close(std::exchange(terminal_[1], -1));
      } else {
        EXPECT_EQ(::kill(::getpid(), SIGTERM), 0);
      }
    });
  }
  Clock::time_point sent() {
    if (thread_.joinable()) thread_.join();
    return sent_;
  }

 private:
  UndoSteps undo_;
  int terminal_[2];
  Clock::time_point sent_;
  std::thread thread_;
};

class SpoolerFaults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string cupsd = PrivateSpooler::findCupsd();
    if (cupsd.empty()) return;
    listener = new Listener;
    spooler = new PrivateSpooler(cupsd, listener->port());
  }
  static void TearDownTestSuite() {
    delete spooler;
    delete listener;
    spooler = nullptr;
    listener = nullptr;
  }
  void SetUp() override {
    if (spooler == nullptr)
      GTEST_SKIP() << "cupsd not found (Debian package cups): print spooler tests skipped";
    ASSERT_TRUE(spooler->waitUntilAnswering()) << spooler->log();
  }
  void TearDown() override {
    cupsSetServer(nullptr);
    while (listener != nullptr && listener->nextJob(std::chrono::seconds(0))) {
    }
  }
  static int serverPort() {
    const std::string direct = spooler->server();
    return std::atoi(direct.substr(direct.rfind(':') + 1).c_str());
  }
  // The raw default queue, with the program's own deadlines.
  static CupsOptions table() {
    CupsOptions options;
    options.queue = "table";
    options.showMs = 0;
    return options;
  }
  // The probe through the real server, the job through the faulty one.
  static bool probeDirectly(Printer& cups, const HostileServer& hostile) {
    cupsSetServer(spooler->server().c_str());
    const bool ready = cups.port->isReady(1);
    cupsSetServer(hostile.server().c_str());
    return ready && cups.sink->begin() && cups.sink->put('x');
  }
  // Removes what a case left behind, so that the next starts on an idle queue.
  static void cancelAll() {
    cupsSetServer(spooler->server().c_str());
    ASSERT_EQ(spooler->admin("cancel -a", "table"), 0);
    ASSERT_TRUE(jobsEnd()) << spooler->log();
  }
  static bool jobsEnd() {
    for (int i = 0; i < 50 && spooler->activeJobs() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return spooler->activeJobs() == 0;
  }

  static inline Listener* listener = nullptr;
  static inline PrivateSpooler* spooler = nullptr;
};

TEST_F(SpoolerFaults, ProbeAnswersNotReadyByItsDeadline) {
  for (const ServerFault fault :
       {ServerFault::silent, ServerFault::neverReads, ServerFault::trickle,
        ServerFault::fastTrickle, ServerFault::longLength, ServerFault::closeMidAnswer}) {
    SCOPED_TRACE(nameOf(fault));
    HostileServer hostile(serverPort(), fault);
    cupsSetServer(hostile.server().c_str());
    Printer cups = makeCupsPrinter(table());
    const auto start = Clock::now();
    EXPECT_FALSE(cups.port->isReady(1));
    const auto took = Clock::now() - start;
    RecordProperty(std::string("probe_ms_") + nameOf(fault), std::to_string(Ms(took).count()));
    EXPECT_LT(took, std::chrono::seconds(4));  // the deadline is under 2 s
    EXPECT_FALSE(hasOperation(hostile.operations(), IPP_OP_CREATE_JOB));
  }
}

// From Create-Job on the server goes wrong, or answers what no server
// should: the Print fails. A job whose number came is canceled; one whose
// answer never came whole, or came with a number no server gives, is left to
// the server, which drops a job that gets no document after a time.
TEST_F(SpoolerFaults, JobFailsByItsDeadlineAndIsCanceledWhenItsNumberCame) {
  struct Case {
    ServerFault fault;
    int from;
    bool numberCame;
  };
  const Case cases[] = {
      {ServerFault::silent, IPP_OP_CREATE_JOB, false},  // it never reached the server
      {ServerFault::trickle, IPP_OP_CREATE_JOB, false},
      {ServerFault::fastTrickle, IPP_OP_CREATE_JOB, false},
      {ServerFault::longLength, IPP_OP_CREATE_JOB, true},
      {ServerFault::closeMidAnswer, IPP_OP_CREATE_JOB, false},
      {ServerFault::jobNotFound, 0, true},
      {ServerFault::negativeJobId, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.fault));
    HostileServer hostile(serverPort(), c.fault, c.from);
    Printer cups = makeCupsPrinter(table());
    ASSERT_TRUE(probeDirectly(cups, hostile));
    const auto start = Clock::now();
    EXPECT_FALSE(cups.sink->end());
    const auto took = Clock::now() - start;
    RecordProperty(std::string("job_ms_") + nameOf(c.fault), std::to_string(Ms(took).count()));
    EXPECT_LT(took, std::chrono::seconds(10));  // the deadline is 6 s
    cupsSetServer(spooler->server().c_str());
    EXPECT_EQ(hasOperation(hostile.operations(), IPP_OP_CANCEL_JOB), c.numberCame);
    if (c.numberCame) {
      EXPECT_TRUE(jobsEnd()) << spooler->log();
    }
    cancelAll();
  }
}

// A signal or a hang-up while the server is waited for: the Print ends at
// once, no job is made after it, and one made before it is canceled.
TEST_F(SpoolerFaults, SignalEndsAnyWaitAndNoJobIsMadeAfterIt) {
  struct Case {
    const char* when;
    ServerFault fault;
    int from;             // 0: the probe itself goes wrong; else the job was made before
    bool hangUp = false;  // the terminal hangs up instead of a SIGTERM
  };
  const Case cases[] = {
      {"probe, silent", ServerFault::silent, 0},
      {"probe, never reads", ServerFault::neverReads, 0},
      {"probe, trickle", ServerFault::trickle, 0},
      {"probe, fast trickle", ServerFault::fastTrickle, 0},
      {"queue looked up again for the job, long Content-Length", ServerFault::longLength, 0},
      {"job made, the document's answer trickled", ServerFault::trickle, IPP_OP_SEND_DOCUMENT},
      {"job made, the document's answer trickled fast", ServerFault::fastTrickle,
       IPP_OP_SEND_DOCUMENT},
      {"job made, the document never answered", ServerFault::silent, IPP_OP_SEND_DOCUMENT},
      {"job followed, its state never answered", ServerFault::silent, IPP_OP_GET_JOB_ATTRIBUTES},
      {"probe, silent, the terminal hangs up", ServerFault::silent, 0, true},
      {"job made, the document never answered, the terminal hangs up", ServerFault::silent,
       IPP_OP_SEND_DOCUMENT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    HostileServer hostile(serverPort(), c.fault, c.from);
    SessionSignal signal;
    CupsOptions options = table();
    options.showMs = 1000;  // the message's time is cut short too
    options.waitBreak = signal.waitBreak();
    Printer cups = makeCupsPrinter(options);
    bool printed = true;
    Clock::time_point ended;
    if (c.from == 0 && c.fault != ServerFault::longLength) {
      cupsSetServer(hostile.server().c_str());
      signal.sendAfter(std::chrono::milliseconds(300), c.hangUp);
      printed = cups.port->isReady(1);
      ended = Clock::now();
    } else {
      if (c.from == 0) {
        // The job finds the queue itself, as after a probe that was not asked.
        cupsSetServer(hostile.server().c_str());
        ASSERT_TRUE(cups.sink->begin() && cups.sink->put('x'));
      } else {
        ASSERT_TRUE(probeDirectly(cups, hostile));
      }
      signal.sendAfter(std::chrono::milliseconds(300), c.hangUp);
      printed = cups.sink->end();
      ended = Clock::now();
    }
    EXPECT_FALSE(printed);
    const auto took = ended - signal.sent();
    RecordProperty(std::string("signal_to_end_ms_") + c.when, std::to_string(Ms(took).count()));
    // A hang guard. The waits end at once, the library's own wait for a
    // silent server's go-ahead too; a job made is then canceled in 0.1 s.
    // The bound stays under that wait of up to a second, which a signal that
    // only sets flags would sit out.
    EXPECT_LT(took, std::chrono::milliseconds(500));
    const std::vector<int> operations = hostile.operations();
    if (c.from == 0) {
      EXPECT_FALSE(hasOperation(operations, IPP_OP_CREATE_JOB));
    } else {
      ASSERT_FALSE(operations.empty());
      EXPECT_EQ(operations.back(), IPP_OP_CANCEL_JOB);
    }
    // A silent server takes the Cancel-Job too.
    if (c.fault != ServerFault::silent) {
      cupsSetServer(spooler->server().c_str());
      EXPECT_TRUE(jobsEnd()) << spooler->log();
    }
    cancelAll();
  }
}

// The user's client settings ask for encryption (CUPS_ENCRYPTION, or
// Encryption in client.conf), and the server takes the connection and never
// answers: the handshake or the upgrade is bounded like any other wait, and a
// signal ends it at once. What the server got first shows the choice was
// honoured: a TLS record under Always, an upgrade under Required, and under
// neither a byte of the request in the clear.
TEST_F(SpoolerFaults, EncryptionTheUserAsksForEndsByTheDeadlineAndAtASignal) {
  struct Case {
    const char* name;
    http_encryption_t encryption;
    std::string_view opening;
  };
  const Case cases[] = {
      {"if requested", HTTP_ENCRYPTION_IF_REQUESTED, "POST "},
      {"never", HTTP_ENCRYPTION_NEVER, "POST "},
      {"required", HTTP_ENCRYPTION_REQUIRED, "OPTIONS * HTTP/1.1"},
      {"always", HTTP_ENCRYPTION_ALWAYS, "\x16\x03"},  // a TLS handshake record
  };
  for (const Case& c : cases) {
    for (const bool signalled : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (signalled ? ", SIGTERM" : ", deadline"));
      HostileServer silent(serverPort(), ServerFault::silent);
      cupsSetServer(silent.server().c_str());
      cupsSetEncryption(c.encryption);
      SessionSignal signal;
      CupsOptions options = table();
      if (signalled) {
        options.waitBreak = signal.waitBreak();
        signal.sendAfter(std::chrono::milliseconds(300), false);
      }
      Printer cups = makeCupsPrinter(options);
      const auto start = Clock::now();
      EXPECT_FALSE(cups.port->isReady(1));
      const auto ended = Clock::now();
      cupsSetEncryption(HTTP_ENCRYPTION_IF_REQUESTED);
      const std::string name =
          std::string(signalled ? "encryption_signal_to_end_ms_" : "encryption_probe_ms_") + c.name;
      if (signalled) {
        const auto took = ended - signal.sent();
        RecordProperty(name, std::to_string(Ms(took).count()));
        EXPECT_LT(took, std::chrono::milliseconds(500));  // a hang guard, as above
      } else {
        RecordProperty(name, std::to_string(Ms(ended - start).count()));
        EXPECT_LT(ended - start, std::chrono::seconds(4));  // the deadline is under 2 s
      }
      const std::vector<std::string> openings = silent.openings();
      EXPECT_FALSE(openings.empty());
      for (const std::string& opening : openings)
        EXPECT_TRUE(opening.starts_with(c.opening)) << opening;
    }
  }
}

// Through a server that encrypts, the user's Required and Always are what
// the connection uses, and the table prints. The client's settings and the
// server's certificate it keeps live in a directory of the test's own.
TEST_F(SpoolerFaults, EncryptedConnectionStillPrints) {
  struct Case {
    const char* name;
    http_encryption_t encryption;
    std::string_view opening;
  };
  const Case cases[] = {
      {"required", HTTP_ENCRYPTION_REQUIRED, "OPTIONS * HTTP/1.1"},
      {"always", HTTP_ENCRYPTION_ALWAYS, "\x16\x03"},
  };
  const ScratchDir client;
  ::setenv("CUPS_SERVERROOT", client.path().c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Faulty from an operation the program never sends: it passes everything.
    HostileServer passing(serverPort(), ServerFault::silent, IPP_OP_PAUSE_PRINTER);
    bool printed = false;
    // A thread of its own reads the client's settings afresh.
    std::thread([&] {
      cupsSetServer(passing.server().c_str());
      cupsSetEncryption(c.encryption);
      CupsOptions options = table();
      options.probeTimeoutMs = 5000;  // the server's first certificate is made meanwhile
      Printer cups = makeCupsPrinter(options);
      printed =
          cups.port->isReady(1) && cups.sink->begin() && cups.sink->put('x') && cups.sink->end();
    }).join();
    EXPECT_TRUE(printed) << spooler->log();
    EXPECT_EQ(listener->nextJob(), "  x");
    const std::vector<std::string> openings = passing.openings();
    EXPECT_FALSE(openings.empty());
    for (const std::string& opening : openings)
      EXPECT_TRUE(opening.starts_with(c.opening)) << opening;
  }
  ::unsetenv("CUPS_SERVERROOT");
}

}  // namespace
}  // namespace zanto

#endif  // ZANTO_HAVE_CUPS
