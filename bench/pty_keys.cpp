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

// Seconds from the first key to the program's end; -1 when a wait ran out,
// after saying what it waited for.
double run(const char* program, const std::string& keys) {
  const zanto::PtyChild child =
      zanto::startOnPty(program, {"TERM=xterm-256color", "LC_ALL=C.UTF-8"});
  const auto fd = child.fd;
  auto give_up = [&](const char* what) {
    std::fprintf(stderr, "pty_keys: %s\n", what);
    zanto::awaitPtyExit(child, 0);
    ::close(fd);
    return -1.0;
  };
  std::string seen;
  if (!zanto::readPtyUntil(fd, seen, "Identifier", 5000))
    return give_up("no \"Identifier\" prompt within 5 s of the start");
  // A blocking write could wait for room while the program waits to write.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto start = std::chrono::steady_clock::now();
  std::size_t written = 0;
  const std::string all = keys + "\r.5\r150\rY\r2800\rQ ";
  // A program that stops reading its keys for this long is stuck.
  constexpr auto kStuck = std::chrono::seconds(60);
  auto lastProgress = start;
  while (written < all.size()) {
    if (std::chrono::steady_clock::now() - lastProgress > kStuck) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return give_up("the program took no key for 60 s");
    }
    pollfd out[2] = {{fd, POLLOUT, 0}, {fd, POLLIN, 0}};
    ::poll(out, 2, 1000);
    if ((out[1].revents & POLLIN) != 0 && !drain(fd, nullptr, 0)) break;
    if ((out[0].revents & POLLOUT) != 0) {
      const ssize_t n =
          ::write(fd, all.data() + written, std::min<std::size_t>(4096, all.size() - written));
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        lastProgress = std::chrono::steady_clock::now();
      }
    }
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The keys are in; the program works through what is left of them and ends
  // at the Quit and the exit screen's key.
  if (!zanto::awaitPtyExit(child, 300000))
    return give_up("the program did not end within 300 s of its last key (Quit's)");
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
  const double cursorSeconds = run(argv[1], cursor);
  if (cursorSeconds < 0) return 1;
  std::printf("1 MB of cursor keys at an entry: %.2f s\n", cursorSeconds);
  const double plainSeconds = run(argv[1], plain);
  if (plainSeconds < 0) return 1;
  std::printf("1 MB of plain characters at an entry: %.2f s\n", plainSeconds);
  return 0;
}
