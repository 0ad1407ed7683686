// The calculator on the real terminal, for the tests of terminal faults, run
// under a watcher that outlives a hang-up: the watcher reports the program's
// exit status and the processor time it used, and can give the program a
// keyboard of its own (a second pseudo-terminal) that it then closes.
//   terminal_program REPORT [block-hup] [own-input TRIGGER] [printer SETTING]
// REPORT gets "pid" at the start and "status user+system-seconds" at the end.
// block-hup: the program runs with SIGHUP blocked, so only the dead input
// itself can tell it the terminal has gone. own-input: the program reads a
// pseudo-terminal whose other side closes when the file TRIGGER appears.
// printer: Print goes to SETTING as the build setting would give it (a device
// or stand-in file); without it the printer is never ready.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program.h"
#include "console/console.h"
#include "printer/linux/printer_setup.h"
#include "terminal/terminal.h"
#include "testing/reserved_signals.h"

namespace {

int runCalculator(const char* printerSetting) {
  return zanto::runOnTerminal([printerSetting](zanto::TerminalSession& terminal) {
    zanto::Console console(terminal, terminal);
    zanto::Printer printer = printerSetting == nullptr ? zanto::makeNoPrinter()
                                                       : zanto::makeConfiguredPrinter(
                                                             printerSetting, terminal.waitBreak());
    return zanto::runProgram(console, *printer.sink, *printer.port);
  });
}

void writeFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  if (FILE* f = std::fopen(temporary.c_str(), "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
    std::rename(temporary.c_str(), path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return runCalculator(nullptr);
  const std::string report = argv[1];
  bool blockHup = false;
  const char* trigger = nullptr;
  const char* printerSetting = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "block-hup") == 0) blockHup = true;
    if (std::strcmp(argv[i], "own-input") == 0 && i + 1 < argc) trigger = argv[++i];
    if (std::strcmp(argv[i], "printer") == 0 && i + 1 < argc) printerSetting = argv[++i];
  }
  int master = -1;
  if (trigger != nullptr) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    if (master >= 0) {
      const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
      if (slave < 0 || dup2(slave, STDIN_FILENO) < 0) _exit(2);
      ::close(slave);
      ::close(master);
    }
    // The signals a user's shell leaves at their defaults, whatever the test
    // runner handed down.
    zanto::resetReservedSignals();
    if (blockHup) {
      sigset_t hup;
      sigemptyset(&hup);
      sigaddset(&hup, SIGHUP);
      sigprocmask(SIG_BLOCK, &hup, nullptr);
    }
    _exit(runCalculator(printerSetting));
  }
  // The watcher stays to report, whatever happens to the terminal.
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  writeFile(report, std::to_string(child) + "\n");
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(child, &status, trigger != nullptr ? WNOHANG : 0, &usage);
    if (done == child) break;
    if (done < 0) return 2;
    struct stat info {};
    if (master >= 0 && ::stat(trigger, &info) == 0) {
      ::close(master);
      master = -1;
    }
    usleep(10000);
  }
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  char line[64];
  std::snprintf(line, sizeof line, "%d %.3f\n", code, cpu);
  writeFile(report, line);
  return code;
}
