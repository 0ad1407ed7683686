// The program's own connection to the spooler, and the one deadline that
// bounds a whole conversation on it. The library's default connection waits
// on its own, a minute at a time; on this one every wait for the server ends
// at the deadline, or as soon as the session must end.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "console/wait_break.h"
#include "printer/cups/cups_library.h"

namespace zanto {

using Clock = std::chrono::steady_clock;

// The time one conversation (the probe, or one job) may take, and whether the
// session has to end. Once it has, it stays ended: no further request is
// begun, save the Cancel-Job of a job already made.
class Conversation {
 public:
  Conversation(Clock::time_point deadline, const WaitBreak& stop)
      : deadline_(deadline), stop_(stop) {}

  // True while the server may still be waited for. Asks the session only
  // when a signal or the terminal says there is news, or the first time.
  bool mayWait();
  // Whether the session has to end, asked the same way: a signal may have
  // cut a request short without the library asking back.
  bool sessionEnded();
  Clock::time_point deadline() const { return deadline_; }
  const WaitBreak& waitBreak() const { return stop_; }

  // Waits until then, or less when the session must end: true in that case.
  bool sessionEndsBefore(Clock::time_point until);

 private:
  bool sessionEnding();

  Clock::time_point deadline_;
  const WaitBreak& stop_;
  bool ended_ = false;
  bool asked_ = false;
};

// Shuts a socket down at a deadline, or when the terminal hangs up, unless
// stopped first. The library starts its wait afresh at every byte that comes,
// and waits up to a second for a server's go-ahead to each request without
// asking back: a socket shut down ends any of those waits at once. Where no
// thread can be started for it, it does nothing.
class SocketBreak {
 public:
  // socket gives the connection's socket as it is when the deadline comes:
  // Always makes the connection again on a socket of its own, and the
  // handshake on it must end at the deadline too.
  SocketBreak(std::function<int()> socket, Clock::time_point deadline, int terminalFd);
  ~SocketBreak();
  SocketBreak(const SocketBreak&) = delete;
  SocketBreak& operator=(const SocketBreak&) = delete;

 private:
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

class Connection {
 public:
  // Connects within the conversation's time, encrypted as the user's client
  // settings ask; every later wait on the connection, the handshake too, is
  // bounded by it, and ends at a signal that ends the session. After either,
  // the connection is good for nothing more.
  Connection(const CupsLibrary& lib, Conversation& conversation);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  explicit operator bool() const { return http_ != nullptr; }
  http_t* get() const { return http_; }

 private:
  // The deadline's and the signal's shutdown, put on the connection's socket
  // and taken off it again; false when it has none.
  bool watch(Conversation& conversation);
  void unwatch();
  void drop();

  const CupsLibrary& lib_;
  http_t* http_ = nullptr;
  int watched_ = -1;
  int (*breakOnEnd_)(int) = nullptr;
  int previousBreak_ = -1;
  std::optional<SocketBreak> socketBreak_;
};

// The queue with its state and the options set for it (cupsGetNamedDest),
// asked on the program's connection only. The library would also ask the
// server for its default on a connection of its own, which waits a minute
// at a time: meanwhile that one leads nowhere, and fails at once.
cups_dest_t* namedDestination(const CupsLibrary& lib, http_t* http, const char* name,
                              const char* instance);

}  // namespace zanto
