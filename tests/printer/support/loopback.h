// Sockets on the loopback interface: ports picked at run time, so that
// several test programs can run at once, and a printer at the far end of a
// queue that keeps what it is sent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zanto {

// A listening socket on a port the system picks; -1 when it cannot be made.
int listenOnLoopback(int backlog);
int portOf(int fd);
// A port free at the time of asking, for a server that binds it itself.
int freeLoopbackPort();
// A connection to the port, or -1 when nothing answers there.
int connectToLoopback(int port);

// The printer at the far end of a queue: keeps what each connection sent.
class Listener {
 public:
  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const { return portOf(fd_); }
  std::optional<std::string> nextJob(std::chrono::seconds wait = std::chrono::seconds(5));

 private:
  void run();

  int fd_;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> jobs_;
  std::size_t taken_ = 0;
  std::thread thread_;
};

}  // namespace zanto
