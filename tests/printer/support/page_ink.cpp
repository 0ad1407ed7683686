/*
 * Turns a document's first page into a grey bitmap and measures the ink on it. PDF is rendered by
 * pdftoppm, PostScript is first made into a PDF, and PWG raster is decoded here into the same P5
 * form, so one routine does all the measuring. Other functions count pages, extract text or save a
 * picture. Failed rendering gives the default PageInk, whose lines is -1.
 */
#include "printer/support/page_ink.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "testing/scratch_files.h"

namespace zanto {

namespace {

constexpr int kDotsPerInch = 150;

// The page's ink from a grey map (P5) of so many dots an inch, in points. A
// line is a run of rows with ink; two thin runs close together are the two
// bars of a rule of "=".
PageInk inkOf(const std::string& pgm, int dotsPerInch = kDotsPerInch) {
  PageInk ink;
  int width = 0, height = 0, maxValue = 0, consumed = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &maxValue, &consumed) != 3 ||
      width <= 0 || height <= 0)
    return ink;
  // One whitespace byte separates the maximum value from the samples; skipping more would eat
  // samples that happen to look like spaces.
  const std::size_t start = static_cast<std::size_t>(consumed) + 1;
  const auto w = static_cast<std::size_t>(width);
  if (pgm.size() < start + w * static_cast<std::size_t>(height)) return ink;
  const auto points = [dotsPerInch](int dots) { return dots * 72 / dotsPerInch; };
  // At 150 dots an inch this is 4 dots, so a run of up to 3 rows counts as thin.
  const int kThin = 2 * dotsPerInch / 72;  // two points
  int first = -1, last = -1, leftmost = width, rightmost = -1;
  // The starting values keep the page's first run from passing as a second bar: the height before
  // it is not below kThin.
  int runStart = -1, lastRunHeight = kThin, lastRunEnd = -kThin * 2;
  ink.lines = 0;
  // The extra turn at y == height reads no pixels and counts as a blank row, which closes a run
  // that touches the bottom edge.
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
      // With kThin 4, bars on rows 10-11 and 14-15 make one line: both are 2 high and the gap is
      // 14 - 12 = 2.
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
  // -singlefile keeps the page number out of the output name, so the result is page.pgm. A
  // document without the mark was written as an empty file, which the tool rejects.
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

namespace {

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

PageInk pwgRasterFirstPageInk(const std::string& raster) {
  // The sync word, then each page's header (resolution, size and pixel
  // layout at fixed places) and its lines, run-length coded.
  constexpr std::size_t kHeader = 1796;
  // The size check also covers the bigEndian reads below, which test no bounds themselves.
  if (!raster.starts_with("RaS2") || raster.size() < 4 + kHeader) return {};
  const std::size_t header = 4;
  const auto dpi = static_cast<int>(bigEndian(raster, header + 276));
  const std::size_t width = bigEndian(raster, header + 372);
  const std::size_t height = bigEndian(raster, header + 376);
  const std::size_t bitsPerPixel = bigEndian(raster, header + 388);
  const std::size_t bytesPerLine = bigEndian(raster, header + 392);
  const bool blackOnes = bigEndian(raster, header + 400) == 3;  // the "black" space: 1 is ink
  // Run lengths count whole pixels, but at 1 bit a pixel the unit is a byte of eight.
  const std::size_t pixelBytes = std::max<std::size_t>(1, bitsPerPixel / 8);
  if (dpi <= 0 || width == 0 || bytesPerLine < width * bitsPerPixel / 8) return {};
  const std::string head = "P5 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
  std::string pgm = head;
  std::size_t at = header + kHeader;
  std::string line(bytesPerLine, '\0');
  for (std::size_t y = 0; y < height;) {
    if (at >= raster.size()) return {};
    // The byte holds the repeats beyond the first: 0 means one row, 255 means 256.
    const std::size_t repeat = static_cast<unsigned char>(raster[at++]) + 1u;
    for (std::size_t filled = 0; filled < bytesPerLine;) {
      if (at >= raster.size()) return {};
      const unsigned control = static_cast<unsigned char>(raster[at++]);
      if (control == 128) {  // the rest of the line is blank
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(filled), line.end(),
                  blackOnes ? '\0' : '\xFF');
        break;
      }
      const bool literal = control > 128;
      // Control 2 repeats the next pixel 3 times; control 254 is followed by 3 pixels spelled out.
      // At 24 bits a pixel both fill 9 bytes.
      const std::size_t count = (literal ? 257 - control : control + 1) * pixelBytes;
      if (filled + count > bytesPerLine || at + (literal ? count : pixelBytes) > raster.size())
        return {};
      for (std::size_t i = 0; i < count; ++i)
        line[filled + i] = raster[at + (literal ? i : i % pixelBytes)];
      at += literal ? count : pixelBytes;
      filled += count;
    }
    std::string grey(width, '\0');
    for (std::size_t x = 0; x < width; ++x) {
      unsigned value = 0;
      if (bitsPerPixel == 1) {
        const unsigned byte = static_cast<unsigned char>(line[x / 8]);
        // The leftmost pixel is the high bit: x = 10 is bit 5 of byte 1.
        const bool bit = ((byte >> (7 - x % 8)) & 1u) != 0;
        value = bit == blackOnes ? 0 : 255;
      } else {
        // Grey, or red, green and blue averaged, each by its high byte.
        const std::size_t colours = bitsPerPixel >= 24 ? 3 : 1;
        // The step passes over low bytes: at 48 bits a pixel it is 6 / 3 = 2, so bytes 0, 2 and 4
        // are read.
        for (std::size_t k = 0; k < colours; ++k)
          value += static_cast<unsigned char>(line[x * pixelBytes + k * (pixelBytes / colours)]);
        value /= static_cast<unsigned>(colours);
        if (blackOnes) value = 255 - value;
      }
      grey[x] = static_cast<char>(value);
    }
    // y advances here and not in the outer loop; the height test cuts a repeat that runs past the
    // page's end.
    for (std::size_t i = 0; i < repeat && y < height; ++i, ++y) pgm += grey;
  }
  return inkOf(pgm, dpi);
}

bool pdfFirstPageToPng(const std::string& pdf, const std::string& pngPath) {
  const ScratchDir scratch;
  const std::string in = scratch.file("document.pdf");
  std::ofstream(in, std::ios::binary) << fromMark(pdf, "%PDF-");
  std::string base = pngPath;
  // pdftoppm adds .png itself, so page.png is passed as page.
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
  // The - makes pdftotext write to standard output instead of a file.
  return pdfTool(pdf, "pdftotext -layout", "-");
}

int postScriptPageCount(const std::string& ps) {
  if (!ps.starts_with("%!PS")) return -1;
  int pages = 0;
  // The newline ties the match to a line's start, and the colon leaves out the %%Pages: total.
  for (std::size_t at = ps.find("\n%%Page:"); at != std::string::npos;
       at = ps.find("\n%%Page:", at + 1))
    ++pages;
  return pages;
}

}  // namespace zanto
