// A print spooler of the tests' own: a cupsd on a loopback port whose queues
// print to sockets the test listens on, so what a printer would receive can
// be read back.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "scratch_files.h"

namespace zanto {

int listenOnLoopback(int backlog);
int portOf(int fd);
int freeLoopbackPort();

// The printer at the far end of a queue: keeps what each connection sent.
class Listener {
 public:
  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const { return portOf(fd_); }
  std::optional<std::string> nextJob(std::chrono::seconds wait = std::chrono::seconds(5));

 private:
  void run();

  int fd_;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> jobs_;
  std::size_t taken_ = 0;
  std::thread thread_;
};

// The driver queues are made from Debian's own drivers: the Generic PDF
// Printer of cups-filters and the generic PostScript driver of CUPS.
inline constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
inline constexpr const char* kPostScriptDriver = "drv:///sample.drv/generic.ppd";

// Raw queues "table" (the default), "held" and "closed" print to one socket;
// the driver queues "pdf" and "ps" each to their own. The server keeps every
// job's document in its spool (keptDocument).
class PrivateSpooler {
 public:
  PrivateSpooler(const std::string& cupsd, int rawPort);
  ~PrivateSpooler();
  PrivateSpooler(const PrivateSpooler&) = delete;
  PrivateSpooler& operator=(const PrivateSpooler&) = delete;

  static std::string findCupsd();
  std::string server() const { return "localhost:" + std::to_string(port_); }
  bool waitUntilAnswering() const;
  // Adds a queue with a driver (a PPD file, or an -m model name); false when
  // the driver is not installed or the server refused it.
  bool addDriverQueue(const std::string& name, const std::string& driver, int devicePort) const;
  // cupsdisable, cupsreject and their opposites, run against this server.
  int admin(const char* tool, const char* queue) const;
  // The document of the last job the server took, as it was submitted.
  std::string lastKeptDocument() const;
  std::string log() const { return fileContents(dir_ + "/log/error_log"); }

 private:
  void writeConfiguration(int rawPort);

  ScratchDir scratch_;
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// The pages of a PDF and its text laid out as on the page, read with
// poppler's tools; -1 and empty when they are not installed or the document
// is no PDF.
int pdfPageCount(const std::string& pdf);
std::string pdfText(const std::string& pdf);
// The pages of a document structured by the PostScript conventions.
int postScriptPageCount(const std::string& ps);

}  // namespace zanto
