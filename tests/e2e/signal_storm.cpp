// Sends a process PAIRS stop and continue pairs (SIGTSTP, then SIGCONT), the
// gap between the two swept from 0 to 1 ms, for the stop storm of
// terminal_faults_test.sh. A process found stopped 2 ms after a pair took a
// stop that a continue had already answered: it is counted and continued.
// Exits 1 if that happened, 2 if the process could not be signalled.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {
void sleepNs(long ns) {
  timespec wait{0, ns};
  while (::nanosleep(&wait, &wait) != 0) {
  }
}

// The state letter of /proc/PID/stat, which comes after the name in parentheses.
char stateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: signal_storm PID PAIRS\n");
    return 2;
  }
  const auto pid = static_cast<pid_t>(std::atol(argv[1]));
  const long pairs = std::atol(argv[2]);
  long leftStopped = 0;
  for (long i = 0; i < pairs; ++i) {
    const long gap = 1'000'000 * i / pairs;
    if (::kill(pid, SIGTSTP) != 0) return 2;
    if (gap > 0) sleepNs(gap);
    if (::kill(pid, SIGCONT) != 0) return 2;
    sleepNs(2'000'000);
    if (stateOf(pid) == 'T') {
      ++leftStopped;
      ::kill(pid, SIGCONT);
    }
  }
  if (leftStopped > 0) std::printf("left stopped after %ld of %ld pairs\n", leftStopped, pairs);
  return leftStopped > 0 ? 1 : 0;
}
