// The helper programs the printer tests start: the print server, a
// driverless printer and its message bus, and the server's admin tools.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace zanto {

// The full path of a program: looked for on PATH, then in the system
// directories, since Debian keeps the print server's admin tools (lpadmin,
// cupsenable, ...) and the server itself in /usr/sbin, which is not on an
// ordinary user's PATH. Empty when it is nowhere.
std::string findSystemTool(const std::string& name);

// Starts argv[0] (a full path) with its output and errors in the log file,
// and with the environment's variables plus those given; -1 when it could
// not start.
pid_t spawnLogged(const std::vector<std::string>& argv, const std::string& log,
                  const std::vector<std::string>& extraEnvironment = {});

// Asks a child to end, and makes it end if it has not within 3 s.
void stopChild(pid_t pid);

}  // namespace zanto
