/*
 * Sits between an IPP client and a real server on loopback and spoils the answers from a chosen
 * operation on. One thread accepts connections and gives each a thread of its own, unless the
 * fault is never to read them. A connection's thread notes the operation of each request it can
 * read, passes the bytes on, and pairs the answers with those notes in order to know which to
 * spoil. The mutex guards the stop flag, the trigger and the records that the test reads while
 * these threads run.
 */
#include "printer/support/fake_ipp_server.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "printer/support/ipp_stream.h"
#include "printer/support/loopback.h"

namespace zanto {
namespace {

// A 200-byte answer takes 60 s at this step and 2 s at the fast one, with bytes arriving all the
// while.
constexpr auto kTrickleStep = std::chrono::milliseconds(300);
constexpr auto kFastTrickleStep = std::chrono::milliseconds(10);
// How many more bytes the header promises than are sent.
constexpr std::size_t kLengthLie = 50;
constexpr char kTlsHandshake = 0x16;  // the first byte of a TLS connection

bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a peer that has gone into a failed send; without it SIGPIPE could end the
    // test program. A send may also take only part of the bytes, hence the loop.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The offset just past the name, which has to include its colon and space; npos when the header is
// absent. Upper and lower case must match.
std::size_t headerValue(std::string_view headers, std::string_view name) {
  const std::size_t at = headers.find(name);
  return at == std::string_view::npos ? std::string_view::npos : at + name.size();
}

// The length of the first whole answer in the server's bytes, or nothing
// while it is not yet whole. An interim 100 Continue has headers only.
std::optional<std::size_t> wholeAnswer(std::string_view bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view headers = bytes.substr(0, end);
  if (headers.starts_with("HTTP/1.1 100")) return end + 4;
  if (headers.find("chunked") != std::string_view::npos) {
    // The search starts at the blank line so that an empty chunked body is found too: its last
    // chunk shares the line end that closes the headers. The pattern is 7 bytes long.
    const std::size_t last = bytes.find("\r\n0\r\n\r\n", end);
    if (last == std::string_view::npos) return std::nullopt;
    return last + 7;
  }
  // With the blank line at offset 100 and a length of 30, the answer is whole at 134 bytes.
  // Without the header it ends with the blank line.
  const std::size_t value = headerValue(headers, "Content-Length: ");
  const std::size_t length =
      value == std::string_view::npos ? 0 : std::strtoul(headers.data() + value, nullptr, 10);
  if (bytes.size() < end + 4 + length) return std::nullopt;
  return end + 4 + length;
}

}  // namespace

// run() uses the socket, the fault and the mutex as soon as the thread starts. Members are
// initialised in the order the class declares them, so thread_ has to be declared after these.
HostileServer::HostileServer(int serverPort, ServerFault fault, int fromOperation)
    : serverPort_(serverPort),
      fault_(fault),
      fromOperation_(fromOperation),
      fd_(listenOnLoopback(16)),
      thread_([this] { run(); }) {}

HostileServer::~HostileServer() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // The accepting thread goes first, since it adds to connections_ and held_; once it has ended
  // both lists can be walked without the lock.
  thread_.join();
  for (std::thread& connection : connections_) connection.join();
  for (const int fd : held_) ::close(fd);
  ::close(fd_);
}

std::string HostileServer::server() const {
  return "localhost:" + std::to_string(portOf(fd_));
}

std::vector<int> HostileServer::operations() {
  const std::lock_guard lock(mutex_);
  return operations_;
}

std::vector<std::string> HostileServer::openings() {
  const std::lock_guard lock(mutex_);
  return openings_;
}

bool HostileServer::stopping() {
  const std::lock_guard lock(mutex_);
  return stop_;
}

// Notes the operation and tells whether its answer is to be spoilt. The trigger latches for all
// connections: with fromOperation_ 5, requests 11, 5, 11 give false, true, true. With 0 the first
// request sets it.
bool HostileServer::faulty(int operation) {
  const std::lock_guard lock(mutex_);
  operations_.push_back(operation);
  if (fromOperation_ == 0 || operation == fromOperation_) triggered_ = true;
  return triggered_;
}

void HostileServer::run() {
  while (!stopping()) {
    pollfd incoming{fd_, POLLIN, 0};
    // The time-out bounds how long the destructor waits for this loop to see the stop flag.
    if (::poll(&incoming, 1, 50) <= 0) continue;
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (fault_ == ServerFault::neverReads) {
      // Left open and unread until the destructor, so the client gets a connection but no answer.
      held_.push_back(client);
    } else {
      connections_.emplace_back([this, client] { serve(client); });
    }
  }
}

