// A print server gone wrong, on a loopback port: in front of a real one, it
// passes requests and answers until a chosen request, then misbehaves in one
// of the ways a wedged server, a firewall or a broken proxy does.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zanto {

enum class ServerFault {
  silent,          // takes every request from then on and never answers; from the very
                   // first, it never answers a byte, a TLS handshake's or an upgrade's either
  neverReads,      // accepts connections and reads nothing at all
  trickle,         // answers a byte every 0.3 s
  fastTrickle,     // answers a byte every 10 ms, more often than any wait's step
  longLength,      // each answer's Content-Length says 50 bytes more than it holds
  closeMidAnswer,  // sends half an answer, then closes the connection
  jobNotFound,     // answers Get-Job-Attributes with client-error-not-found
  negativeJobId,   // answers Create-Job with job-id -1
};

class HostileServer {
 public:
  // From the first request of the operation fromOperation on (0: from the
  // very first), on every connection.
  HostileServer(int serverPort, ServerFault fault, int fromOperation = 0);
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string server() const;
  // The IPP operation codes of the requests that reached it, in order.
  std::vector<int> operations();
  // The first bytes each connection sent, in the order they came: how the
  // client began, in the clear or with a handshake.
  std::vector<std::string> openings();

 private:
  void run();
  void serve(int client);
  bool stopping();
  bool faulty(int operation);

  int serverPort_;
  ServerFault fault_;
  int fromOperation_;
  int fd_;
  bool stop_ = false;
  bool triggered_ = false;
  std::mutex mutex_;
  std::vector<int> operations_;
  std::vector<std::string> openings_;
  std::vector<int> held_;  // connections kept open and never read
  std::vector<std::thread> connections_;
  std::thread thread_;
};

}  // namespace zanto
