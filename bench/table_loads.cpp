// zanto-table on many loads, CSV in and CSV out:
//   table_loads [LOADS]   (default 100000)
// 1. On one core, the cost per load of the whole run (reading the row, the
//    checks, the table, the CSV) against the engine's own table and path plus
//    the pictures the report formats for the same loads, measured in the same
//    run: the goal is within 2x.
// 2. The real program's peak resident memory for 1,000 and 1,000,000 loads:
//    streamed, so the goal is within 1.2x.
// Prints the figures and exits 1 when a goal is missed.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ballistics/sight_in.h"
#include "reference/seeded_random.h"
#include "report/number_format.h"
#include "report/report.h"
#include "table/load_answers.h"
#include "table/table_cli.h"
#include "testing/scratch_files.h"

namespace {

using Clock = std::chrono::steady_clock;

volatile std::size_t gSink;  // keeps the work from being optimised away

// Loads the entry fields accept: a quarter with their own atmosphere, a third
// 1000-yard tables.
void writeLoads(const std::string& path, long count) {
  std::ofstream out(path, std::ios::binary);
  out << "name,bc,weight,velocity,temperature,pressure,altitude,range\n";
  zanto::SeededRandom random(20270105);
  for (long i = 0; i < count; ++i) {
    out << "Load " << i << ",." << random.between(150, 950) << ',' << random.between(40, 300) << ','
        << random.between(1500, 3800) << ',';
    if (random.between(0, 3) == 0) {
      out << random.between(-20, 100) << ',' << random.between(27, 31) << ','
          << random.between(0, 6000);
    } else {
      out << ",,";
    }
    out << ',' << (random.between(0, 2) == 0 ? "1000" : "") << '\n';
  }
}

class NullSink : public zanto::ResultSink {
 public:
  bool write(std::string_view utf8) override {
    bytes += utf8.size();
    return true;
  }
  bool finish() override { return true; }
  std::string error() const override { return {}; }
  std::size_t bytes = 0;
};

// The engine and the report's pictures for every load, from states computed beforehand.
double baselineSeconds(const std::vector<zanto::CalculatorState>& states) {
  const auto start = Clock::now();
  std::size_t chars = 0;
  for (zanto::CalculatorState state : states) {
    zanto::RowTable rows;
    zanto::TableRun run(state, rows);
    std::array<zanto::RowResult, zanto::kTableRows> results{};
    while (const auto result = run.next()) {
      results[static_cast<std::size_t>(result->rowIndex)] = *result;
    }
    state.zeroRangeYards = zanto::defaultZeroRange(state);
    zanto::computePath(state, rows, state.zeroRangeYards);
    chars += zanto::formatPicture(zanto::kCoefficientPicture, state.ballisticCoefficient).size();
    chars += zanto::formatPlainNumber(state.temperatureF).size();
    chars += zanto::formatPlainNumber(state.pressureInHg).size();
    chars += zanto::formatPlainNumber(state.altitudeFt).size();
    for (std::size_t i = 0; i < zanto::kTableRows; ++i) {
      for (const zanto::RowColumn& column : zanto::rowColumns) {
        chars += zanto::formatPicture(column.picture, column.value(results[i].row)).size();
      }
      chars += zanto::formatPicture(zanto::kRangePicture, rows.rangeYards[i]).size();
      chars += zanto::formatPicture(zanto::kPathPicture, rows.pathInches[i]).size();
    }
  }
  gSink = chars;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double wholeRunSeconds(const std::string& loads) {
  std::istringstream in;
  NullSink out;
  std::ostringstream err;
  zanto::TableIo io{in, out, err};
  const auto start = Clock::now();
  const int status = zanto::runTable({"--loads", loads, "--format", "csv"}, io);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (status != 0) std::fprintf(stderr, "table_loads: the run failed: %s", err.str().c_str());
  gSink = out.bytes;
  return seconds;
}

std::vector<zanto::CalculatorState> statesOf(const std::string& loads) {
  std::vector<zanto::CalculatorState> states;
  std::ifstream in(loads);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells(1);
    for (char c : line) {
      if (c == ',') cells.emplace_back();
      else cells.back() += c;
    }
    zanto::LoadValues values;
    for (std::size_t key = 0; key < 8; ++key) {
      if (!cells[key].empty()) values[key] = cells[key];
    }
    auto computed = zanto::computeLoad(values);
    states.push_back(std::get<zanto::ComputedTable>(computed).state);
  }
  return states;
}

// The program's peak resident set, in KiB, for a loads file, or -1.
// The child's figure counts the pages it shared with this process until its exec,
// so it is taken while this process is still small, and this one's own is shown beside it.
long peakKib(const std::string& loads) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    execl(ZANTO_TABLE_PROGRAM, "zanto-table", "--loads", loads.c_str(), "--format", "csv",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const long loads = argc > 1 ? std::atol(argv[1]) : 100000;
  // One core: the one this process starts on.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<unsigned>(sched_getcpu()), &one);
  sched_setaffinity(0, sizeof one, &one);

  zanto::ScratchDir dir;
  const std::string small = dir.file("small.csv"), large = dir.file("large.csv");
  writeLoads(small, 1000);
  writeLoads(large, 1000000);
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  const long smallKib = peakKib(small), largeKib = peakKib(large);
  const double memory = static_cast<double>(largeKib) / static_cast<double>(smallKib);

  const std::string file = dir.file("loads.csv");
  writeLoads(file, loads);
  const auto states = statesOf(file);
  // The better of three of each, alternated, so both see the same machine.
  double baseline = 1e30, whole = 1e30;
  for (int round = 0; round < 3; ++round) {
    baseline = std::min(baseline, baselineSeconds(states));
    whole = std::min(whole, wholeRunSeconds(file));
  }
  const double n = static_cast<double>(loads);
  const double ratio = whole / baseline;
  std::printf(
      "%ld loads, CSV to CSV on one core: %.2f us per load; engine and report pictures "
      "%.2f us per load; ratio %.2f (goal 2)\n",
      loads, whole / n * 1e6, baseline / n * 1e6, ratio);
  std::printf(
      "zanto-table's peak resident set: %ld KiB for 1,000 loads, %ld KiB for 1,000,000; "
      "ratio %.3f (goal 1.2; this program's own was %ld KiB when it started them)\n",
      smallKib, largeKib, memory, self.ru_maxrss);
  const bool met = ratio <= 2 && smallKib > 0 && largeKib > 0 && memory <= 1.2;
  std::printf("%s\n", met ? "goals met" : "GOALS MISSED");
  return met ? 0 : 1;
}
