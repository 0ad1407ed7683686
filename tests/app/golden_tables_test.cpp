// Every number the program computes and prints, for a few thousand seeded
// random loads that the entry fields accept, reduced to digests kept below.
// They are the same on every machine and compiler: scripts/cross-test runs
// this test on other processors too.
//
// After an intended change of the numbers or of the report's text, run
//   build/tests/app/app_tests --gtest_filter='GoldenTables.*'
// copy the digests it prints into kGolden, and say in the same commit why the
// numbers changed.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/entry_fields.h"
#include "ballistics/atmosphere.h"
#include "ballistics/sight_in.h"
#include "ballistics/trajectory.h"
#include "console/console.h"
#include "console/output_channel.h"
#include "console/text_functions.h"
#include "reference/seeded_random.h"
#include "report/report.h"
#include "testing/memory_printer_sink.h"
#include "testing/scripted_backend.h"

namespace zanto::test {
namespace {

constexpr std::uint64_t kLoadSeed = 20261223;
constexpr int kLoads = 3000;

// FNV-1a over bytes in a fixed order, so that neither the byte order nor the
// width of a word changes it.
class Digest {
 public:
  void add(std::string_view bytes) {
    for (char c : bytes) addByte(static_cast<unsigned char>(c));
  }
  void add(float value) { addWord(std::bit_cast<std::uint32_t>(value)); }
  void add(int value) { addWord(static_cast<std::uint32_t>(value)); }
  std::uint64_t value() const { return hash_; }

 private:
  void addWord(std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) addByte(static_cast<unsigned char>(word >> shift));
  }
  void addByte(unsigned char byte) { hash_ = (hash_ ^ byte) * 0x100000001B3u; }

  std::uint64_t hash_ = 0xCBF29CE484222325u;
};

enum Part : std::size_t { rowValues, paths, metroFactors, reportText, partCount };

struct Golden {
  const char* part;
  std::uint64_t digest;
};

constexpr std::array<Golden, partCount> kGolden{{
    {"row values", 0x6D73FA90F96F2431},
    {"paths", 0xB788FC08F4D11A36},
    {"metro factors", 0x86EA6DFE244D6976},
    {"report text", 0x5AC85ACB373303AA},
}};

// What the loads covered, so that a change of the generator cannot quietly
// leave out the cases that matter.
struct Coverage {
  int metroLoads = 0;
  int longTables = 0;
  int spentRows = 0;
  int pathsShown = 0;
};

// Types entries as a user would, drawn from a seeded generator, and keeps
// them as the entry fields do.
class LoadTyper {
 public:
  explicit LoadTyper(std::uint64_t seed) : random_(seed) {}

  void typeLoad(CalculatorState& state, int index) {
    state.identifier = "Golden load " + std::to_string(index);
    state.enteredCoefficient = state.ballisticCoefficient =
        accepted(coefficientField, "." + digits(random_.between(1, 999), 3));
    const float grains = accepted(weightField, tenths(random_.between(200, 6000)));
    state.bulletWeightLb = static_cast<float>(static_cast<double>(grains) / 7000);
  }

  // False for standard conditions. Conditions that leave no usable coefficient
  // are refused as a whole, and all three typed again.
  bool typeAtmosphere(CalculatorState& state) {
    state.temperatureF = 60;
    state.pressureInHg = 30;
    state.altitudeFt = 0;
    if (random_.between(0, 1) == 0) return false;
    for (;;) {
      const float temperature =
          accepted(temperatureField, std::to_string(random_.between(-40, 125)));
      const float pressure = accepted(pressureField, hundredths(random_.between(2500, 3500)));
      const float altitude = accepted(altitudeField, std::to_string(random_.between(-1000, 29028)));
      if (isUsableAtmosphere(state.enteredCoefficient, temperature, pressure, altitude)) {
        state.temperatureF = temperature;
        state.pressureInHg = pressure;
        state.altitudeFt = altitude;
        return true;
      }
      ++refusedAtmospheres_;
    }
  }

  void typeTable(CalculatorState& state) {
    state.maxRangeYards = accepted(maxRangeField, random_.between(0, 1) ? "1000" : "500");
    state.rangeScale = static_cast<float>(static_cast<double>(state.maxRangeYards) / 500);
    state.muzzleVelocity = accepted(muzzleVelocityField, tenths(random_.between(3001, 40000)));
  }

  int rowBetween(int low, int high) { return random_.between(low, high); }
  int refusedAtmospheres() const { return refusedAtmospheres_; }

