// Starts a full-screen program on a pseudo-terminal of 80 x 25 and times it.
//   start_probe start PROGRAM   exec to the title's last row drawn, in ms,
//                               and the peak resident memory then, in KiB
//   start_probe print PROGRAM   the worked example typed, then the time from
//                               the Print key to the screen's next change
//                               after "* Printing *" (the job handed over)
//   start_probe port            a loopback port free at this moment
// Each run prints one line "MS KIB"; the program is killed afterwards.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "app/screen_texts.h"
#include "testing/pty_child.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both programs end their first screen with this footer on row 25.
constexpr std::string_view kTitleDrawn = zanto::kTitleFooter;

// Answers a cursor position request as a terminal would (a narrow one), at
// once: the program waits for the answer at its start. The request is taken
// out of what was seen, so that it is answered once.
void answerPositionRequests(int pty, std::string& seen) {
  for (std::size_t at = seen.find("\033[6n"); at != std::string::npos; at = seen.find("\033[6n")) {
    seen.erase(at, 4);
    if (::write(pty, "\033[1;2R", 6) < 0) std::perror("write");
  }
}

// Reads what the program writes until the text appears; false, saying so, at
// the time-out or when the program is gone first.
bool readUntil(int pty, std::string& seen, std::string_view text, int timeoutMs = 10000) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (seen.find(text) == std::string::npos) {
    answerPositionRequests(pty, seen);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd in{pty, POLLIN, 0};
    const bool ready = left > 0 && ::poll(&in, 1, static_cast<int>(left)) > 0;
    char buffer[8192];
    const ssize_t n = ready ? ::read(pty, buffer, sizeof buffer) : 0;
    if (n <= 0) {
      std::fprintf(stderr, "start_probe: %s '%.*s' within %d ms\n",
                   ready ? "the program ended before it wrote" : "the program did not write",
                   static_cast<int>(text.size()), text.data(), timeoutMs);
      return false;
    }
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until the program has written nothing for quietMs; false, saying so,
// when it still writes after timeoutMs.
bool readUntilQuiet(int pty, std::string* seen, int quietMs, const char* what,
                    int timeoutMs = 10000) {
  if (zanto::readPtyUntilQuiet(pty, seen, quietMs, timeoutMs)) return true;
  std::fprintf(stderr, "start_probe: %s did not stand still for %d ms within %d ms\n", what,
               quietMs, timeoutMs);
  return false;
}

// The next output, whatever it is; false when none comes in time.
bool readChange(int pty, int timeoutMs, std::string* seen = nullptr) {
  return zanto::readPty(pty, seen, timeoutMs) == zanto::PtyRead::data;
}

long peakResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

void finish(const zanto::PtyChild& child) {
  ::kill(child.pid, SIGKILL);
  ::waitpid(child.pid, nullptr, 0);
  ::close(child.fd);
}

void type(int pty, std::string_view keys) {
  if (::write(pty, keys.data(), keys.size()) < 0) std::perror("write");
}

int start(const char* program) {
  const auto begun = Clock::now();
  const zanto::PtyChild child = zanto::startOnPty(program);
  std::string seen;
  const bool drawn = readUntil(child.fd, seen, kTitleDrawn);
  const std::chrono::duration<double, std::milli> elapsed = Clock::now() - begun;
  const long kib = peakResidentKib(child.pid);
  finish(child);
  if (!drawn) return 1;
  std::printf("%.3f %ld\n", elapsed.count(), kib);
  return 0;
}

int print(const char* program) {
  const zanto::PtyChild child = zanto::startOnPty(program);
  std::string seen;
  bool ok = readUntil(child.fd, seen, "Firearm]");
  // The worked example: Enter at the identifier, .5, 150, Y, Enter, 2800.
  const char* answers[][2] = {{"\r", "coefficient"}, {".5\r", "grains"},   {"150\r", "conditions?"},
                              {"y", "yards"},        {"\r", "per second"}, {"2800\r", "[Q]uit"}};
  for (const auto& [keys, next] : answers) {
    if (!ok) break;
    type(child.fd, keys);
    ok = readUntil(child.fd, seen, next);
  }
  // Let the table's last cells arrive before the Print key.
  ok = ok && readUntilQuiet(child.fd, nullptr, 100, "the table");
  seen.clear();
  const auto pressed = Clock::now();
  type(child.fd, "p");
  ok = ok && readUntil(child.fd, seen, "Printing");
  if (ok && !readChange(child.fd, 30000, &seen)) {
    std::fprintf(stderr, "start_probe: no change of the screen within 30 s of \"* Printing *\"\n");
    ok = false;
  }
  const std::chrono::duration<double, std::milli> elapsed = Clock::now() - pressed;
  // A refused job shows its message after the table; it is no hand-over.
  ok = ok && readUntilQuiet(child.fd, &seen, 200, "the screen after the Print");
  ok = ok && seen.find("Failed") == std::string::npos;
  const long kib = peakResidentKib(child.pid);
  finish(child);
  if (!ok) return 1;
  std::printf("%.3f %ld\n", elapsed.count(), kib);
  return 0;
}

// The port the system gives a socket bound to port 0, let go again.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("start_probe port");
    return 1;
  }
  ::close(fd);
  std::printf("%d\n", ntohs(address.sin_port));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "port") return freePort();
  if (argc != 3) {
    std::fprintf(stderr, "usage: start_probe start|print PROGRAM, or start_probe port\n");
    return 2;
  }
  const std::string_view mode = argv[1];
  if (mode == "start") return start(argv[2]);
  if (mode == "print") return print(argv[2]);
  std::fprintf(stderr, "start_probe: unknown mode %s\n", argv[1]);
  return 2;
}
