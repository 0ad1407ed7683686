// The program's own connection to the spooler, and the one deadline that
// bounds a whole conversation on it. The library's default connection waits
// on its own, a minute at a time; on this one every wait for the server ends
// at the deadline, or as soon as the session must end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "cups_library.h"
#include "wait_break.h"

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
  bool sessionEnded() const { return ended_; }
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

// Shuts a socket down at a deadline unless stopped first. The library starts
// its wait afresh at every byte that comes, and waits up to a second for a
// server's go-ahead to each request without asking back: a socket shut down
// ends any of those waits at once.
class DeadlineBreak {
 public:
  DeadlineBreak(int socket, Clock::time_point deadline);
  ~DeadlineBreak();
  DeadlineBreak(const DeadlineBreak&) = delete;
  DeadlineBreak& operator=(const DeadlineBreak&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread thread_;
};

class Connection {
 public:
  // Connects within the conversation's time; every later wait on the
  // connection is bounded by it too, and ends at a signal that ends the
  // session. After either, the connection is good for nothing more.
  Connection(const CupsLibrary& lib, Conversation& conversation);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  explicit operator bool() const { return http_ != nullptr; }
  http_t* get() const { return http_; }

 private:
  const CupsLibrary& lib_;
  http_t* http_ = nullptr;
  int (*breakOnEnd_)(int) = nullptr;
  int previousBreak_ = -1;
  std::optional<DeadlineBreak> deadlineBreak_;
};

// The queue with its state and the options set for it (cupsGetNamedDest),
// asked on the program's connection only. The library would also ask the
// server for its default on a connection of its own, which waits a minute
// at a time: meanwhile that one leads nowhere, and fails at once.
cups_dest_t* namedDestination(const CupsLibrary& lib, http_t* http, const char* name,
                              const char* instance);

}  // namespace zanto
