/*
 * Turns the numbers and texts Windows reports into decisions, and a table's bytes into lines with
 * a place on the page. The functions keep no state and work from their arguments alone. For a
 * drawn table, the count of lines from windowsPageLines is what windowsTextLayout needs to choose
 * its sizes, so the lines are made first.
 */
#include "printer/windows/windows_print_rules.h"

#include <algorithm>
#include <cmath>

#include "console/cp437.h"

namespace zanto {
namespace {

// Ignores case for ASCII letters only, whatever the locale.
bool contains(std::string_view text, std::string_view part) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// The value of a description file's keyword ("*ModelName: "Generic"").
std::string_view descriptionValue(std::string_view description, std::string_view keyword) {
  // The first line that starts with the keyword and holds two quotes wins. Searching for the
  // closing quote from the right leaves out a carriage return after it. The result points into
  // description and lives no longer than that text.
  for (std::size_t at = 0; at < description.size();) {
    const std::size_t end = std::min(description.find('\n', at), description.size());
    std::string_view line = description.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with(keyword)) continue;
    line.remove_prefix(keyword.size());
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    if (open != std::string_view::npos && close > open)
      return line.substr(open + 1, close - open - 1);
  }
  return {};
}

}  // namespace

bool windowsPrinterLetsPrint(std::uint32_t status, std::uint32_t attributes) {
  using namespace winspool;
  constexpr std::uint32_t kStandStill = kPaused | kError | kPendingDeletion | kPaperJam |
                                        kPaperOut | kPaperProblem | kOffline | kNotAvailable |
                                        kNoToner | kUserIntervention | kDoorOpen | kServerUnknown;
  // The two words number their bits separately: 0x400 means "work offline" only among the
  // attributes, so the masks must not be merged.
  return (status & kStandStill) == 0 && (attributes & kWorkOffline) == 0;
}

JobProgress windowsJobProgress(std::optional<std::uint32_t> status) {
  using namespace winspool;
  if (!status) return JobProgress::done;
  constexpr std::uint32_t kFailed = kJobError | kJobOffline | kJobPaperOut | kJobDeleting |
                                    kJobDeleted | kJobBlocked | kJobUserIntervention;
  // Failure is tested before success: a job with both kJobPrinted and kJobError (0x82) has failed.
  // Paused, spooling and printing jobs match neither mask and are waited for.
  if ((*status & kFailed) != 0) return JobProgress::failed;
  if ((*status & (kJobPrinted | kJobComplete)) != 0) return JobProgress::done;
  return JobProgress::waiting;
}

bool windowsDriverTakesText(std::string_view driverName, std::string_view description) {
  if (contains(driverName, "Generic / Text Only")) return true;
  if (!description.starts_with("*PPD-Adobe")) return false;
  const std::string_view model = descriptionValue(description, "*ModelName:");
  if (contains(model, "Text-Only") || contains(model, "Text Only")) return true;
  // The spooler's own generic description, which it gives a queue without one.
  return descriptionValue(description, "*Product:").starts_with("(WINE");
}

TextLayout windowsTextLayout(const DevicePage& page, int lines) {
  constexpr int kColumns = 80;
  constexpr int kLeastLines = 40;
  if (page.dpiX <= 0 || page.dpiY <= 0) return {};
  // A driver that reports no sheet is taken to print on the whole of it.
  const int sheetWidth = std::max(page.sheetWidth, page.offsetX + page.printableWidth);
  // Example at 600 dpi: a sheet of 5100 x 6600 with 4800 x 6400 printable from offset 150, 100.
  // Each margin comes to 150, which leaves 4800 x 6300 for the text.
  const int sheetHeight = std::max(page.sheetHeight, page.offsetY + page.printableHeight);
  const auto margin = [](int unreachable, int dpi) {
    return std::max(unreachable, static_cast<int>(std::ceil(dpi / 4.0)));
  };
  const int left = margin(page.offsetX, page.dpiX);
  const int right = margin(sheetWidth - page.offsetX - page.printableWidth, page.dpiX);
  const int top = margin(page.offsetY, page.dpiY);
  const int bottom = margin(sheetHeight - page.offsetY - page.printableHeight, page.dpiY);
  const int width = sheetWidth - left - right;
  const int height = sheetHeight - top - bottom;
  const int rows = std::max(lines, kLeastLines);
  TextLayout layout;
  layout.cellWidth = std::min(page.dpiX / 10, width / kColumns);
  // In that example 40 lines get cells of 60 and a line height of 100. For 90 lines the height
  // falls to 6300 / 90 = 70, the glyphs to 70 and the cells to 70 * 3 / 5 = 42.
  layout.lineHeight = std::min(page.dpiY / 6, height / rows);
  if (layout.cellWidth <= 0 || layout.lineHeight <= 0) return {};
  // A monospaced glyph is about six tenths of its height wide: lines made
  // closer for a long table make the columns closer too.
  layout.glyphHeight = std::min(layout.lineHeight, layout.cellWidth * 5 / 3);
  layout.cellWidth = std::min(layout.cellWidth, std::max(1, layout.glyphHeight * 3 / 5));
  // The margins were measured from the sheet's edge, while drawing starts at the printable area's
  // corner: 150 - 100 = 50 for the top. A margin is at least the offset, so neither value is
  // negative.
  layout.left = left - page.offsetX;
  layout.top = top - page.offsetY;
  // Never less than rows, because lineHeight is at most height / rows.
  layout.linesPerPage = height / layout.lineHeight;
  return layout;
}

std::vector<std::u16string> windowsPageLines(std::string_view bytes) {
  // Starts with one line so that back() is valid before the first line end. "AB\r\n\f" gives "AB"
  // and an empty line, which is dropped below.
  std::vector<std::u16string> lines(1);
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\n') {
      lines.emplace_back();
    } else if (byte >= 0x20) {
      lines.back().push_back(static_cast<char16_t>(cp437ToUnicode(byte)));
    }
  }
  const auto blank = [](const std::u16string& line) {
    return line.find_first_not_of(u' ') == std::u16string::npos;
  };
  while (!lines.empty() && blank(lines.back())) lines.pop_back();
  return lines;
}

}  // namespace zanto
