/*
 * Finds, starts and stops helper programs. A path from findSystemTool() can serve as argv[0] of
 * spawnLogged(), whose pid goes to stopChild(), which also reaps the child; a failed start gives
 * -1, which stopChild() ignores.
 */
#include "printer/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

extern char** environ;

namespace zanto {

std::string findSystemTool(const std::string& name) {
  std::string directories = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  directories += ":/usr/local/sbin:/usr/sbin:/sbin";
  // The last entry has no colon after it: end becomes the size and start one more, which ends the
  // loop.
  for (std::size_t start = 0; start <= directories.size();) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    const std::string_view directory(directories.data() + start, end - start);
    // An empty entry is the current directory, never where a system tool is.
    if (!directory.empty()) {
      const std::string path = std::string(directory) + "/" + name;
      if (::access(path.c_str(), X_OK) == 0) return path;
    }
    start = end + 1;
  }
  return {};
}

pid_t spawnLogged(const std::vector<std::string>& argv, const std::string& log,
                  const std::vector<std::string>& extraEnvironment) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    environment.push_back(*variable);
  for (const std::string& variable : extraEnvironment)
    environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Has to follow the open: the other way round, errors would go to the parent's output and not to
  // the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environment.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void stopChild(pid_t pid) {
  // kill() takes 0 as the caller's own process group and -1 as every process it may signal, so
  // neither may get past here.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // If the loop has already reaped the child this returns -1, not 0, so the old pid is not
  // signalled again.
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

}  // namespace zanto
