#include "terminal/curses/terminal_restore.h"

#include "testing/reserved_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace zanto {
namespace {

namespace ts = terminal_signals;

// Runs body in a child with the handlers installed; body's value is the exit status.
pid_t inChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A group of its own under this process: the kernel drops a stop sent to an
    // orphaned group, which the test's own group may be when run in the background.
    ::setpgid(0, 0);
    int status = 0;
    {
      UndoSteps undo;
      ts::install(undo);
      status = body();
    }
    ::_exit(status);
  }
  return pid;
}

// waitpid with a limit: a child that has not stopped or ended (as options
// ask) within ten seconds fails the test, saying so, and is killed, rather
// than holding the suite up with no word.
void waitChild(pid_t pid, int& status, int options, const char* waitedFor) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid, &status, options | WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the child did not " << waitedFor << " within 10 s";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The child's wait status, stops included; a child stopped is continued after.
int waitStatus(pid_t pid) {
  int status = 0;
  waitChild(pid, status, WUNTRACED, "stop or end");
  if (WIFSTOPPED(status)) {
    ::kill(pid, SIGCONT);
    int ended = 0;
    waitChild(pid, ended, 0, "end once continued");
  }
  return status;
}

TEST(TerminalSignals, StopThatAContinueAnsweredIsNotTaken) {
  const pid_t pid = inChild([] {
    ::raise(SIGTSTP);
    ::raise(SIGCONT);
    const bool asked = ts::takeStop();
    ts::stopNow();  // must come back at once, not stop
    return asked ? 1 : 0;
  });
  const int status = waitStatus(pid);
  ASSERT_FALSE(WIFSTOPPED(status)) << "stopped after the continue";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the stop was still asked for";
}

TEST(TerminalSignals, StopWithoutAContinueIsTaken) {
  const pid_t pid = inChild([] {
    ::raise(SIGTSTP);
    if (!ts::takeStop()) return 1;
    ts::stopNow();
    return ts::takeContinue() ? 0 : 2;
  });
  int status = 0;
  waitChild(pid, status, WUNTRACED, "stop");
  ASSERT_TRUE(WIFSTOPPED(status));
  ::kill(pid, SIGCONT);
  waitChild(pid, status, 0, "end once continued");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Caught as the end of the session, then the process ends by the signal
// itself; 32 and 33 are the C library's own, which it refuses to set.
TEST(TerminalSignals, SignalsThatEndTheProcessAreCaughtThenEndIt) {
  for (const int sig : {SIGHUP, SIGTERM, SIGUSR2, SIGSTKFLT, SIGPWR, 32, 33, SIGRTMIN, SIGRTMAX}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // As from a user's shell: not ignored by the parent, and without the
      // handler the C library puts there once another test started threads.
      resetReservedSignals();
      int caught = 0;
      {
        UndoSteps undo;
        ts::install(undo);
        ::kill(::getpid(), sig);
        caught = ts::terminatingSignal();
      }
      if (caught != sig) ::_exit(1);
      ts::endBy(sig);
      ::_exit(2);
    }
    int status = 0;
    waitChild(pid, status, 0, "end by the signal");
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ": exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
  }
}

}  // namespace
}  // namespace zanto
