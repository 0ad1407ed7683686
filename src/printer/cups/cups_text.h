// What a page printer's queue receives for a table: the text filter's
// settings that lay it out on the queue's page, and the table's bytes as
// UTF-8 text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zanto {

using JobOptions = std::vector<std::pair<std::string, std::string>>;

// A page as the spooler reports it, in hundredths of a millimetre: its size
// and the margin it cannot print on each side.
struct PageArea {
  int width = 0;
  int length = 0;
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// The text filter's settings that put the report's 80 columns and a table's
// lines on that page, every character inside its printable area: margins in
// points (a quarter inch at least, since queues that claim none still have
// printers with an edge they cannot reach), then 10 characters and 6 lines to
// the inch where 80 columns fit, 12 and 7 where they do not, finer still on a
// narrower page. Margins among the options chosen for the queue (page-left
// and the others, in points) are taken as they are, and the pitch is chosen
// for the room they leave.
JobOptions textLayoutOptions(const PageArea& page, const JobOptions& chosen = {});

// The document a queue with a driver receives for the bytes of one job: the
// glyph of every code-page byte in UTF-8, line ends kept. A form feed that
// only ends the document is dropped with the line ends after it: the job's
// end already ends the sheet, and a filter would feed a blank one.
std::string printedText(std::string_view bytes);

}  // namespace zanto
