#include "private_spooler.h"

#include <spawn.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cp437.h"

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

namespace {

// Starts argv[0] with its output and errors in the log file, and with the
// environment's variables plus those given; -1 when it could not start.
pid_t spawnLogged(const std::vector<std::string>& argv, const std::string& log,
                  const std::vector<std::string>& extraEnvironment = {}) {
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
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environment.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Asks a child to end, and makes it end if it has not within 3 s.
void stopChild(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 300 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

}  // namespace

std::string PrivateSpooler::findCupsd() {
  for (const char* path : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd", "/sbin/cupsd"})
    if (::access(path, X_OK) == 0) return path;
  return {};
}

PrivateSpooler::PrivateSpooler(const std::string& cupsd, int rawPort, const std::string& etcCups)
    : dir_(scratch_.path()) {
  port_ = freeLoopbackPort();
  writeConfiguration(rawPort);
  const std::string conf = dir_ + "/cupsd.conf";
  const std::string files = dir_ + "/cups-files.conf";
  std::vector<std::string> argv = {cupsd, "-f", "-c", conf, "-s", files};
  if (!etcCups.empty()) {
    // A mount namespace of the server's own, where the directory stands in
    // for /etc/cups; the machine's /etc/cups is not touched.
    argv.insert(argv.begin(), {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh",
                               "-c", "mount --bind \"$0\" /etc/cups && exec \"$@\"", etcCups});
  }
  pid_ = spawnLogged(argv, dir_ + "/log/cupsd.out");
}

PrivateSpooler::~PrivateSpooler() {
  stopChild(pid_);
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
                                    int devicePort, const std::string& queueOptions) const {
  const bool isFile = driver.front() == '/';
  if (isFile && ::access(driver.c_str(), R_OK) != 0) return false;
  const std::string command = "lpadmin -h " + server() + " -p " + name +
                              " -E -v socket://127.0.0.1:" + std::to_string(devicePort) +
                              "/?snmp=false" + (isFile ? " -P " : " -m ") + driver +
                              (queueOptions.empty() ? "" : " -o " + queueOptions) +
                              " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool PrivateSpooler::addQueue(const std::string& name, const std::string& deviceUri,
                              const std::string& driverArguments) const {
  const std::string command = "lpadmin -h " + server() + " -p " + name + " -E -v " + deviceUri +
                              " " + driverArguments + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // A driverless queue's driver is made after lpadmin returns; until then the
  // queue is a raw one.
  for (int i = 0; i < 100; ++i) {
    std::string model;
    if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr)) {
      if (const char* value =
              cupsGetOption("printer-make-and-model", dest->num_options, dest->options))
        model = value;
      cupsFreeDests(1, dest);
    }
    if (!model.empty() && model != "Local Raw Printer") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string PrivateSpooler::addFile(const std::string& name, const std::string& contents,
                                    int mode) const {
  const std::string path = dir_ + "/" + name;
  std::ofstream(path, std::ios::binary) << contents;
  ::chmod(path.c_str(), static_cast<mode_t>(mode));
  return path;
}

std::string PrivateSpooler::pdfDriverWithFilter(const std::string& filter) const {
  const std::string ppd = fileContents(kPdfDriver);
  return addFile("filter-" + std::to_string(std::hash<std::string>()(filter)) + ".ppd",
                 ppd + "*cupsFilter: \"text/plain 0 " + filter + "\"\n", 0644);
}

std::string PrivateSpooler::pdfDriverWithoutMargins() const {
  // Every imageable area the whole sheet: the PaperDimension of each size.
  std::ifstream in(kPdfDriver);
  std::string ppd;
  std::map<std::string, std::string> dimensions;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
    if (line.starts_with("*PaperDimension ")) {
      const std::size_t colon = line.find(':');
      const std::size_t open = line.find('"', colon);
      const std::size_t close = line.find('"', open + 1);
      dimensions[line.substr(16, colon - 16)] = line.substr(open + 1, close - open - 1);
    }
  }
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    if (line.starts_with("*ImageableArea ") && colon != std::string::npos) {
      const std::string size = line.substr(15, colon - 15);
      ppd += "*ImageableArea " + size + ": \"0 0 " + dimensions[size] + "\"\n";
    } else {
      ppd += line + "\n";
    }
  }
  return addFile("no-margins.ppd", ppd, 0644);
}

namespace {

// A connection to the server itself, whatever server the process has chosen.
http_t* connectTo(const std::string& server) {
  const std::size_t colon = server.rfind(':');
  return httpConnect2(server.substr(0, colon).c_str(), std::atoi(server.c_str() + colon + 1),
                      nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
}

}  // namespace

int PrivateSpooler::activeJobs() const {
  http_t* http = connectTo(server());
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return count;
}

int PrivateSpooler::lastJobId() const {
  http_t* http = connectTo(server());
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  int last = 0;
  for (int i = 0; i < count; ++i) last = std::max(last, jobs[i].id);
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return last;
}

namespace {

// Applies use to the job's attributes as the server gives them.
template <typename Use>
auto withJobAttributes(const std::string& server, int jobId, Use use) {
  http_t* http = connectTo(server);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://" + server + "/jobs/" + std::to_string(jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ipp_t* response = cupsDoRequest(http, request, "/");
  auto result = use(response);
  ippDelete(response);
  httpClose(http);
  return result;
}

}  // namespace

std::string PrivateSpooler::jobAttribute(int jobId, const char* name) const {
  return withJobAttributes(server(), jobId, [name](ipp_t* response) {
    std::string value;
    if (ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
      char text[1024];
      ippAttributeString(attr, text, sizeof text);
      value = text;
    }
    return value;
  });
}

int PrivateSpooler::jobState(int jobId) const {
  return withJobAttributes(server(), jobId, [](ipp_t* response) {
    ipp_attribute_t* attr = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    return attr != nullptr ? ippGetInteger(attr, 0) : 0;
  });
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

constexpr const char* kDriverlessPrinter = "/usr/sbin/ippeveprinter";

bool answersOnLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

}  // namespace

bool DriverlessPrinter::installed() {
  return ::access(kDriverlessPrinter, X_OK) == 0 && ::access("/usr/bin/dbus-daemon", X_OK) == 0;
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
  busPid_ = spawnLogged(
      {"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + scratch_.file("bus.conf")},
      scratch_.file("bus.log"));
  for (int i = 0; i < 100 && ::access(bus.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string spool = scratch_.file("spool");
  fs::create_directories(spool);
  std::vector<std::string> argv = {kDriverlessPrinter,    "-r", "off", "-n", "localhost", "-p",
                                   std::to_string(port_), "-d", spool, "-k"};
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

StallingProxy::StallingProxy(int serverPort)
    : serverPort_(serverPort), fd_(listenOnLoopback(8)), thread_([this] { run(); }) {}

StallingProxy::~StallingProxy() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  thread_.join();
  for (std::thread& connection : connections_) connection.join();
  ::close(fd_);
}

std::vector<int> StallingProxy::operations() {
  const std::lock_guard lock(mutex_);
  return operations_;
}

void StallingProxy::run() {
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    pollfd incoming{fd_, POLLIN, 0};
    if (::poll(&incoming, 1, 50) <= 0) continue;
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) connections_.emplace_back([this, client] { pass(client); });
  }
}

// Passes bytes both ways until the client starts a request after Create-Job,
// then takes the client's bytes and passes none, until the client gives up.
void StallingProxy::pass(int client) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(serverPort_));
  if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(server);
    ::close(client);
    return;
  }
  std::string request;  // the client's bytes so far
  bool jobCreated = false;
  bool stalled = false;
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stop_) break;
    }
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (::poll(ends, 2, 50) <= 0) continue;
    char buffer[8192];
    if (ends[0].revents != 0) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      if (stalled) continue;
      request.append(buffer, static_cast<std::size_t>(n));
      // A request starts with its method; its IPP operation follows the
      // headers (version, then the operation code).
      for (std::size_t at; (at = request.find("POST ")) != std::string::npos;) {
        const std::size_t body = request.find("\r\n\r\n", at);
        if (body == std::string::npos) break;
        std::size_t ipp = body + 4;
        if (request.substr(at, body - at).find("chunked") != std::string::npos)
          ipp = request.find("\r\n", ipp) + 2;
        if (request.size() < ipp + 4) break;
        if (jobCreated) {
          stalled = true;
          break;
        }
        const int operation = (static_cast<unsigned char>(request[ipp + 2]) << 8) |
                              static_cast<unsigned char>(request[ipp + 3]);
        jobCreated = operation == IPP_OP_CREATE_JOB;
        const std::lock_guard lock(mutex_);
        operations_.push_back(operation);
        request.erase(0, ipp + 4);
      }
      if (!stalled) ::write(server, buffer, static_cast<std::size_t>(n));
    }
    if (ends[1].revents != 0) {
      const ssize_t n = ::read(server, buffer, sizeof buffer);
      if (n <= 0) break;
      if (!stalled) ::write(client, buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(server);
  ::close(client);
}

namespace {

constexpr int kDotsPerInch = 150;

// The page's ink from a grey map (P5) of so many dots an inch, in points. A
// line is a run of rows with ink; two thin runs close together are the two
// bars of a rule of "=".
PageInk inkOf(const std::string& pgm, int dotsPerInch = kDotsPerInch) {
  PageInk ink;
  int width = 0, height = 0, maxValue = 0, consumed = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 ||
      width <= 0 || height <= 0)
    return ink;
  const std::size_t start = static_cast<std::size_t>(consumed) + 1;
  const auto w = static_cast<std::size_t>(width);
  if (pgm.size() < start + w * static_cast<std::size_t>(height)) return ink;
  const auto points = [dotsPerInch](int dots) { return dots * 72 / dotsPerInch; };
  const int kThin = 2 * dotsPerInch / 72;  // two points
  int first = -1, last = -1, leftmost = width, rightmost = -1;
  int runStart = -1, lastRunHeight = kThin, lastRunEnd = -kThin * 2;
  ink.lines = 0;
  for (int y = 0; y <= height; ++y) {
    bool rowInk = false;
    for (int x = 0; y < height && x < width; ++x) {
      if (static_cast<unsigned char>(
              pgm[start + static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)]) <
          maxValue / 2) {
        rowInk = true;
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
    if (rowInk && runStart < 0) runStart = y;
    if (!rowInk && runStart >= 0) {
      const int runHeight = y - runStart;
      const bool secondBar =
          runHeight < kThin && lastRunHeight < kThin && runStart - lastRunEnd < kThin;
      if (!secondBar) ++ink.lines;
      lastRunHeight = runHeight;
      lastRunEnd = y;
      runStart = -1;
    }
    if (rowInk) {
      if (first < 0) first = y;
      last = y;
    }
  }
  ink.width = points(width);
  ink.height = points(height);
  if (first >= 0) {
    ink.top = points(first);
    ink.bottom = points(height - 1 - last);
    ink.left = points(leftmost);
    ink.right = points(width - 1 - rightmost);
  }
  return ink;
}

// The document from its own start: a driver puts a job-control header first.
std::string fromMark(const std::string& document, const char* mark) {
  const std::size_t at = document.find(mark);
  return at == std::string::npos ? std::string() : document.substr(at);
}

}  // namespace

PageInk pdfFirstPageInk(const std::string& pdf) {
  const ScratchDir scratch;
  const std::string in = scratch.file("document.pdf"), out = scratch.file("page");
  std::ofstream(in, std::ios::binary) << fromMark(pdf, "%PDF-");
  if (std::system(("pdftoppm -gray -r " + std::to_string(kDotsPerInch) + " -f 1 -l 1 -singlefile " +
                   in + " " + out + " 2>/dev/null")
                      .c_str()) != 0)
    return {};
  return inkOf(fileContents(out + ".pgm"));
}

PageInk postScriptFirstPageInk(const std::string& ps) {
  const ScratchDir scratch;
  const std::string in = scratch.file("document.ps"), out = scratch.file("document.pdf");
  std::ofstream(in, std::ios::binary) << fromMark(ps, "%!PS");
  if (std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=" + out + " " +
                   in + " >/dev/null 2>&1")
                      .c_str()) != 0)
    return {};
  return pdfFirstPageInk(fileContents(out));
}

