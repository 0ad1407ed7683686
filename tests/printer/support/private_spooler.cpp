#include "private_spooler.h"

#include <spawn.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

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

// The page's ink from a grey map (P5), in points. A line is a run of rows with
// ink; two thin runs close together are the two bars of a rule of "=".
PageInk inkOf(const std::string& pgm) {
  PageInk ink;
  int width = 0, height = 0, maxValue = 0, consumed = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 ||
      width <= 0 || height <= 0)
    return ink;
  const std::size_t start = static_cast<std::size_t>(consumed) + 1;
  const auto w = static_cast<std::size_t>(width);
  if (pgm.size() < start + w * static_cast<std::size_t>(height)) return ink;
  const auto points = [](int dots) { return dots * 72 / kDotsPerInch; };
  constexpr int kThin = 2 * kDotsPerInch / 72;  // two points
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

}  // namespace zanto
