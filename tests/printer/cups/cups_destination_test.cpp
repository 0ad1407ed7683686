/*
 * Checks, without a spooler or server, how text reported about a print queue is turned into a
 * decision. The first two tests build on each other: one grades a string of state reasons alone,
 * the next adds the queue's state and whether it accepts jobs, which can change that grade. The
 * last test sorts queues by model name and document formats. It all compiles only where
 * ZANTO_HAVE_CUPS is defined.
 */
#ifdef ZANTO_HAVE_CUPS

#include "printer/cups/cups_destination.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zanto {
namespace {

TEST(PrinterConditions, ErrorsAndStandStillReasonsStopPrinting) {
  constexpr auto ready = PrinterCondition::ready;
  constexpr auto waits = PrinterCondition::waitingForUser;
  constexpr auto stopped = PrinterCondition::stopped;
  struct Case {
    const char* reasons;
    // True exactly where condition is ready, so a new row must keep the two in step.
    bool print;
    PrinterCondition condition;
  };
  // Reasons are separated by commas and the gravest one decides: "toner-low-report,media-jam"
  // waits because the report counts for nothing, while "offline,media-needed" is stopped although
  // media-needed alone would wait.
  const Case cases[] = {
      {"", true, ready},
      {"none", true, ready},
      {"media-low-warning", true, ready},
      {"offline-report", true, ready},
      {"connecting-to-device,toner-low-report", true, ready},
      {"cups-missing-filter-warning", true, ready},
      {"media-empty-error", false, waits},
      {"media-empty", false, waits},
      {"media-needed", false, waits},
      {"media-jam-error", false, waits},
      {"door-open", false, waits},
      {"cover-open-warning", true, ready},
      {"cover-open", false, waits},
      {"offline", false, stopped},
      {"shutdown", false, stopped},
      {"paused", false, stopped},
      {"none,other-error", false, stopped},
      {"toner-low-report,media-jam", false, waits},
      // Without a suffix these stop a printer as their -error forms do.
      {"toner-empty", false, stopped},
      {"toner-empty-error", false, stopped},
      {"marker-supply-empty", false, stopped},
      {"input-tray-missing", false, stopped},
      {"fuser-over-temp", false, stopped},
      {"toner-empty-warning", true, ready},
      // Any other stop outweighs paper, whatever the order.
      {"media-empty-error,toner-empty", false, stopped},
      {"offline,media-needed", false, stopped},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
  // reasons tell which row failed.
  for (const Case& c : cases) {
    EXPECT_EQ(printerCondition(c.reasons) == PrinterCondition::ready, c.print) << c.reasons;
    EXPECT_EQ(printerCondition(c.reasons), c.condition) << c.reasons;
  }
}

// A condition that waits for the user, left on an idle queue, is taken for
// one a past job left; on a queue that is printing or stopped it stands.
TEST(PrinterConditions, PaperLeftOnAnIdleQueueDoesNotStopIt) {
  // The numbers are IPP printer-state values. Here stopped is an int, unlike the alias in the test
  // above, so the table spells out PrinterCondition::stopped.
  constexpr int idle = 3, processing = 4, stopped = 5;
  struct Case {
    int state;
    bool accepting;
    const char* reasons;
    PrinterCondition condition;
  };
  // Only the grade waitingForUser is lifted by an idle state: media-empty-error gives ready at 3,
  // waitingForUser at 4 and stopped at 5, but toner-empty still stops an idle queue. A queue that
  // refuses jobs is stopped even with no reason against it.
  const Case cases[] = {
      {idle, true, "none", PrinterCondition::ready},
      {idle, true, "media-empty-error", PrinterCondition::ready},
      {idle, true, "door-open", PrinterCondition::ready},
      {processing, true, "media-empty-error", PrinterCondition::waitingForUser},
      {processing, true, "none", PrinterCondition::ready},
      {stopped, true, "media-empty-error", PrinterCondition::stopped},
      {stopped, true, "paused", PrinterCondition::stopped},
      {idle, true, "toner-empty", PrinterCondition::stopped},
      {idle, false, "none", PrinterCondition::stopped},
      {0, true, "none", PrinterCondition::stopped},  // no state reported
  };
  for (const Case& c : cases)
    EXPECT_EQ(queueCondition(c.state, c.accepting, c.reasons), c.condition)
        << c.state << " " << c.accepting << " " << c.reasons;
}

TEST(QueueKinds, RawTextOnlyAndPagePrinters) {
  using Formats = std::vector<std::string>;
  const Formats page = {"application/pdf", "application/vnd.cups-raw", "text/plain"};
  const Formats postScript = {"application/postscript", "text/plain"};
  const Formats text = {"application/octet-stream", "application/vnd.cups-raw", "text/html",
                        "text/plain"};
  const Formats noText = {"application/pdf", "image/pwg-raster"};
  // The model name settles a raw queue, with or without formats.
  EXPECT_EQ(queueKind("Local Raw Printer", {}), QueueKind::raw);
  EXPECT_EQ(queueKind("Local Raw Printer", text), QueueKind::raw);
  EXPECT_EQ(queueKind("Generic PDF Printer", page), QueueKind::page);
  EXPECT_EQ(queueKind("Generic PostScript Printer", postScript), QueueKind::page);
  EXPECT_EQ(queueKind("Generic Text-Only Printer", text), QueueKind::textOnly);
  EXPECT_EQ(queueKind("Some Line Printer", text), QueueKind::textOnly);
  // Without text/plain the queue is unusable, even though it takes PDF.
  EXPECT_EQ(queueKind("Photo Printer", noText), QueueKind::unusable);
  // An empty format list counts as a page printer, not as unusable.
  EXPECT_EQ(queueKind("Not Told", {}), QueueKind::page);
}

}  // namespace
}  // namespace zanto

#endif  // ZANTO_HAVE_CUPS