// Passes the client's requests to the real server and its answers back,
// each answer to a faulty request spoilt on the way.
void HostileServer::serve(int client) {
  const int server = connectToLoopback(serverPort_);
  std::string request, answer;             // bytes not yet looked at, from each side
  std::deque<std::pair<int, bool>> asked;  // each request's operation, and whether it is spoilt
  // Silent: nothing more reaches the server. From the first request it is
  // silent from the first byte, which may be no IPP request at all.
  bool swallowing = fault_ == ServerFault::silent && fromOperation_ == 0;
  bool opened = false;
  // Encrypted from the first byte or after an upgrade, the requests cannot be
  // read: every byte is passed on as it comes.
  bool tunnel = false;
  bool open = server >= 0;
  while (open && !stopping()) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(ends, 2, 50) <= 0) continue;
    char buffer[8192];
    // Not only POLLIN: a hang-up or an error also has to reach read(), whose result then ends the
    // loop.
    if (ends[0].revents != 0) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      // Only the first read is kept as an opening, cut to 64 bytes, and its first byte tells
      // whether the connection is encrypted.
      if (!std::exchange(opened, true)) {
        const std::lock_guard lock(mutex_);
        openings_.emplace_back(buffer, static_cast<std::size_t>(std::min<ssize_t>(n, 64)));
        tunnel = buffer[0] == kTlsHandshake;
      }
      request.append(buffer, static_cast<std::size_t>(n));
      bool startsSpoilt = false;
      // One read may complete several requests or none; what is left over waits in the buffer for
      // the next read.
      while (const std::optional<RequestOperation> next = nextRequestOperation(request)) {
        const bool spoilt = faulty(next->operation);
        asked.emplace_back(next->operation, spoilt);
        startsSpoilt = startsSpoilt || spoilt;
        request.erase(0, next->used);
      }
      // Set before the bytes are passed on, so the read that shows the faulty operation is itself
      // held back.
      if (fault_ == ServerFault::silent && startsSpoilt) swallowing = true;
      if (!swallowing) sendAll(server, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (ends[1].revents != 0) {
      const ssize_t n = ::read(server, buffer, sizeof buffer);
      if (n <= 0) open = false;
      if (n > 0 && tunnel) sendAll(client, std::string_view(buffer, static_cast<std::size_t>(n)));
      if (n > 0 && !tunnel) answer.append(buffer, static_cast<std::size_t>(n));
    }
    while (const std::optional<std::size_t> length = wholeAnswer(answer)) {
      std::string whole = answer.substr(0, *length);
      answer.erase(0, *length);
      if (whole.starts_with("HTTP/1.1 101")) tunnel = true;
      // An interim 100 must not use up an entry of asked, or later answers would be paired with
      // the wrong requests.
      if (whole.starts_with("HTTP/1.1 100") || asked.empty()) {
        sendAll(client, whole);
        continue;
      }
      const auto [operation, spoilt] = asked.front();
      asked.pop_front();
      if (!spoilt) {
        sendAll(client, whole);
        continue;
      }
      // Where the IPP message starts. Without one it is the end of the answer, so the cases that
      // edit the message find nothing to change.
      const std::size_t body = ippStart(whole).value_or(whole.size());
      switch (fault_) {
        case ServerFault::trickle:
        case ServerFault::fastTrickle:
          for (const char byte : whole) {
            // Asking before each byte lets the destructor cut a long trickle short after one step
            // at most.
            if (stopping() || !sendAll(client, std::string_view(&byte, 1))) break;
            std::this_thread::sleep_for(fault_ == ServerFault::trickle ? kTrickleStep
                                                                       : kFastTrickleStep);
          }
          break;
        case ServerFault::longLength: {
          // An answer of 200 bytes is announced as 250, and the connection stays open while the
          // client waits for the other 50. One without the header passes unchanged.
          const std::size_t value = headerValue(whole, "Content-Length: ");
          if (value != std::string::npos) {
            const std::size_t end = whole.find("\r\n", value);
            const std::size_t told = std::strtoul(whole.c_str() + value, nullptr, 10);
            whole.replace(value, end - value, std::to_string(told + kLengthLie));
          }
          sendAll(client, whole);
          break;
        }
        case ServerFault::closeMidAnswer:
          sendAll(client, std::string_view(whole).substr(0, whole.size() / 2));
          open = false;
          // Ends the inner loop as well, so no further answer follows the half that was sent.
          answer.clear();
          break;
        case ServerFault::jobNotFound:
          // The status code is bytes 2 and 3 of an IPP answer, after the version, high byte first:
          // 0x0406 becomes 04 06. Answers to other operations pass unchanged.
          if (operation == IPP_OP_GET_JOB_ATTRIBUTES && whole.size() >= body + 4) {
            whole[body + 2] = static_cast<char>(IPP_STATUS_ERROR_NOT_FOUND >> 8);
            whole[body + 3] = static_cast<char>(IPP_STATUS_ERROR_NOT_FOUND & 0xFF);
          }
          sendAll(client, whole);
          break;
        case ServerFault::negativeJobId: {
          // The integer job-id attribute: its tag, name and a value of four bytes.
          const std::string_view jobId("\x21\x00\x06job-id\x00\x04", 11);
          // The explicit length keeps the zero bytes in the pattern. Its 11 bytes and the 4 of the
          // value make the 15 checked below; four FF bytes read as -1.
          const std::size_t at = whole.find(jobId, body);
          if (operation == IPP_OP_CREATE_JOB && at != std::string::npos && at + 15 <= whole.size())
            whole.replace(at + jobId.size(), 4, "\xFF\xFF\xFF\xFF");
          sendAll(client, whole);
          break;
        }
        // An answer that still arrives for a silenced request is dropped.
        case ServerFault::silent:
        case ServerFault::neverReads: break;
      }
    }
  }
  if (server >= 0) ::close(server);
  ::close(client);
}

}  // namespace zanto
