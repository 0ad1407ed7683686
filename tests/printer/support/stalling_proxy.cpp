/*
 * Sits between a client and a real server on loopback and cuts a submission off after Create-Job.
 * One thread runs run(), which accepts clients and gives each its own pass() thread with its own
 * connection to the server. These threads share stop_ and operations_ under mutex_, and look at
 * stop_ at least once in each round of their loops.
 */
#include "printer/support/stalling_proxy.h"

#include <cups/ipp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "printer/support/ipp_stream.h"

namespace zanto {

// thread_ is declared last in the class, so the listening socket, the mutex and the lists exist
// before run() starts to use them.
StallingProxy::StallingProxy(int serverPort)
    : serverPort_(serverPort), fd_(listenOnLoopback(8)), thread_([this] { run(); }) {}

StallingProxy::~StallingProxy() {
  {
    // The lock ends before the joins: the threads need it to see stop_, and joining while holding
    // it would never return.
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  thread_.join();
  // connections_ has no lock of its own. Only run() adds to it, and that thread has ended by now.
  for (std::thread& connection : connections_) connection.join();
  ::close(fd_);
}

std::vector<int> StallingProxy::operations() {
  const std::lock_guard lock(mutex_);
  return operations_;
}

void StallingProxy::run() {
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    pollfd incoming{fd_, POLLIN, 0};
    // The 50 ms limit lets an idle thread come round to stop_ again.
    if (::poll(&incoming, 1, 50) <= 0) continue;
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) connections_.emplace_back([this, client] { pass(client); });
  }
}

// Passes bytes both ways until the client starts a request after Create-Job,
// then takes the client's bytes and passes none, until the client gives up.
void StallingProxy::pass(int client) {
  const int server = connectToLoopback(serverPort_);
  if (server < 0) {
    ::close(client);
    return;
  }
  std::string request;  // the client's bytes so far
  bool jobCreated = false;
  bool stalled = false;
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stop_) break;
    }
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(ends, 2, 50) <= 0) continue;
    char buffer[8192];
    if (ends[0].revents != 0) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      if (stalled) continue;
      request.append(buffer, static_cast<std::size_t>(n));
      while (const std::optional<RequestOperation> next = nextRequestOperation(request)) {
        // After Create-Job and then Send-Document, the first is listed and passed on, while the
        // second sets stalled and is neither. The answer to Create-Job still reaches the client,
        // as stalling waits for the next request.
        if (jobCreated) {
          stalled = true;
          break;
        }
        jobCreated = next->operation == IPP_OP_CREATE_JOB;
        const std::lock_guard lock(mutex_);
        operations_.push_back(next->operation);
        request.erase(0, next->used);
      }
      if (!stalled) ::write(server, buffer, static_cast<std::size_t>(n));
    }
    if (ends[1].revents != 0) {
      const ssize_t n = ::read(server, buffer, sizeof buffer);
      if (n <= 0) break;
      if (!stalled) ::write(client, buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(server);
  ::close(client);
}

}  // namespace zanto
