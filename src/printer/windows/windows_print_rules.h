// What the Windows print spooler's answers mean for a table, and how a table
// is laid out on a page drawn with GDI. No Windows call here: the same rules
// are checked on every build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/job_follow.h"

namespace zanto {

// The spooler's printer status bits (PRINTER_INFO_2's Status) and the
// attribute of a printer set to work offline. windows_spooler.cpp checks them
// against the system's headers.
namespace winspool {
inline constexpr std::uint32_t kPaused = 0x1;
inline constexpr std::uint32_t kError = 0x2;
inline constexpr std::uint32_t kPendingDeletion = 0x4;
inline constexpr std::uint32_t kPaperJam = 0x8;
inline constexpr std::uint32_t kPaperOut = 0x10;
inline constexpr std::uint32_t kPaperProblem = 0x40;
inline constexpr std::uint32_t kOffline = 0x80;
inline constexpr std::uint32_t kNotAvailable = 0x1000;
inline constexpr std::uint32_t kNoToner = 0x40000;
inline constexpr std::uint32_t kUserIntervention = 0x100000;
inline constexpr std::uint32_t kDoorOpen = 0x400000;
inline constexpr std::uint32_t kServerUnknown = 0x800000;
inline constexpr std::uint32_t kWorkOffline = 0x400;  // an attribute

// A job's status bits (JOB_INFO_1's Status).
inline constexpr std::uint32_t kJobPaused = 0x1;
inline constexpr std::uint32_t kJobError = 0x2;
inline constexpr std::uint32_t kJobDeleting = 0x4;
inline constexpr std::uint32_t kJobSpooling = 0x8;
inline constexpr std::uint32_t kJobPrinting = 0x10;
inline constexpr std::uint32_t kJobOffline = 0x20;
inline constexpr std::uint32_t kJobPaperOut = 0x40;
inline constexpr std::uint32_t kJobPrinted = 0x80;
inline constexpr std::uint32_t kJobDeleted = 0x100;
inline constexpr std::uint32_t kJobBlocked = 0x200;
inline constexpr std::uint32_t kJobUserIntervention = 0x400;
inline constexpr std::uint32_t kJobComplete = 0x1000;
}  // namespace winspool

// Whether a printer with this status and these attributes prints now: none
// of the conditions a printer stands still for, and not set to work offline.
// Warnings (toner low, a busy or warming-up printer) do not stop it.
bool windowsPrinterLetsPrint(std::uint32_t status, std::uint32_t attributes);

// A job's status, or nothing once the spooler no longer knows the job (a
// finished job leaves the queue: done).
JobProgress windowsJobProgress(std::optional<std::uint32_t> status);

// Whether the driver takes the line printer's own bytes: the system's text
// driver, or a PostScript driver (the one a spooler of Unix queues gives every
// queue) whose description file is that of a text-only printer, or the
// stand-in it makes for a queue with no driver at all, whose jobs reach the
// device unchanged. description: the start of the driver's data file.
bool windowsDriverTakesText(std::string_view driverName, std::string_view description);

// A page as GDI describes it (GetDeviceCaps), in device pixels.
struct DevicePage {
  int printableWidth = 0;               // HORZRES
  int printableHeight = 0;              // VERTRES
  int dpiX = 0, dpiY = 0;               // LOGPIXELSX, LOGPIXELSY
  int offsetX = 0, offsetY = 0;         // PHYSICALOFFSETX/Y: the unprintable edge at the top left
  int sheetWidth = 0, sheetHeight = 0;  // PHYSICALWIDTH, PHYSICALHEIGHT
};

// Where the lines go, in the printable area's own coordinates (its top left
// is 0, 0): each character has a cell of cellWidth, each line lineHeight, the
// glyphs glyphHeight tall. A quarter inch at least is left on every side of
// the sheet, and more where the printer cannot reach.
struct TextLayout {
  int left = 0, top = 0;
  int cellWidth = 0, lineHeight = 0, glyphHeight = 0;
  int linesPerPage = 0;
};

// 80 columns and the lines asked for (40 at least, a table with room to
// spare) on the page: 10 characters and 6 lines to the inch where they fit,
// smaller where they do not. Nothing (cellWidth 0) when the page has no room.
TextLayout windowsTextLayout(const DevicePage& page, int lines);

// The lines of one table as they are drawn, each character its glyph: line
// ends end lines; carriage returns, form feeds and the other control bytes
// are not drawn (the page is the table's own, so the device's page
// accounting does not apply), and the empty lines after the last text are
// dropped.
std::vector<std::u16string> windowsPageLines(std::string_view bytes);

}  // namespace zanto
