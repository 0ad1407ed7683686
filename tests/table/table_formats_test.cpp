// The formats against the interactive program: for each load of a table of
// loads, typed into zanto-lite and printed there, zanto-table's text is the
// Print command's bytes, and its CSV and JSON hold the digits the table shows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/support/program_fixture.h"
#include "table/csv_table.h"
#include "table/json_table.h"
#include "table/load_answers.h"
#include "table/svg_plot.h"
#include "table/text_table.h"
#include "testing/scratch_files.h"

namespace zanto::test {
namespace {

// Checks the output formats against each other and against the interactive program, with the
// digits compared as text. Each LoadCase states one load twice, as keystrokes and as values:
// TableFormats types the keys and takes the printer's bytes, while computed turns the values into
// a table for the formatters. Small parsers then cut the printed text, the CSV, the JSON and the
// SVG into pieces that can be compared. The keys and values of a case must stay in step, and the
// later tests pick cases from kLoads by index.
struct LoadCase {
  const char* name;
  std::string keys;  // typed into the program, in UTF-8; then Print
  LoadValues values;
};

// Keys not listed stay without a value and so take their defaults. If a key is listed twice, the
// later text wins.
LoadValues values(std::initializer_list<std::pair<LoadKey, const char*>> given) {
  LoadValues v;
  for (const auto& [key, text] : given) v[key] = text;
  return v;
}

// 40 characters, a comma among them, and one letter beyond ASCII that code page 437 has.
constexpr const char* kLongName = "Müller, .30-06 Springfield 180 gr hunter";

// A bare \r accepts a default. After the weight, Y leads straight to the range, while N first asks
// for temperature, pressure and altitude: "N80\r29\r5000\r\r2800\r" gives 80, 29, 5000, the
// default range and velocity 2800. Add new cases at the end, because TableValues and SvgPlot use
// fixed indexes and rely, for instance, on index 5 being the load whose velocity is spent before
// 1000 yards.
const std::vector<LoadCase> kLoads{
    {"WorkedExample", "\r.5\r150\rY\r2800\r",
     values({{bcKey, ".5"}, {weightKey, "150"}, {velocityKey, "2800"}})},
    {"MetroWorkedExample", "\r.5\r150\rN80\r29\r5000\r\r2800\r",
     values({{bcKey, ".5"},
             {weightKey, "150"},
             {velocityKey, "2800"},
             {temperatureKey, "80"},
             {pressureKey, "29"},
             {altitudeKey, "5000"}})},
    {"ThousandYardsZeroedAt300", "Long\r.3\r168\rY1000\r2600\rCZ300\r",
     values({{nameKey, "Long"},
             {bcKey, ".3"},
             {weightKey, "168"},
             {velocityKey, "2600"},
             {rangeKey, "1000"},
             {zeroKey, "300"}})},
    {"EnergyOverflows", "\r.9\r600\rY\r4000\r",
     values({{bcKey, ".9"}, {weightKey, "600"}, {velocityKey, "4000"}})},
    {"ExtraLinesAndALongPathLine", "\r.05\r100\rY1000\r4000\r",
     values({{bcKey, ".05"}, {weightKey, "100"}, {velocityKey, "4000"}, {rangeKey, "1000"}})},
    {"VelocitySpent", "\r.02\r150\rY1000\r1000\r",
     values({{bcKey, ".02"}, {weightKey, "150"}, {velocityKey, "1000"}, {rangeKey, "1000"}})},
    {"FortyCharacterNameWithAComma", std::string(kLongName) + "\r.45\r180\rn95\r\r\r\r2700\r",
     values({{nameKey, kLongName},
             {bcKey, ".45"},
             {weightKey, "180"},
             {velocityKey, "2700"},
             {temperatureKey, "95"}})},
};

// A refusal is recorded as a failure with its text, and the test goes on with an empty table,
// where a bare std::get would throw without saying why.
ComputedTable computed(const LoadValues& v) {
  auto result = computeLoad(v);
  if (const auto* refusal = std::get_if<Refusal>(&result)) {
    ADD_FAILURE() << refusalText(*refusal, "--");
    return {};
  }
  return std::get<ComputedTable>(std::move(result));
}

// WithParamInterface adds the parameter to a fixture that is already a test class. TestWithParam
// would bring in a second ::testing::Test base.
class TableFormats : public ProgramTest, public ::testing::WithParamInterface<LoadCase> {
 protected:
  // The Print command's bytes for the case's keys, as UTF-8 lines without the
  // page's empty lines.
  std::string printedText() {
    // The program takes its keys in code page 437, so a letter such as ü must arrive as one byte.
    // The last line of this method converts the printed bytes back.
    script.keys(cp437FromUtf8(GetParam().keys)).keys("P");
    EXPECT_EQ(run(), -1);
    std::string bytes = printer.bytes;
    const std::string lead = "\r\n\r\n\r\n";
    EXPECT_TRUE(bytes.starts_with(lead) && bytes.ends_with(lead)) << bytes;
    bytes = bytes.substr(lead.size(), bytes.size() - 2 * lead.size());
    std::string lines;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Skips only the \r: the next turn starts at the \n, which doesn't match and is copied.
      // "A\r\nB" becomes "A\nB", and a \r without a \n after it is kept.
      if (bytes.compare(i, 2, "\r\n") == 0) continue;
      lines += bytes[i];
    }
    return cp437ToUtf8Text(lines);
  }
};

// Only text ended by \n counts as a line, so "a\nb" gives just "a". A \r before the \n stays in
// the line, which the CSV test relies on.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// What a field shows, as the CSV writes it: no blanks, no overflow mark.
std::string shown(const std::string& text) {
  std::string out;
  // Dropping the blanks also removes the gaps between columns, so a whole printed row can be
  // compared with its CSV cells run together.
  for (char c : text) {
    if (c != ' ' && c != '%') out += c;
  }
  return out;
}

// The row lines of a printed table, each with its extra lines joined to it.
std::vector<std::string> rowTexts(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  // The rows start at the eighth line, below the heading, and end at the dashed line.
  for (std::size_t i = 7; i < lines.size() && !lines[i].starts_with("-----"); ++i) {
    // A line starts a row if there is something in the five characters from position 8. An extra
    // line is blank there, or too short, and is joined to the row before it, so the first line
    // read must start a row.
    const bool starts = lines[i].size() > 12 && lines[i].substr(8, 5) != "     ";
    if (starts) rows.push_back(lines[i]);
    else rows.back() += lines[i];
  }
  return rows;
}

std::string pathText(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("Tj")) continue;
    text = lines[i];
    // The printer ends a line after 80 characters, inside an entry if need be.
    for (std::size_t j = i + 1; j < lines.size() && !lines[j].starts_with("="); ++j) {
      // Joined without a separator, because the break can fall in the middle of a number.
      text += lines[j];
    }
  }
  return text;
}

