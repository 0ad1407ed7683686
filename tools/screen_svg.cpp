// The worked example's table screen as an SVG picture, drawn from the cells of
// the in-memory screen after the program has run the example's keys: each
// cell's code page 437 glyph as Unicode on a monospace grid, in its colours.
//   screen_svg OUT.svg           writes the picture
//   screen_svg --check OUT.svg   exits 1, saying so, when OUT.svg differs from it
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/program.h"
#include "console/console.h"
#include "console/cp437.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_backend.h"
#include "testing/scripted_printer_port.h"

namespace {

// The sixteen text colours as the PC shows them, as the page draws them too.
constexpr const char* kPalette[16] = {"#000", "#00a", "#0a0", "#0aa", "#a00", "#a0a",
                                      "#a50", "#aaa", "#555", "#55f", "#5f5", "#5ff",
                                      "#f55", "#f5f", "#ff5", "#fff"};

// A cell is 0.6 of the font size wide, the advance of common monospace fonts,
// so that rules drawn with box pieces join from cell to cell.
constexpr int kFontSize = 20;
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 24;
constexpr int kMargin = 12;

zanto::Screen workedExampleScreen(zanto::CursorShape& cursor) {
  // Enter at the identifier, .5, 150, Y for standard air, Enter at the range, 2800.
  zanto::ScriptedBackend script;
  script.keys("\r.5\r150\rY\r2800\r");
  zanto::MemoryPrinterSink sink;
  zanto::ScriptedPrinterPort port;
  zanto::Console console(script, script);
  try {
    zanto::runProgram(console, sink, port);
  } catch (const zanto::ScriptExhausted&) {
    // The usual end: the program waits at the Next menu for a key the script lacks.
  }
  cursor = script.lastCursor();
  return console.screen();
}

void appendEscaped(std::string& out, char32_t glyph) {
  switch (glyph) {
    case U'&': out += "&amp;"; break;
    case U'<': out += "&lt;"; break;
    case U'>': out += "&gt;"; break;
    default: zanto::appendUtf8(out, glyph);
  }
}

std::string svg(const zanto::Screen& screen, zanto::CursorShape cursor) {
  std::ostringstream out;
  const int width = zanto::kScreenColumns * kCellWidth + 2 * kMargin;
  const int height = zanto::kScreenRows * kCellHeight + 2 * kMargin;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"" << kPalette[0] << "\"/>\n";
  const auto x = [](int col) { return kMargin + (col - 1) * kCellWidth; };
  const auto top = [](int row) { return kMargin + (row - 1) * kCellHeight; };
  // Backgrounds: one rectangle per run of a colour other than black.
  for (int row = 1; row <= zanto::kScreenRows; ++row) {
    for (int col = 1; col <= zanto::kScreenColumns;) {
      const int bg = screen.cell(row, col).attr.bg & 7;
      int end = col;
      while (end <= zanto::kScreenColumns && (screen.cell(row, end).attr.bg & 7) == bg) ++end;
      if (bg != 0)
        out << "<rect x=\"" << x(col) << "\" y=\"" << top(row) << "\" width=\""
            << (end - col) * kCellWidth << "\" height=\"" << kCellHeight << "\" fill=\""
            << kPalette[bg] << "\"/>\n";
      col = end;
    }
  }
  // Text: one element per word of a colour, every glyph placed on its cell.
  // Blanks are left out, as renderers collapse them whatever they are told.
  // Bright colours are bold as well, as the terminal draws them.
  out << "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"" << kFontSize
      << "\">\n";
  for (int row = 1; row <= zanto::kScreenRows; ++row) {
    const int baseline = top(row) + kCellHeight * 3 / 4 + 1;
    for (int col = 1; col <= zanto::kScreenColumns;) {
      const zanto::Cell& start = screen.cell(row, col);
      if (start.ch == ' ') {
        ++col;
        continue;
      }
      const int fg = start.attr.fg & 15;
      std::string xs, text;
      for (; col <= zanto::kScreenColumns; ++col) {
        const zanto::Cell& cell = screen.cell(row, col);
        if (cell.ch == ' ' || (cell.attr.fg & 15) != fg) break;
        xs += (xs.empty() ? "" : " ") + std::to_string(x(col));
        appendEscaped(text, zanto::cp437ToUnicode(cell.ch));
      }
      out << "<text x=\"" << xs << "\" y=\"" << baseline << "\" fill=\"" << kPalette[fg] << '"'
          << (fg >= 8 ? " font-weight=\"bold\"" : "") << '>' << text << "</text>\n";
    }
  }
  out << "</g>\n";
  if (cursor != zanto::CursorShape::hidden && screen.column() <= zanto::kScreenColumns) {
    const int row = screen.row(), col = screen.column();
    const int thick = cursor == zanto::CursorShape::halfBlock ? kCellHeight / 2 : kCellHeight / 8;
    out << "<rect x=\"" << x(col) << "\" y=\"" << top(row) + kCellHeight - thick << "\" width=\""
        << kCellWidth << "\" height=\"" << thick << "\" fill=\""
        << kPalette[screen.cell(row, col).attr.fg & 15] << "\"/>\n";
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: screen_svg [--check] OUT.svg\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  zanto::CursorShape cursor = zanto::CursorShape::hidden;
  const zanto::Screen screen = workedExampleScreen(cursor);
  const std::string picture = svg(screen, cursor);
  if (check) {
    std::ifstream in(path, std::ios::binary);
    const std::string kept{std::istreambuf_iterator<char>(in), {}};
    if (kept == picture) return 0;
    std::fprintf(stderr,
                 "%s is not the worked example's screen as the program draws it now; "
                 "write it anew with: screen_svg %s\n",
                 path, path);
    return 1;
  }
  std::ofstream out(path, std::ios::binary);
  out << picture;
  out.close();
  if (!out) {
    std::perror(path);
    return 1;
  }
  return 0;
}
