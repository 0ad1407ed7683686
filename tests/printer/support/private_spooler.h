// A print spooler of the tests' own: a cupsd on a loopback port whose queues
// print to sockets the test listens on, so what a printer would receive can
// be read back. Nothing of the machine's own print server is used or
// changed: the server's configuration, spool and logs live in a scratch
// directory.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "testing/scratch_files.h"

namespace zanto {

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
  // Settings are lines added to the server's cupsd.conf, as a site sets it.
  PrivateSpooler(const std::string& cupsd, int rawPort, const std::string& etcCups = "",
                 const std::string& settings = "");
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
  // A raw queue (no driver) printing to the port, made while the server
  // runs; and a class of the queues named, enabled and accepting jobs.
  bool addRawQueue(const std::string& name, int devicePort) const;
  bool addClass(const std::string& name, const std::vector<std::string>& members) const;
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
  // cupsdisable, cupsreject, their opposites and cancel, run against this
  // server; the tool may carry options ("cancel -a"). -1 when not installed.
  int admin(const char* tool, const char* queue) const;
  // The document of the last job the server took, as it was submitted.
  std::string lastKeptDocument() const;
  std::string log() const { return fileContents(dir_ + "/log/error_log"); }

 private:
  void writeConfiguration(int rawPort, const std::string& settings);
  // lpadmin against this server with the arguments given; true when it
  // made the queue.
  bool lpadmin(const std::string& arguments) const;

  ScratchDir scratch_;
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// The worked example's table as the printer channel sends it after the
// probe's blanks: three empty lines, the screen's lines (the zero-data caption
// a plain rule) in code page 437 with CR LF, a full 80-column line ending
// itself before its own line end, and three empty lines.
std::string workedExampleBytes();
// The lines of a text that hold more than blanks.
int nonEmptyLines(const std::string& text);

}  // namespace zanto