namespace {

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

PageInk pwgRasterFirstPageInk(const std::string& raster) {
  // The sync word, then each page's header (resolution, size and pixel
  // layout at fixed places) and its lines, run-length coded.
  constexpr std::size_t kHeader = 1796;
  if (!raster.starts_with("RaS2") || raster.size() < 4 + kHeader) return {};
  const std::size_t header = 4;
  const auto dpi = static_cast<int>(bigEndian(raster, header + 276));
  const std::size_t width = bigEndian(raster, header + 372);
  const std::size_t height = bigEndian(raster, header + 376);
  const std::size_t bitsPerPixel = bigEndian(raster, header + 388);
  const std::size_t bytesPerLine = bigEndian(raster, header + 392);
  const bool blackOnes = bigEndian(raster, header + 400) == 3;  // the "black" space: 1 is ink
  const std::size_t pixelBytes = std::max<std::size_t>(1, bitsPerPixel / 8);
  if (dpi <= 0 || width == 0 || bytesPerLine < width * bitsPerPixel / 8) return {};
  const std::string head = "P5 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
  std::string pgm = head;
  std::size_t at = header + kHeader;
  std::string line(bytesPerLine, '\0');
  for (std::size_t y = 0; y < height;) {
    if (at >= raster.size()) return {};
    const std::size_t repeat = static_cast<unsigned char>(raster[at++]) + 1u;
    for (std::size_t filled = 0; filled < bytesPerLine;) {
      if (at >= raster.size()) return {};
      const unsigned control = static_cast<unsigned char>(raster[at++]);
      if (control == 128) {  // the rest of the line is blank
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(filled), line.end(),
                  blackOnes ? '\0' : '\xFF');
        break;
      }
      const bool literal = control > 128;
      const std::size_t count = (literal ? 257 - control : control + 1) * pixelBytes;
      if (filled + count > bytesPerLine || at + (literal ? count : pixelBytes) > raster.size())
        return {};
      for (std::size_t i = 0; i < count; ++i)
        line[filled + i] = raster[at + (literal ? i : i % pixelBytes)];
      at += literal ? count : pixelBytes;
      filled += count;
    }
    std::string grey(width, '\0');
    for (std::size_t x = 0; x < width; ++x) {
      unsigned value = 0;
      if (bitsPerPixel == 1) {
        const unsigned byte = static_cast<unsigned char>(line[x / 8]);
        const bool bit = ((byte >> (7 - x % 8)) & 1u) != 0;
        value = bit == blackOnes ? 0 : 255;
      } else {
        // Grey, or red, green and blue averaged, each by its high byte.
        const std::size_t colours = bitsPerPixel >= 24 ? 3 : 1;
        for (std::size_t k = 0; k < colours; ++k)
          value += static_cast<unsigned char>(line[x * pixelBytes + k * (pixelBytes / colours)]);
        value /= static_cast<unsigned>(colours);
        if (blackOnes) value = 255 - value;
      }
      grey[x] = static_cast<char>(value);
    }
    for (std::size_t i = 0; i < repeat && y < height; ++i, ++y) pgm += grey;
  }
  return inkOf(pgm, dpi);
}

bool pdfFirstPageToPng(const std::string& pdf, const std::string& pngPath) {
  const ScratchDir scratch;
  const std::string in = scratch.file("document.pdf");
  std::ofstream(in, std::ios::binary) << fromMark(pdf, "%PDF-");
  std::string base = pngPath;
  if (base.ends_with(".png")) base.resize(base.size() - 4);
  return std::system(
             ("pdftoppm -png -r 100 -f 1 -l 1 -singlefile " + in + " " + base + " 2>/dev/null")
                 .c_str()) == 0;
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

std::string workedExampleBytes() {
  std::ifstream in(std::string(ZANTO_SOURCE_DIR) + "/tests/e2e/worked_example.txt");
  std::string bytes = "\r\n\r\n\r\n";
  for (std::string line; std::getline(in, line);) {
    if (line.find(" Zero Data ") != std::string::npos) line = std::string(80, '-');
    line = cp437FromUtf8(line);
    bytes += line + (line.size() == 80 ? "\r\n\r\n" : "\r\n");
  }
  return bytes + "\r\n\r\n\r\n";
}

int nonEmptyLines(const std::string& text) {
  int lines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (text.find_first_not_of(" \f\r", start) < end) ++lines;
  return lines;
}

}  // namespace zanto
