#include "printer/support/driverless_printer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "printer/support/child_process.h"
#include "printer/support/loopback.h"

namespace zanto {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDbusDaemon = "/usr/bin/dbus-daemon";

std::string driverlessPrinterProgram() {
  return findSystemTool("ippeveprinter");
}

bool answersOnLoopback(int port) {
  const int fd = connectToLoopback(port);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool DriverlessPrinter::installed() {
  return !driverlessPrinterProgram().empty() && ::access(kDbusDaemon, X_OK) == 0;
}

DriverlessPrinter::DriverlessPrinter(const std::string& ppd) : port_(freeLoopbackPort()) {
  // With advertising off it still will not start without a message bus to
  // reach DNS-SD through: it gets a bus of its own, which nothing else uses.
  const std::string bus = scratch_.file("bus");
  std::ofstream(scratch_.file("bus.conf"))
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>system</type>\n  <listen>unix:path="
      << bus
      << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
         "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
         "    <allow send_type=\"method_call\"/>\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n  </policy>\n</busconfig>\n";
  busPid_ = spawnLogged({kDbusDaemon, "--nofork", "--config-file=" + scratch_.file("bus.conf")},
                        scratch_.file("bus.log"));
  for (int i = 0; i < 100 && ::access(bus.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string spool = scratch_.file("spool");
  fs::create_directories(spool);
  // -r off: not advertised; -k: keeps every document in the spool.
  std::vector<std::string> argv = {driverlessPrinterProgram(), "-r", "off", "-n", "localhost", "-p",
                                   std::to_string(port_),      "-d", spool, "-k"};
  // A printer made from a PPD runs a command for each document; keeping it
  // is all that is wanted here.
  const std::vector<std::string> attributes =
      ppd.empty() ? std::vector<std::string>{"-f", "image/pwg-raster"}
                  : std::vector<std::string>{"-P", ppd, "-c", "/bin/true"};
  argv.insert(argv.end(), attributes.begin(), attributes.end());
  argv.push_back("driverless");
  pid_ =
      spawnLogged(argv, scratch_.file("printer.log"), {"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + bus});
}

DriverlessPrinter::~DriverlessPrinter() {
  stopChild(pid_);
  stopChild(busPid_);
}

bool DriverlessPrinter::waitUntilAnswering() const {
  for (int i = 0; i < 100; ++i) {
    if (answersOnLoopback(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::optional<std::string> DriverlessPrinter::nextDocument(std::chrono::seconds wait) {
  return nextWholeFile(scratch_.file("spool"), taken_, wait);
}

std::optional<std::string> nextWholeFile(const std::string& dir, std::vector<std::string>& taken,
                                         std::chrono::seconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  std::string found;
  std::uintmax_t size = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error)) {
      const std::string path = entry.path().string();
      // A .prn file is what a printer's command wrote, not the document.
      if (found.empty() && entry.is_regular_file() && !path.ends_with(".prn") &&
          std::find(taken.begin(), taken.end(), path) == taken.end())
        found = path;
    }
    // Whole once it has stopped growing.
    if (!found.empty()) {
      const std::uintmax_t now = fs::file_size(found, error);
      if (now != 0 && now == size) {
        taken.push_back(found);
        return fileContents(found);
      }
      size = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return {};
}

}  // namespace zanto
