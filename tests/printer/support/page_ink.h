// What a printer would put on paper, read back from the document it was
// sent: the page rendered with poppler or Ghostscript, or a PWG raster
// decoded here, and its ink measured. It tells whether every line of the
// table stayed on one line and inside the printable area.
#pragma once

#include <string>

namespace zanto {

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

// The pages of a PDF and its text laid out as on the page, read with
// poppler's tools; -1 and empty when they are not installed or the document
// is no PDF.
int pdfPageCount(const std::string& pdf);
std::string pdfText(const std::string& pdf);
// The pages of a document structured by the PostScript conventions.
int postScriptPageCount(const std::string& ps);

}  // namespace zanto
