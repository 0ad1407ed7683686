// A print server that stops answering after it made the job: what a client
// meets when the server hangs half-way through a submission, which a real
// server cannot be told to do.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "printer/support/loopback.h"

namespace zanto {

// A loopback proxy in front of the server. On every connection it passes the
// client's requests and their answers up to Create-Job, then passes nothing
// more. Every new connection is passed in the same way, so a Cancel-Job on
// one gets through.
class StallingProxy {
 public:
  explicit StallingProxy(int serverPort);
  ~StallingProxy();
  StallingProxy(const StallingProxy&) = delete;
  StallingProxy& operator=(const StallingProxy&) = delete;

  std::string server() const { return "localhost:" + std::to_string(portOf(fd_)); }
  // The IPP operation codes of the requests passed on, in order.
  std::vector<int> operations();

 private:
  void run();
  void pass(int client);

  int serverPort_;
  int fd_;
  bool stop_ = false;
  std::mutex mutex_;
  std::vector<int> operations_;
  std::vector<std::thread> connections_;
  std::thread thread_;
};

}  // namespace zanto