 private:
  static float accepted(FieldIndex field, const std::string& text) {
    const Entry entry{text, static_cast<float>(parseNumber(text))};
    EXPECT_TRUE(entryFields[field].check(entry)) << entryFields[field].prompt << text;
    return entry.value;
  }
  static std::string digits(int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width - text.size(), '0') + text;
  }
  static std::string tenths(int value) {
    return std::to_string(value / 10) + "." + std::to_string(value % 10);
  }
  static std::string hundredths(int value) {
    return std::to_string(value / 100) + "." + digits(value % 100, 2);
  }

  SeededRandom random_;
  int refusedAtmospheres_ = 0;
};

class GoldenTables : public ::testing::Test {
 protected:
  GoldenTables() { console.setScrollWindow(1, 24); }

  void addRows(CalculatorState state) {
    RowTable rows;
    TableRun run(state, rows);
    while (const auto result = run.next()) {
      Digest& d = digests[rowValues];
      d.add(result->rowIndex);
      d.add(result->row.rangeYd);
      if (!result->reached) {
        ++coverage.spentRows;
        continue;
      }
      for (float value : {result->row.velocityFps, result->row.energyFtLb, result->row.maxHeightIn,
                          result->row.dropIn, result->row.deflectionIn, result->row.timeSec}) {
        d.add(value);
      }
    }
  }

  void addRowTable() {
    Digest& d = digests[paths];
    d.add(table.rows.reachedRows);
    d.add(table.pathShown ? 1 : 0);
    for (std::size_t i = 0; i < kTableRows; ++i) {
      d.add(table.rows.rangeYards[i]);
      d.add(table.rows.dropInches[i]);
      d.add(table.rows.pathInches[i]);
    }
  }

  // The screen table, then the printed one, as the Print command writes it.
  void addReports(CalculatorState& state) {
    console.clearScreen();
    state.outputDevice = kScreenDevice;
    writeReport(console, channels, state, table);
    channels.closeAllChannels();
    for (int r = 1; r <= 24; ++r) digests[reportText].add(console.screen().rowText(r));
    if (table.pathShown) ++coverage.pathsShown;
    addRowTable();

    state.outputDevice = kPrinterDevice;
    writeReport(console, channels, state, table);
    channels.closeAllChannels();
    digests[reportText].add(printer.bytes);
    printer.bytes.clear();
    state.zeroRangeYards = 0;
    state.outputDevice = kScreenDevice;
  }

  // One more zero range among the listed ones, as the Zero command takes it.
  void addOtherZero(const CalculatorState& state, LoadTyper& typer) {
    const float zero = table.rows.rangeYards[static_cast<std::size_t>(typer.rowBetween(1, 10))];
    table.pathShown = zeroRowReached(state, table.rows, zero);
    if (table.pathShown) computePath(state, table.rows, zero);
    addRowTable();
  }

  void addMetro(const CalculatorState& state) {
    const MetroCorrection m =
        metroCorrection(state.temperatureF, state.pressureInHg, state.altitudeFt);
    Digest& d = digests[metroFactors];
    for (float value : {m.standardTemperatureF, m.standardPressureInHg, m.altitudeFactor, m.factor,
                        state.correctionFactor, state.ballisticCoefficient}) {
      d.add(value);
    }
  }

  ScriptedBackend script;
  Console console{script, script};
  MemoryPrinterSink printer;
  Channels channels{console, printer};
  TableRows table;
  std::array<Digest, partCount> digests;
  Coverage coverage;
};

TEST_F(GoldenTables, EveryMachinePrintsTheSameDigits) {
  LoadTyper typer(kLoadSeed);
  for (int i = 0; i < kLoads; ++i) {
    CalculatorState state;
    typer.typeLoad(state, i);
    if (typer.typeAtmosphere(state)) {
      correctCoefficient(state);
      addMetro(state);
      ++coverage.metroLoads;
    }
    typer.typeTable(state);
    if (state.rangeScale == 2) ++coverage.longTables;
    addRows(state);
    addReports(state);
    addOtherZero(state, typer);
  }

  EXPECT_GT(coverage.metroLoads, kLoads / 3);
  EXPECT_GT(coverage.longTables, kLoads / 3);
  EXPECT_GT(typer.refusedAtmospheres(), 0);
  EXPECT_GT(coverage.spentRows, 0);
  EXPECT_GT(coverage.pathsShown, kLoads / 2);

  std::string computed;
  for (std::size_t p = 0; p < partCount; ++p) {
    EXPECT_EQ(digests[p].value(), kGolden[p].digest) << kGolden[p].part;
    char line[80];
    std::snprintf(line, sizeof line, "    {\"%s\", 0x%016" PRIX64 "},\n", kGolden[p].part,
                  digests[p].value());
    computed += line;
  }
  if (HasFailure()) std::printf("The digests computed here:\n%s", computed.c_str());
}

}  // namespace
}  // namespace zanto::test
