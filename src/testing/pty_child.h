// A program started on a pseudo-terminal of 80 x 25 of its own, for the tools
// that time it or answer it as a terminal would; the pty's other end is ours.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zanto {

struct PtyChild {
  pid_t pid = -1;
  int fd = -1;  // the terminal's end: what the program writes, where keys go
};

// environment: "NAME=VALUE" set, "NAME" unset, in the child only.
inline PtyChild startOnPty(const char* program,
                           std::initializer_list<const char*> environment = {}) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  PtyChild child;
  child.pid = ::forkpty(&child.fd, nullptr, nullptr, &size);
  if (child.pid == 0) {
    for (const char* setting : environment) {
      const std::string s = setting;
      const std::size_t equals = s.find('=');
      if (equals == std::string::npos) ::unsetenv(setting);
      else ::setenv(s.substr(0, equals).c_str(), s.c_str() + equals + 1, 1);
    }
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

enum class PtyRead { data, nothing, closed };

// What the program writes within waitMs, appended to seen (unless null).
inline PtyRead readPty(int fd, std::string* seen, int waitMs) {
  pollfd in{fd, POLLIN, 0};
  if (::poll(&in, 1, waitMs) <= 0) return PtyRead::nothing;
  char buffer[65536];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return PtyRead::closed;
  if (seen != nullptr) seen->append(buffer, static_cast<std::size_t>(n));
  return PtyRead::data;
}

// Reads until text is in seen at or after from, for up to timeoutMs in all;
// false when it does not come in that time or the program is gone first.
inline bool readPtyUntil(int fd, std::string& seen, std::string_view text, int timeoutMs,
                         std::size_t from = 0) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (seen.find(text, from) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || readPty(fd, &seen, static_cast<int>(left)) != PtyRead::data) return false;
  }
  return true;
}

// Reads until the program has written nothing for quietMs, or has ended, for
// up to timeoutMs in all; false when it still writes at the end of that time.
inline bool readPtyUntilQuiet(int fd, std::string* seen, int quietMs, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (readPty(fd, seen, quietMs) == PtyRead::data) {
    if (Clock::now() >= deadline) return false;
  }
  return true;
}

// Reads until the program closes the terminal and then reaps it, for up to
// timeoutMs; after that it is killed, reaped, and the answer is false.
inline bool awaitPtyExit(const PtyChild& child, int timeoutMs, int* status = nullptr,
                         std::string* seen = nullptr) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (readPty(child.fd, seen, static_cast<int>(left)) == PtyRead::closed) break;
  }
  // The terminal closed; the process may still be on its way out.
  int got = 0;
  while (::waitpid(child.pid, &got, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(child.pid, SIGKILL);
      ::waitpid(child.pid, &got, 0);
      if (status != nullptr) *status = got;
      return false;
    }
    ::usleep(1000);
  }
  if (status != nullptr) *status = got;
  return true;
}

}  // namespace zanto