std::vector<std::string> csvCells(const std::string& line) {
  // Starts with one empty cell, so a line always has one cell more than it has separating commas,
  // and a trailing comma gives an empty last cell.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside a quoted cell stands for one quote, and ++i steps over the second.
      // The line "a ""b"", c",1 gives the cells a "b", c and 1.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') cells.back() += line[++i];
      else if (c == '"') quoted = false;
      else cells.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// The entries of the JSON line's "rows": each object (which holds no other) or null.
std::vector<std::string> jsonRowTexts(const std::string& json) {
  std::vector<std::string> rows;
  const std::size_t start = json.find("\"rows\":[");
  if (start == std::string::npos) return rows;
  for (std::size_t at = start + 8; at < json.size() && json[at] != ']';) {
    // An object ends at its first closing brace, and null is four characters long. In
    // [{"a":1},null] the first entry is {"a":1}, the comma is skipped, null follows, and the
    // bracket ends the loop.
    const std::size_t end = json[at] == '{' ? json.find('}', at) + 1 : at + 4;
    rows.push_back(json.substr(at, end - at));
    at = json[end] == ',' ? end + 1 : end;
  }
  return rows;
}

// The load number and the vertices ("M x,y L x,y ...") of every line of the plot.
std::vector<std::pair<std::size_t, std::vector<std::pair<double, double>>>> plotLines(
    const std::string& svg) {
  std::vector<std::pair<std::size_t, std::vector<std::pair<double, double>>>> lines;
  // Must match the plot's markup exactly, including the order of the attributes. If it changes
  // there, no lines are found here and the count check in the plot test fails.
  const std::string mark = "<path class=\"load\" data-load=\"";
  for (std::size_t at = svg.find(mark); at != std::string::npos; at = svg.find(mark, at + 1)) {
    const std::size_t number = at + mark.size();
    const std::size_t d = svg.find("d=\"", number) + 3;
    std::istringstream points(svg.substr(d, svg.find('"', d) - d));
    std::vector<std::pair<double, double>> vertices;
    char command = 0, comma = 0;
    double x = 0, y = 0;
    while (points >> command >> x >> comma >> y) vertices.emplace_back(x, y);
    // std::stoul stops at the quote that closes the attribute, so only the load's number is read.
    lines.emplace_back(std::stoul(svg.substr(number)), std::move(vertices));
  }
  return lines;
}

TEST_P(TableFormats, TextIsWhatPrintSends) {
  EXPECT_EQ(textTable(computed(GetParam().values)), printedText());
}

TEST_P(TableFormats, CsvAndJsonHoldTheDigitsTheTableShows) {
  const auto lines = splitLines(printedText());
  const ComputedTable table = computed(GetParam().values);
  std::string csv;
  appendCsvRows(csv, table);
  std::string json;
  appendJsonLine(json, table);
  const auto csvLines = splitLines(csv);
  ASSERT_EQ(csvLines.size(), std::size_t{kTableRows});
  // The header ends in \r\n, which is cut off before splitting. The test uses the columns by
  // index: 2 is the corrected coefficient, 10 to 16 are the figures of a printed row, 17 is the
  // path and 18 marks a spent velocity.
  const auto header = csvCells(std::string(csvHeader().substr(0, csvHeader().size() - 2)));
  ASSERT_EQ(header.size(), 19u);

  const auto rows = rowTexts(lines);
  ASSERT_EQ(rows.size(), std::size_t{kTableRows});
  // The path is printed on a line of its own below the rows, so its entries are gathered row by
  // row and compared after the loop.
  std::string path = "Tj";
  const auto jsonRows = jsonRowTexts(json);
  ASSERT_EQ(jsonRows.size(), std::size_t{kTableRows});
  for (std::size_t r = 0; r < kTableRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    ASSERT_TRUE(csvLines[r].ends_with('\r'));
    const auto cells = csvCells(csvLines[r].substr(0, csvLines[r].size() - 1));
    ASSERT_EQ(cells.size(), header.size());
    EXPECT_EQ(cells[0], GetParam().values[nameKey].value_or("Typical Firearm"));
    const std::string& jsonObject = jsonRows[r];
    // A row past the point where velocity is spent keeps only its range. The CSV cells up to the
    // mark are empty, the JSON entry is null and the path line shows two dashes.
    if (cells[18] == "1") {
      EXPECT_EQ(shown(rows[r]), cells[10] + "--velocityspent--");
      for (std::size_t c = 11; c < 18; ++c) EXPECT_EQ(cells[c], "");
      EXPECT_EQ(jsonObject, "null");
      path += "--";
      continue;
    }
    EXPECT_EQ(cells[18], "0");
    std::string values;
    for (std::size_t c = 10; c < 17; ++c) values += cells[c];
    EXPECT_EQ(shown(rows[r]), values);
    // A row can be reached and still have no path, when the zero range is not. That is an empty
    // CSV cell, two dashes in print and null in JSON.
    path += cells[17].empty() ? "--" : cells[17];
    for (std::size_t c = 10; c < 18; ++c) {
      const std::string cell = cells[c].empty() ? "null" : cells[c];
      // The comma or brace after the value is part of the search, so 194 can't pass for 1944.
      const std::string member = "\"" + header[c] + "\":" + cell + (c == 17 ? "}" : ",");
      EXPECT_NE(jsonObject.find(member), std::string::npos) << header[c] << " in " << jsonObject;
    }
  }
  EXPECT_EQ(shown(pathText(lines)), path);
  // The coefficient in force as line 2 shows it, with the 0 before its point.
  const std::size_t at = lines[1].find("coefficient ") + 12;
  EXPECT_EQ("0" + shown(lines[1].substr(at, lines[1].find(',') - at)), csvCells(csvLines[0])[2]);
}

INSTANTIATE_TEST_SUITE_P(Loads, TableFormats, ::testing::ValuesIn(kLoads),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(TableValues, AnswersAreTheDigitsOfTheEntries) {
  const ComputedTable metro = computed(kLoads[1].values);
  std::string csv;
  appendCsvRows(csv, metro);
  // The answer .5 is written as 0.5, and the metro conditions correct it to 0.554. Range 500 and
  // zero 250 are defaults, since this load gives neither.
  EXPECT_TRUE(csv.starts_with("Typical Firearm,0.5,0.554,150,2800,80,29,5000,500,250,0,2800,"))
      << csv;
  std::string json;
  appendJsonLine(json, metro);
  EXPECT_TRUE(
      json.starts_with("{\"name\":\"Typical Firearm\",\"bc\":0.5,\"corrected_bc\":0.554,"
                       "\"weight_gr\":150,\"muzzle_velocity_fps\":2800,"
                       "\"temperature_f\":80,\"pressure_inhg\":29,\"altitude_ft\":5000,"
                       "\"max_range_yd\":500,\"zero_yd\":250,\"rows\":[{\"range_yd\":0,"))
      << json;
  EXPECT_TRUE(json.ends_with("}]}\n"));
}

TEST(TableValues, NamesAreQuotedAndEscaped) {
  LoadValues v = kLoads[0].values;
  v[nameKey] = "He said \\\"no\", twice\t";
  // A double quote is what the identifier field refuses.
  EXPECT_TRUE(std::holds_alternative<Refusal>(computeLoad(v)));
  v[nameKey] = "Smith, J.\ttab\\";
  const ComputedTable table = computed(v);
  std::string csv;
  appendCsvRows(csv, table);
  EXPECT_TRUE(csv.starts_with("\"Smith, J.\ttab\\\",0.5,")) << csv;
  std::string json;
  appendJsonLine(json, table);
  EXPECT_TRUE(json.starts_with("{\"name\":\"Smith, J.\\u0009tab\\\\\",")) << json;
}

// The plot: well formed as xmllint reads it, one line per load that passes
// through the points of its zero-data block.
TEST(SvgPlot, IsWellFormedWithOneLinePerLoadThroughItsZeroData) {
  std::vector<ComputedTable> tables;
  for (std::size_t i : {0u, 2u, 4u, 5u}) tables.push_back(computed(kLoads[i].values));
  // Set after the table is computed, so the text reaches the plot without passing through the
  // answers. The legend check at the end expects it escaped.
  tables[0].state.identifier = "A & <B>";  // text that XML must escape
  const std::string svg = svgPlot(tables);

  ScratchDir dir;
  const std::string file = dir.file("plot.svg");
  std::ofstream(file, std::ios::binary) << svg;
  // Messages from xmllint would join the captured text, so the comparison demands both silence and
  // status 0. The test needs xmllint to be installed.
  EXPECT_EQ(commandOutput("xmllint --noout '" + file + "' 2>&1; echo status $?"), "status 0\n");
  EXPECT_NE(svg.find("<title"), std::string::npos);
  EXPECT_NE(svg.find("<desc"), std::string::npos);
  EXPECT_EQ(svg.find("href"), std::string::npos);  // nothing from elsewhere
  EXPECT_EQ(svg.find("<script"), std::string::npos);

  const PlotFrame frame = plotFrame(tables);
  const auto lines = plotLines(svg);
  for (const auto& [number, vertices] : lines) {
    // Loads are numbered from 1 in the plot. A number of 0 would wrap to a huge index, which the
    // assertion below stops before the table is read.
    const std::size_t load = number - 1;
    ASSERT_LT(load, tables.size());
    const RowTable& rows = tables[load].table.rows;
    EXPECT_GT(vertices.size(), std::size_t{kTableRows}) << "denser than the rows";
    for (std::size_t i = 0; i < static_cast<std::size_t>(rows.reachedRows); ++i) {
      const double x = frame.x(rows.rangeYards[i]), y = frame.y(rows.pathInches[i]);
      // The vertices come back from decimal text, so they are matched within a small tolerance and
      // not exactly.
      const bool found = std::any_of(vertices.begin(), vertices.end(), [&](const auto& p) {
        return std::abs(p.first - x) < 0.006 && std::abs(p.second - y) < 0.006;
      });
      EXPECT_TRUE(found) << "load " << load << " row " << i;
    }
    for (std::size_t i = 1; i < vertices.size(); ++i) {
      EXPECT_GT(vertices[i].first, vertices[i - 1].first) << "nearest first";
    }
  }
  // The loop checks only the lines it finds, so a load without a line would go unnoticed without
  // this count.
  EXPECT_EQ(lines.size(), tables.size());
  EXPECT_NE(svg.find("A &amp; &lt;B&gt; (zero 250 yd)"), std::string::npos);
}

TEST(SvgPlot, ALoadThatNeverReachesItsZeroHasALegendButNoLine) {
  LoadValues v = kLoads[5].values;  // spent before 1000 yards
  v[zeroKey] = "1000";
  const ComputedTable table = computed(v);
  // The rest of the test means something only if this load really has no path to draw.
  ASSERT_FALSE(table.table.pathShown);
  const std::string svg = svgPlot(std::vector<ComputedTable>{table});
  EXPECT_EQ(svg.find("<path"), std::string::npos);
  EXPECT_NE(svg.find("zero range not reached"), std::string::npos);
}

}  // namespace
}  // namespace zanto::test
