#include "printer/support/private_spooler.h"

#include <cups/cups.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "printer/support/child_process.h"
#include "printer/support/loopback.h"
#include "printer/support/ppd_edits.h"

namespace zanto {

namespace fs = std::filesystem;

// ---- Starting the server --------------------------------------------------

std::string PrivateSpooler::findCupsd() {
  return findSystemTool("cupsd");
}

// The server runs in the foreground (-f) as the test's child, with its two
// configuration files in the scratch directory, so it dies with the test
// and never reads the machine's /etc/cups.
PrivateSpooler::PrivateSpooler(const std::string& cupsd, int rawPort, const std::string& etcCups,
                               const std::string& settings)
    : dir_(scratch_.path()) {
  port_ = freeLoopbackPort();
  writeConfiguration(rawPort, settings);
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
  // Runs before the members are destroyed, so the server has ended by the time its scratch
  // directory goes.
  stopChild(pid_);
}

// The server answers once it has read its printers: the default queue is
// the first thing a client asks for.
bool PrivateSpooler::waitUntilAnswering() const {
  // The lookups here and in addQueue use CUPS_HTTP_DEFAULT, which means the server chosen by this
  // call. It has to run before addQueue, on the same thread, as CUPS keeps the choice per thread.
  cupsSetServer(server().c_str());
  for (int i = 0; i < 100; ++i) {
    // Finding the queue "table" shows more than an open port: the server has also loaded
    // printers.conf. With 100 tries 50 ms apart, the pauses alone allow 5 s.
    if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "table", nullptr)) {
      cupsFreeDests(1, dest);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// The server is told: listen on this loopback port only, no browsing, no
// web pages, anyone may do anything (there is no one else), and keep each
// job's document so a test can read what was submitted. Its files all live
// under the scratch directory; the raw queues are written straight into
// printers.conf, which is faster than lpadmin.
void PrivateSpooler::writeConfiguration(int rawPort, const std::string& settings) {
  for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd", "ssl"})
    fs::create_directories(dir_ + "/" + sub);
  std::ofstream(dir_ + "/cupsd.conf")
      << "LogLevel warn\nListen 127.0.0.1:" << port_
      << "\nBrowsing No\nDefaultAuthType None\nWebInterface No\nPreserveJobFiles Yes\n"
         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
      << settings;
  std::ofstream(dir_ + "/cups-files.conf")
      << "ServerRoot " << dir_ << "\nRequestRoot " << dir_ << "/spool\nTempDir " << dir_
      << "/tmp\nCacheDir " << dir_ << "/cache\nStateDir " << dir_ << "/state\nErrorLog " << dir_
      << "/log/error_log\nAccessLog " << dir_ << "/log/access_log\nPageLog " << dir_
      << "/log/page_log\nServerKeychain " << dir_ << "/ssl\nUser lp\nGroup lp\n";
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

// ---- Adding queues --------------------------------------------------------

bool PrivateSpooler::lpadmin(const std::string& arguments) const {
  const std::string tool = findSystemTool("lpadmin");
  if (tool.empty()) return false;
  const std::string command = tool + " -h " + server() + " " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The driver queues print to a socket the test listens on; SNMP is off so
// the backend does not wait for a printer's status that will never come.
bool PrivateSpooler::addDriverQueue(const std::string& name, const std::string& driver,
                                    int devicePort, const std::string& queueOptions) const {
  const bool isFile = driver.front() == '/';
  if (isFile && ::access(driver.c_str(), R_OK) != 0) return false;
  return lpadmin("-p " + name + " -E -v socket://127.0.0.1:" + std::to_string(devicePort) +
                 "/?snmp=false" + (isFile ? " -P " : " -m ") + driver +
                 (queueOptions.empty() ? "" : " -o " + queueOptions));
}

bool PrivateSpooler::addQueue(const std::string& name, const std::string& deviceUri,
                              const std::string& driverArguments) const {
  if (!lpadmin("-p " + name + " -E -v " + deviceUri + " " + driverArguments)) return false;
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

bool PrivateSpooler::addRawQueue(const std::string& name, int devicePort) const {
  return lpadmin("-p " + name + " -E -v socket://127.0.0.1:" + std::to_string(devicePort) +
                 "/?snmp=false");
}

bool PrivateSpooler::addClass(const std::string& name,
                              const std::vector<std::string>& members) const {
  for (const std::string& member : members)
    if (!lpadmin("-p " + member + " -c " + name)) return false;
  return admin("cupsenable", name.c_str()) == 0 && admin("cupsaccept", name.c_str()) == 0;
}

// The file is complete and closed before its mode is set. Setting the mode with chmod gives
// exactly the bits asked for, whatever the umask, so a filter script can be made executable.
std::string PrivateSpooler::addFile(const std::string& name, const std::string& contents,
                                    int mode) const {
  const std::string path = dir_ + "/" + name;
  std::ofstream(path, std::ios::binary) << contents;
  ::chmod(path.c_str(), static_cast<mode_t>(mode));
  return path;
}

// Each filter gets a PPD of its own, named by the filter, so that several
// tests may add theirs to one server.
std::string PrivateSpooler::pdfDriverWithFilter(const std::string& filter) const {
  return addFile("filter-" + std::to_string(std::hash<std::string>()(filter)) + ".ppd",
                 ppdWithTextFilter(fileContents(kPdfDriver), filter), 0644);
}

std::string PrivateSpooler::pdfDriverWithoutMargins() const {
  return addFile("no-margins.ppd", ppdWithoutMargins(fileContents(kPdfDriver)), 0644);
}

// ---- Asking about jobs ----------------------------------------------------

namespace {

// A connection to the server itself, whatever server the process has chosen.
http_t* connectTo(const std::string& server) {
  const std::size_t colon = server.rfind(':');
  return httpConnect2(server.substr(0, colon).c_str(), std::atoi(server.c_str() + colon + 1),
                      nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
}

// Applies use to the job's attributes as the server gives them.
template <typename Use>
auto withJobAttributes(const std::string& server, int jobId, Use use) {
  http_t* http = connectTo(server);
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://" + server + "/jobs/" + std::to_string(jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  // cupsDoRequest frees the request itself, so only the response is deleted here.
  ipp_t* response = cupsDoRequest(http, request, "/");
  // The result is taken before the response is deleted, so use must return a value of its own and
  // not a pointer into the response.
  auto result = use(response);
  ippDelete(response);
  httpClose(http);
  return result;
}

}  // namespace

int PrivateSpooler::activeJobs() const {
  http_t* http = connectTo(server());
  cups_job_t* jobs = nullptr;
  // Counts jobs of every user and queue that are not finished. CUPS reports a failure as -1, and
  // that is returned as it is.
  const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return count;
}

int PrivateSpooler::lastJobId() const {
  http_t* http = connectTo(server());
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  // Takes the highest number instead of relying on the order of the list. It stays 0 when there
  // are no jobs, so a test can note it and later look for a larger one.
  int last = 0;
  for (int i = 0; i < count; ++i) last = std::max(last, jobs[i].id);
  cupsFreeJobs(count, jobs);
  httpClose(http);
  return last;
}

// The options a job was given (cpi, page-left, ...) are job attributes: what
// the program asked for, as the server took it.
std::string PrivateSpooler::jobAttribute(int jobId, const char* name) const {
  return withJobAttributes(server(), jobId, [name](ipp_t* response) {
    std::string value;
    // IPP_TAG_ZERO accepts a value of any type, and ippAttributeString turns it into text, cut to
    // fit the 1024 bytes. The result is empty when the job has no such attribute.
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
    // IPP job states start at 3, so 0 can stand for a state that was not found.
    return attr != nullptr ? ippGetInteger(attr, 0) : 0;
  });
}

// ---- Stopping and closing queues ------------------------------------------

// The tests hold and close queues as an administrator would, with the
// server's own tools; -1 when the tool is not installed.
int PrivateSpooler::admin(const char* tool, const char* queue) const {
  // The tool may come with options of its own, as "cancel -a".
  const std::string_view command(tool);
  const std::size_t space = std::min(command.find(' '), command.size());
  const std::string path = findSystemTool(std::string(command.substr(0, space)));
  if (path.empty()) return -1;
  const std::string line =
      path + std::string(command.substr(space)) + " -h " + server() + " " + queue;
  return std::system(line.c_str());
}

std::string PrivateSpooler::lastKeptDocument() const {
  // d<job>-001 is the first document of a job; the numbers are zero-padded.
  std::string last;
  for (const auto& entry : fs::directory_iterator(dir_ + "/spool")) {
    const std::string name = entry.path().filename().string();
    // Zero padding makes the order of the text the order of the numbers: "d00012-001" sorts after
    // "d00009-001". The files are still there after printing because the configuration sets
    // PreserveJobFiles.
    if (name.starts_with("d") && name.ends_with("-001") && name > last) last = name;
  }
  return last.empty() ? std::string() : fileContents(dir_ + "/spool/" + last);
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
