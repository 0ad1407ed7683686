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
// Printer, Generic Text-Only and generic PWG raster drivers of cups-filters,
// and the generic PostScript driver of CUPS.
inline constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
inline constexpr const char* kPostScriptDriver = "drv:///sample.drv/generic.ppd";
inline constexpr const char* kTextOnlyDriver = "drv:///cupsfilters.drv/textonly.ppd";
inline constexpr const char* kPwgRasterDriver = "drv:///cupsfilters.drv/pwgrast.ppd";
// The PDF writer queue of printer-driver-cups-pdf: its driver and backend.
inline constexpr const char* kPdfWriterDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
inline constexpr const char* kPdfWriterBackend = "/usr/lib/cups/backend/cups-pdf";

// Raw queues "table" (the default), "held" and "closed" print to one socket;
// the driver queues "pdf" and "ps" each to their own. The server keeps every
// job's document in its spool (keptDocument).
class PrivateSpooler {
 public:
  // With etcCups, the server and its filters and backends see that directory
  // as /etc/cups (for backends that read their settings only from there).
  PrivateSpooler(const std::string& cupsd, int rawPort, const std::string& etcCups = "");
  ~PrivateSpooler();
  PrivateSpooler(const PrivateSpooler&) = delete;
  PrivateSpooler& operator=(const PrivateSpooler&) = delete;

  static std::string findCupsd();
  std::string server() const { return "localhost:" + std::to_string(port_); }
  bool waitUntilAnswering() const;
  // Adds a queue with a driver (a PPD file, or an -m model name); false when
  // the driver is not installed or the server refused it.
  // Queue options (lpadmin -o) follow the device's port, as "PageSize=A4".
  bool addDriverQueue(const std::string& name, const std::string& driver, int devicePort,
                      const std::string& queueOptions = "") const;
  // Adds a queue for any device, its driver given as lpadmin takes it, and
  // waits until the driver is made. With "-m everywhere" (driverless) the
  // server asks the printer what it takes and makes the driver from that.
  bool addQueue(const std::string& name, const std::string& deviceUri,
                const std::string& driverArguments) const;
  // A file of the server's own, readable to its filters (a filter must be
  // root's and in a directory only root may write).
  std::string addFile(const std::string& name, const std::string& contents, int mode) const;
  // The Generic PDF driver with one more filter, which takes text/plain
  // before the driver's own; or with the printable area the whole sheet.
  std::string pdfDriverWithFilter(const std::string& filter) const;
  std::string pdfDriverWithoutMargins() const;
  // The jobs not yet finished, and one attribute of a job as the server keeps
  // it (empty when it has none).
  int activeJobs() const;
  int lastJobId() const;
  std::string jobAttribute(int jobId, const char* name) const;
  int jobState(int jobId) const;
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

// A driverless printer of the tests' own: CUPS's IPP Everywhere printer
// (ippeveprinter, of cups-ipp-utils) on a loopback port, not advertised,
// keeping every document it receives. Without a PPD it is a raster printer
// (PWG raster only) with its own sheet, Letter with quarter-inch margins; with
// one it has the PPD's sheet, margins and formats, PDF among them.
class DriverlessPrinter {
 public:
  explicit DriverlessPrinter(const std::string& ppd = "");
  ~DriverlessPrinter();
  DriverlessPrinter(const DriverlessPrinter&) = delete;
  DriverlessPrinter& operator=(const DriverlessPrinter&) = delete;

  static bool installed();
  bool waitUntilAnswering() const;
  std::string uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }
  // The next document it kept, once it is whole.
  std::optional<std::string> nextDocument(std::chrono::seconds wait);
  std::string log() const { return fileContents(scratch_.file("printer.log")); }

 private:
  ScratchDir scratch_;
  int port_;
  pid_t busPid_ = -1;
  pid_t pid_ = -1;
  std::vector<std::string> taken_;
};

// The next file under the directory not among those taken, once it has
// stopped growing; it is added to those taken.
std::optional<std::string> nextWholeFile(const std::string& dir, std::vector<std::string>& taken,
                                         std::chrono::seconds wait);

// A loopback proxy in front of the server. On every connection it passes the
// client's requests and their answers up to Create-Job, then passes nothing
// more: a server that stops answering after it made the job. Every new
// connection is passed in the same way, so a Cancel-Job on one gets through.
class StallingProxy {
 public:
  explicit StallingProxy(int serverPort);
  ~StallingProxy();
  StallingProxy(const StallingProxy&) = delete;
  StallingProxy& operator=(const StallingProxy&) = delete;

  std::string server() const { return "localhost:" + std::to_string(portOf(fd_)); }
  // The IPP operation codes of the requests passed on, in order.
  std::vector<int> operations();

 private:
  void run();
  void pass(int client);

  int serverPort_;
  int fd_;
  bool stop_ = false;
  std::mutex mutex_;
  std::vector<int> operations_;
  std::vector<std::thread> connections_;
  std::thread thread_;
};

// Where the first page has ink, rendered without reading any text: the count
// of text lines on it and the box around all ink, in points from each edge.
// lines is -1 when the page could not be rendered.
struct PageInk {
  int lines = -1;
  int width = 0, height = 0;
  int left = 0, right = 0, top = 0, bottom = 0;  // the ink's box, dots from each edge
};
PageInk pdfFirstPageInk(const std::string& pdf);
PageInk postScriptFirstPageInk(const std::string& ps);
// A PWG raster (a driverless printer's page) read at its own resolution.
PageInk pwgRasterFirstPageInk(const std::string& raster);
// The first page as a PNG file, to be looked at.
bool pdfFirstPageToPng(const std::string& pdf, const std::string& pngPath);

// The worked example's table as the printer channel sends it after the
// probe's blanks: three empty lines, the screen's lines (the zero-data caption
// a plain rule) in code page 437 with CR LF, a full 80-column line ending
// itself before its own line end, and three empty lines.
std::string workedExampleBytes();
// The lines of a text that hold more than blanks.
int nonEmptyLines(const std::string& text);

// The pages of a PDF and its text laid out as on the page, read with
// poppler's tools; -1 and empty when they are not installed or the document
// is no PDF.
int pdfPageCount(const std::string& pdf);
std::string pdfText(const std::string& pdf);
// The pages of a document structured by the PostScript conventions.
int postScriptPageCount(const std::string& ps);

}  // namespace zanto
