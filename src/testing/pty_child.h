// A program started on a pseudo-terminal of 80 x 25 of its own, for the tools
// that time it or answer it as a terminal would; the pty's other end is ours.
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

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

}  // namespace zanto
