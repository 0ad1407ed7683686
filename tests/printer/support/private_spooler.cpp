#include "private_spooler.h"

#include <spawn.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zanto {

namespace fs = std::filesystem;

int listenOnLoopback(int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, backlog) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

int portOf(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

int freeLoopbackPort() {
  const int probe = listenOnLoopback(1);
  const int port = portOf(probe);
  ::close(probe);
  return port;
}

Listener::Listener() : fd_(listenOnLoopback(8)), thread_([this] { run(); }) {}

Listener::~Listener() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  thread_.join();
  ::close(fd_);
}

std::optional<std::string> Listener::nextJob(std::chrono::seconds wait) {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, wait, [this] { return taken_ < jobs_.size(); })) return {};
  return jobs_[taken_++];
}

void Listener::run() {
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    pollfd incoming{fd_, POLLIN, 0};
    if (::poll(&incoming, 1, 50) <= 0) continue;
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(connection);
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(bytes));
    arrived_.notify_all();
  }
}

std::string PrivateSpooler::findCupsd() {
  for (const char* path : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd", "/sbin/cupsd"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}

PrivateSpooler::PrivateSpooler(const std::string& cupsd, int rawPort) : dir_(scratch_.path()) {
  port_ = freeLoopbackPort();
  writeConfiguration(rawPort);
  const std::string conf = dir_ + "/cupsd.conf";
  const std::string files = dir_ + "/cups-files.conf";
  const std::string log = dir_ + "/log/cupsd.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const char* argv[] = {cupsd.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  if (posix_spawn(&pid_, cupsd.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

PrivateSpooler::~PrivateSpooler() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (::waitpid(pid_, &status, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
}

bool PrivateSpooler::waitUntilAnswering() const {
  cupsSetServer(server().c_str());
  for (int i = 0; i < 100; ++i) {
    if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "table", nullptr)) {
      cupsFreeDests(1, dest);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool PrivateSpooler::addDriverQueue(const std::string& name, const std::string& driver,
                                    int devicePort) const {
  const bool isFile = driver.front() == '/';
  if (isFile && ::access(driver.c_str(), R_OK) != 0) return false;
  const std::string command = "lpadmin -h " + server() + " -p " + name +
                              " -E -v socket://127.0.0.1:" + std::to_string(devicePort) +
                              "/?snmp=false" + (isFile ? " -P " : " -m ") + driver +
                              " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

int PrivateSpooler::admin(const char* tool, const char* queue) const {
  const std::string command = std::string(tool) + " -h " + server() + " " + queue;
  return std::system(command.c_str());
}

std::string PrivateSpooler::lastKeptDocument() const {
  // d<job>-001 is the first document of a job; the numbers are zero-padded.
  std::string last;
  for (const auto& entry : fs::directory_iterator(dir_ + "/spool")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("d") && name.ends_with("-001") && name > last) last = name;
  }
  return last.empty() ? std::string() : fileContents(dir_ + "/spool/" + last);
}

void PrivateSpooler::writeConfiguration(int rawPort) {
  for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"})
    fs::create_directories(dir_ + "/" + sub);
  std::ofstream(dir_ + "/cupsd.conf")
      << "LogLevel warn\nListen 127.0.0.1:" << port_
      << "\nBrowsing No\nDefaultAuthType None\nWebInterface No\nPreserveJobFiles Yes\n"
         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  std::ofstream(dir_ + "/cups-files.conf")
      << "ServerRoot " << dir_ << "\nRequestRoot " << dir_ << "/spool\nTempDir " << dir_
      << "/tmp\nCacheDir " << dir_ << "/cache\nStateDir " << dir_ << "/state\nErrorLog " << dir_
      << "/log/error_log\nAccessLog " << dir_ << "/log/access_log\nPageLog " << dir_
      << "/log/page_log\nUser lp\nGroup lp\n";
  std::ofstream printers(dir_ + "/printers.conf");
  for (const char* queue : {"table", "held", "closed"}) {
    const bool isDefault = std::string_view(queue) == "table";
    printers << (isDefault ? "<DefaultPrinter " : "<Printer ") << queue
             << ">\nDeviceURI socket://127.0.0.1:" << rawPort
             << "/?snmp=false\nState Idle\nAccepting Yes\nShared No\n"
             << (isDefault ? "</DefaultPrinter>\n" : "</Printer>\n");
  }
  printers.close();
  // Filters and backends run as lp: everything must be readable to it, and
  // the filters write their temporary files where the server allows only
  // root and lp, as a system spooler does.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  if (const group* lp = ::getgrnam("lp"); lp != nullptr) {
    const std::string tmp = dir_ + "/tmp";
    if (::chown(tmp.c_str(), 0, lp->gr_gid) == 0) ::chmod(tmp.c_str(), 01770);
  }
}

namespace {

// Runs "TOOL FILE ARGUMENTS" on the document written to a file.
std::string pdfTool(const std::string& pdf, const std::string& tool, const std::string& arguments) {
  const ScratchDir scratch;
  const std::string file = scratch.file("document.pdf");
  std::ofstream(file, std::ios::binary) << pdf;
  return commandOutput(tool + " " + file + " " + arguments + " 2>/dev/null");
}

}  // namespace

int pdfPageCount(const std::string& pdf) {
  const std::string info = pdfTool(pdf, "pdfinfo", "");
  const std::size_t at = info.find("Pages:");
  if (at == std::string::npos) return -1;
  return std::atoi(info.c_str() + at + 6);
}

std::string pdfText(const std::string& pdf) {
  return pdfTool(pdf, "pdftotext -layout", "-");
}

int postScriptPageCount(const std::string& ps) {
  if (!ps.starts_with("%!PS")) return -1;
  int pages = 0;
  for (std::size_t at = ps.find("\n%%Page:"); at != std::string::npos;
       at = ps.find("\n%%Page:", at + 1))
    ++pages;
  return pages;
}

}  // namespace zanto
