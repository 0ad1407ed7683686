// How long the program takes for 1 MB of keys typed at an entry through a
// pseudo-terminal: cursor keys (Left and Right by turns), then plain
// characters. Each run starts the program, waits for its first entry, writes
// the keys while reading all it draws, then the rest of the entries, Q and a
// key (a Ctrl-C would be acted on ahead of the keys), and times until it ends.
// Usage: pty_keys PROGRAM
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "testing/pty_child.h"

namespace {

constexpr std::size_t kBytes = 1 << 20;

// Reads what the program wrote, for up to waitMs; false once it is gone.
bool drain(int fd, std::string* seen, int waitMs) {
  return zanto::readPty(fd, seen, waitMs) != zanto::PtyRead::closed;
}

double run(const char* program, const std::string& keys) {
  const auto [pid, fd] = zanto::startOnPty(program, {"TERM=xterm-256color", "LC_ALL=C.UTF-8"});
  std::string seen;
  while (seen.find("Identifier") == std::string::npos) {
    if (!drain(fd, &seen, 5000)) return -1;
  }
  // A blocking write could wait for room while the program waits to write.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto start = std::chrono::steady_clock::now();
  std::size_t written = 0;
  const std::string all = keys + "\r.5\r150\rY\r2800\rQ ";
  while (written < all.size()) {
    pollfd out[2] = {{fd, POLLOUT, 0}, {fd, POLLIN, 0}};
    ::poll(out, 2, 1000);
    if ((out[1].revents & POLLIN) != 0 && !drain(fd, nullptr, 0)) break;
    if ((out[0].revents & POLLOUT) != 0) {
      const ssize_t n =
          ::write(fd, all.data() + written, std::min<std::size_t>(4096, all.size() - written));
      if (n > 0) written += static_cast<std::size_t>(n);
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  while (drain(fd, nullptr, 1000)) {
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pty_keys PROGRAM\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string cursor;
  while (cursor.size() + 6 <= kBytes) cursor += "\033[D\033[C";
  std::string plain;
  while (plain.size() < kBytes) plain += "abcdefghij";
  plain.resize(kBytes);
  std::printf("1 MB of cursor keys at an entry: %.2f s\n", run(argv[1], cursor));
  std::printf("1 MB of plain characters at an entry: %.2f s\n", run(argv[1], plain));
  return 0;
}
