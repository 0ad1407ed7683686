#include "printer/cups/cups_connection.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "printer/job_follow.h"

namespace zanto {
namespace {

// How often a wait stops to look at the clock and the session: a signal is
// acted on within this time, whatever the server does meanwhile.
constexpr auto kWaitStep = std::chrono::milliseconds(50);
// A connection is tried for this long at a time. The library spends the
// first 100 ms of what it is given on an address that refused (localhost's
// ::1) and gives up at once below that, so a step is 20 ms on such a name and
// 120 ms on a single address.
constexpr int kConnectStepMs = 120;
// A connection that failed faster than this was refused: no server there.
constexpr auto kRefusedWithin = std::chrono::milliseconds(5);
// A local socket that cannot exist: the library's own connection to it
// fails at once.
constexpr const char* kNowhere = "/nonexistent/zanto-lite/no-server";

// The default password callback asks on the terminal, which is ours.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

// The library calls this whenever the server has been silent for a step:
// nonzero to go on waiting.
int goOnWaiting(http_t*, void* data) {
  return static_cast<Conversation*>(data)->mayWait() ? 1 : 0;
}

}  // namespace

bool Conversation::sessionEnding() {
  if (ended_) return true;
  ended_ = stop_.giveUp && stop_.giveUp();
  return ended_;
}

bool Conversation::sessionEnded() {
  // The session is asked the first time, since a signal that broke an earlier
  // wait has been taken from the wake pipe and wakes no other; after that
  // only when the pipe or the terminal has news.
  if (!std::exchange(asked_, true)) return sessionEnding();
  if (!ended_ && (stop_.wakeFd >= 0 || stop_.terminalFd >= 0)) {
    pollfd fds[2] = {{stop_.wakeFd, POLLIN, 0}, {stop_.terminalFd, 0, 0}};
    if (::poll(fds, 2, 0) > 0) sessionEnding();
  }
  return ended_;
}

bool Conversation::mayWait() {
  return !sessionEnded() && Clock::now() < deadline_;
}

bool Conversation::sessionEndsBefore(Clock::time_point until) {
  const auto ending = [this] {
    const bool ends = sessionEnding();
    asked_ = true;
    return ends;
  };
  // The session's descriptors wake the wait as soon as it must end.
  return zanto::sessionEndsBefore(until, ending, [this](Clock::duration time) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(time);
    pollfd fds[2] = {{stop_.wakeFd, POLLIN, 0}, {stop_.terminalFd, 0, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    return (ready < 0 && errno == EINTR) || fds[0].revents != 0 || fds[1].revents != 0;
  });
}

SocketBreak::SocketBreak(std::function<int()> socket, Clock::time_point deadline, int terminalFd) {
  if (::pipe2(stop_, O_CLOEXEC) != 0) return;
  // The thread blocks every signal, so that they keep coming to the thread
  // that waits for them.
  sigset_t all, mask;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &mask);
  try {
    thread_ = std::thread([stop = stop_[0], socket = std::move(socket), deadline, terminalFd] {
      for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fds[2] = {{stop, POLLIN, 0}, {terminalFd, 0, 0}};
        if (left.count() > 0)
          ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), INT_MAX)));
        if (fds[0].revents != 0) return;
        // The session ends when the terminal hangs up, as it does at a signal.
        if (left.count() <= 0 || fds[1].revents != 0) {
          if (const int fd = socket(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
          return;
        }
      }
    });
  } catch (const std::system_error&) {
    // No room for the thread's stack (a tight ulimit -v): the job goes on
    // without it. The library still asks back at every silent step and a
    // signal still shuts the socket down; only a server that trickles faster
    // than a step, or withholds its go-ahead, can then outlast the deadline.
  }
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

SocketBreak::~SocketBreak() {
  if (thread_.joinable()) {
    [[maybe_unused]] const ssize_t ignored = ::write(stop_[1], "", 1);
    thread_.join();
  }
  for (const int fd : stop_)
    if (fd >= 0) ::close(fd);
}

Connection::Connection(const CupsLibrary& lib, Conversation& conversation) : lib_(lib) {
  lib.setPasswordCB2(noPassword, nullptr);
  // Connected a step at a time, so that a server that never takes the
  // connection holds up neither the deadline nor a signal. Unencrypted at
  // first: a handshake made inside the connect waits ten seconds a read on
  // its own, before the deadline or a signal could reach it.
  while (http_ == nullptr && conversation.mayWait()) {
    const auto tried = Clock::now();
    http_ = lib.connect2(lib.server(), lib.port(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                         1, kConnectStepMs, nullptr);
    // Trying again after a refusal changes nothing.
    if (http_ == nullptr && Clock::now() - tried < kRefusedWithin) break;
  }
  if (http_ == nullptr) return;
  lib.setTimeout(http_, std::chrono::duration<double>(kWaitStep).count(), goOnWaiting,
                 &conversation);
  if (!watch(conversation)) {
    drop();
    return;
  }
  // Now the user's own choice (CUPS_ENCRYPTION, client.conf), its handshake
  // bounded like any other wait. Required upgrades this connection; Always
  // makes it again, encrypted from its first byte, on a socket of its own.
  const http_encryption_t wanted = lib.encryption();
  if (wanted == HTTP_ENCRYPTION_IF_REQUESTED) return;
  if (lib.setEncryption(http_, wanted) != 0 || !conversation.mayWait()) {
    drop();
    return;
  }
  if (lib.getFd(http_) != watched_) {
    unwatch();
    if (!watch(conversation)) {
      drop();
      return;
    }
  }
}

bool Connection::watch(Conversation& conversation) {
  const int socket = lib_.getFd(http_);
  if (socket < 0) return false;
  watched_ = socket;
  // The thread reads the library's socket, which changes only while this
  // thread runs (Always's reconnect) or after it has been joined (drop).
  socketBreak_.emplace([this] { return lib_.getFd(http_); }, conversation.deadline(),
                       conversation.waitBreak().terminalFd);
  breakOnEnd_ = conversation.waitBreak().breakOnEnd;
  if (breakOnEnd_ != nullptr) previousBreak_ = breakOnEnd_(socket);
  return true;
}

void Connection::unwatch() {
  // Nothing may shut the socket down once its number is free for reuse.
  if (breakOnEnd_ != nullptr) breakOnEnd_(std::exchange(previousBreak_, -1));
  breakOnEnd_ = nullptr;
  socketBreak_.reset();
  watched_ = -1;
}

void Connection::drop() {
  unwatch();
  if (http_ != nullptr) lib_.close(std::exchange(http_, nullptr));
}

cups_dest_t* namedDestination(const CupsLibrary& lib, http_t* http, const char* name,
                              const char* instance) {
  // The server as the library names it, with its port unless it is a socket.
  std::string server = lib.server();
  // Appended a piece at a time: g++ 12's -O2 takes ":" + a temporary for an
  // overlapping copy (a false -Wrestrict) under the package's hardening flags.
  if (!server.starts_with('/')) server.append(":").append(std::to_string(lib.port()));
  lib.setServer(kNowhere);
  cups_dest_t* dest = lib.getNamedDest(http, name, instance);
  lib.setServer(server.c_str());
  return dest;
}

Connection::~Connection() {
  drop();
}

}  // namespace zanto
