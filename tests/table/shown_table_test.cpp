// The calculator's own tables in zanto-table's terms: what the program tells
// its table watcher, turned into a table, gives zanto-table's bytes for the
// same answers in every format the browser page saves.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/console.h"
#include "table/csv_table.h"
#include "table/shown_table.h"
#include "table/svg_plot.h"
#include "table/text_table.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_backend.h"
#include "testing/scripted_printer_port.h"

namespace zanto::test {
namespace {

struct Shown {
  CalculatorState state;
  float grains;
};

class Recorder : public TableWatcher {
 public:
  void tableShown(const CalculatorState& state, float enteredGrains) override {
    // The state is copied, since the program goes on changing its own after this returns.
    shown.push_back({state, enteredGrains});
  }
  std::vector<Shown> shown;
};

// Plays the keys into the whole program and returns the tables it reported, in order. Running out
// of keys throws ScriptExhausted, which is an expected way out; recorder stands outside the try,
// so what it gathered survives.
std::vector<Shown> tablesShown(const std::string& keys) {
  ScriptedBackend script;
  script.keys(keys);
  Console console(script, script);
  MemoryPrinterSink printer;
  ScriptedPrinterPort port;
  Recorder recorder;
  try {
    runProgram(console, printer, port, contactLines(), &recorder);
  } catch (const ScriptExhausted&) {
  }
  return recorder.shown;
}

struct Files {
  std::string text, csv, svg;
  bool operator==(const Files&) const = default;
};
// GoogleTest prints a failed comparison through this; without it the two sides would show as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Files& files) {
  return out << files.text << files.csv << files.svg;
}

// svgPlot takes a span of tables, so this one is viewed in place as a list of one. The CSV starts
// as the header alone and its rows are added after.
Files filesOf(const ComputedTable& table) {
  Files files{textTable(table), std::string(csvHeader()), svgPlot(std::span(&table, 1))};
  appendCsvRows(files.csv, table);
  return files;
}

// Keys left out stay as a new LoadValues has them; a key given twice keeps the last text.
LoadValues values(std::initializer_list<std::pair<LoadKey, std::string>> given) {
  LoadValues out;
  for (const auto& [key, text] : given) out[key] = text;
  return out;
}

struct Case {
  const char* what;
  std::string keys;
  std::vector<LoadValues> expected;  // zanto-table's answers for each table the screen showed
};

// The keys answer the questions in order: name, coefficient, weight, Y or N to standard
// conditions, maximum range, velocity. An empty answer takes the default, so the worked example
// has no name and the default range. After N come temperature, pressure and altitude. C followed
// by Z, M, R or S changes the zero range, the conditions or the maximum range, or starts over. An
// accepted change shows one more table, while the refused zero range of 275 shows none.
TEST(ShownTable, EachTableTheScreenShowsIsZantoTablesForTheSameAnswers) {
  const LoadValues worked = values({{bcKey, ".5"}, {weightKey, "150"}, {velocityKey, "2800"}});
  const std::vector<Case> cases{
      {"the worked example", "\r.5\r150\rY\r2800\r", {worked}},
      {"a Print makes no new table to show", "\r.5\r150\rY\r2800\rP", {worked}},
      {"a zero range taken, then one refused",
       "\r.5\r150\rY\r2800\rCZ300\rCZ275\r\x1b",
       {worked,
        values({{bcKey, ".5"}, {weightKey, "150"}, {velocityKey, "2800"}, {zeroKey, "300"}})}},
      {"other conditions, a 1000-yard table and a weight in tenths",
       "Varmint, 22-250\r.221\r55.5\rN41\r29.1\r500\r1000\r3680\r",
       {values({{nameKey, "Varmint, 22-250"},
                {bcKey, ".221"},
                {weightKey, "55.5"},
                {velocityKey, "3680"},
                {temperatureKey, "41"},
                {pressureKey, "29.1"},
                {altitudeKey, "500"},
                {rangeKey, "1000"}})}},
      {"Change M on standard conditions corrects the coefficient the question left alone",
       "\r.5\r150\rY\r2800\rCZ400\rCM20\r26\r3000\r",
       {worked,
        values({{bcKey, ".5"}, {weightKey, "150"}, {velocityKey, "2800"}, {zeroKey, "400"}}),
        values({{bcKey, ".5"},
                {weightKey, "150"},
                {velocityKey, "2800"},
                {temperatureKey, "20"},
                {pressureKey, "26"},
                {altitudeKey, "3000"},
                {zeroKey, "400"}})}},
      {"Change R forgets the zero range; a restart keeps nothing of the last load",
       "\r.5\r150\rY\r2800\rCZ100\rCR1000\rCSSlow\r.25\r220\rY500\r1200\r",
       {worked,
        values({{bcKey, ".5"}, {weightKey, "150"}, {velocityKey, "2800"}, {zeroKey, "100"}}),
        values({{bcKey, ".5"}, {weightKey, "150"}, {velocityKey, "2800"}, {rangeKey, "1000"}}),
        values({{nameKey, "Slow"}, {bcKey, ".25"}, {weightKey, "220"}, {velocityKey, "1200"}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto shown = tablesShown(c.keys);
    // Stops the test when the counts differ, because the loop indexes both lists with i.
    ASSERT_EQ(shown.size(), c.expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(i);
      const auto expected = computeLoad(c.expected[i]);
      // computeLoad can also hold something other than a table, and std::get would throw on that.
      ASSERT_TRUE(std::holds_alternative<ComputedTable>(expected));
      EXPECT_EQ(filesOf(computeShownTable(shown[i].state, shown[i].grains)),
                filesOf(std::get<ComputedTable>(expected)));
    }
  }
}

// The weight is kept in pounds; the grains it came from do not always come back
// from them to the digits the CSV gives.
TEST(ShownTable, TheWeightIsTheOneEntered) {
  const auto shown = tablesShown("\r.5\r27.34377\rY\r2800\r");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FLOAT_EQ(shown[0].grains, 27.34377f);
  std::string csv;
  appendCsvRows(csv, computeShownTable(shown[0].state, shown[0].grains));
  // EXPECT_FLOAT_EQ allows a few units in the last place; the commas here hold the CSV field to
  // exactly these digits.
  EXPECT_NE(csv.find(",27.34377,"), std::string::npos) << csv;
}

}  // namespace
}  // namespace zanto::test
