// zanto-table's command line in process: its statuses and messages, the loads
// file and the --output file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "table/csv_table.h"
#include "table/load_answers.h"
#include "table/table_cli.h"
#include "table/text_table.h"
#include "testing/case_names.h"
#include "testing/scratch_files.h"

namespace zanto::test {
namespace {

// Runs runTable in process and compares its status, standard output and standard error with what
// is expected. Arguments go in through runCli, which gives the command in-memory streams and
// returns the three results as one CliRun. Most expected tables come from textOf, which calls
// computeLoad and textTable directly, so the command line is held to the library's own result and
// not to a stored copy. The LoadsFile and OutputFile fixtures add a scratch directory for the
// cases that need a real file.
class StringSink : public ResultSink {
 public:
  bool write(std::string_view utf8) override {
    text += utf8;
    return true;
  }
  // This sink reports no failure, so a write error seen in these tests comes from a path given
  // with --output.
  bool finish() override { return true; }
  std::string error() const override { return {}; }
  std::string text;
};

struct CliRun {
  int status = 0;
  std::string out, err;
};

// The arguments leave out the program's name. The input text stands for standard input, and the
// test that fills it names "-" as its loads file.
CliRun runCli(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  StringSink out;
  std::ostringstream err;
  TableIo io{in, out, err};
  const int status = runTable(args, io);
  // The texts are read only after runTable has returned, when all output has reached the sink and
  // the stream.
  return {status, out.text, err.str()};
}

const std::vector<std::string> kWorked{"--bc", ".5", "--weight", "150", "--velocity", "2800"};

// The extra arguments follow the three required options, so a case differs from a good run only in
// what it adds: worked({"-t", "126"}) is the six worked strings and then those two.
std::vector<std::string> worked(std::vector<std::string> more) {
  std::vector<std::string> args = kWorked;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// For loads that computeLoad accepts: std::get throws on a refusal, which fails the calling test.
std::string textOf(const LoadValues& values) {
  return textTable(std::get<ComputedTable>(computeLoad(values)));
}

// The same load as kWorked, as the texts a user would give. The two must change together, since
// tests compare a run of one with the table of the other. Keys not set here are left to their
// defaults.
LoadValues workedValues() {
  LoadValues v;
  v[bcKey] = ".5";
  v[weightKey] = "150";
  v[velocityKey] = "2800";
  return v;
}

struct StatusCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string message;  // standard error's first line
};

// Follows the message when the command line itself is at fault (status 64), and not when a value
// or a file is.
const std::string kTry = "Try 'zanto-table --help' for more information.\n";

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, SaysWhatWasWrongOnStandardErrorOnly) {
  const CliRun run = runCli(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.out, "");
  const std::string expected = "zanto-table: " + GetParam().message + "\n";
  // The whole of standard error is compared, so a second message or a missing line end fails too.
  // The cases write statuses as plain numbers, which pins the value of kExitUsage as well.
  EXPECT_EQ(run.err, GetParam().status == kExitUsage ? expected + kTry : expected);
}

// The statuses fall into groups: 64 for a malformed or incomplete command line, 65 for a value out
// of its rules, 66 for a loads file that can't be read, 73 for an output that can't be created and
// 74 for a failed write. Several values sit just past a limit, such as 126 degrees where 125 is
// the highest, or velocity 300 where the lower bound is excluded. The zero must fit the range's
// steps: 475 falls between the multiples of 50 up to 500, and 1100 lies past a 1000 yard table.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatus,
    ::testing::Values(
        StatusCase{"NoArguments", {}, 64, "missing --bc"},
        StatusCase{"NoVelocity", {"--bc", ".5", "--weight", "150"}, 64, "missing --velocity"},
        StatusCase{"UnknownOption", worked({"--frobnicate"}), 64,
                   "unrecognized option '--frobnicate'"},
        StatusCase{"UnknownShortOption", worked({"-x"}), 64, "invalid option -- 'x'"},
        StatusCase{"OptionWithoutItsValue", {"--bc"}, 64, "option '--bc' requires an argument"},
        StatusCase{
            "FlagWithAValue", {"--help=yes"}, 64, "option '--help' doesn't allow an argument"},
        StatusCase{"UnknownFormat", worked({"--format", "xml"}), 64,
                   "unknown format 'xml' (text, csv, json or svg)"},
        StatusCase{"Operand", worked({"loads.csv"}), 64, "unexpected operand 'loads.csv'"},
        StatusCase{"WeightTooHigh",
                   {"-b.5", "-w700", "-v2800"},
                   65,
                   "--weight 700: must be from 20 to 600"},
        StatusCase{"CoefficientOfOne",
                   {"-b1", "-w150", "-v2800"},
                   65,
                   "--bc 1: must be above 0 and below 1"},
        StatusCase{"CoefficientNotANumber",
                   {"-bhigh", "-w150", "-v2800"},
                   65,
                   "--bc high: must be above 0 and below 1"},
        StatusCase{"VelocityAtItsExcludedBound",
                   {"-b.5", "-w150", "-v300"},
                   65,
                   "--velocity 300: must be above 300 and at most 4000"},
        StatusCase{"RangeNotListed", worked({"--range", "750"}), 65,
                   "--range 750: must be 500 or 1000"},
        StatusCase{"TemperatureTooHigh", worked({"-t", "126"}), 65,
                   "--temperature 126: must be from -40 to 125"},
        StatusCase{"NameWithADoubleQuote", worked({"--name", "the \"best\""}), 65,
                   "--name the \"best\": must hold no double quote"},
        StatusCase{"ZeroNotListed", worked({"--zero", "475"}), 65,
                   "--zero 475: must be one of the table's ranges, a multiple of 50 from 50 to "
                   "500"},
        StatusCase{"ZeroBeyondTheTable", worked({"--range", "1000", "--zero", "1100"}), 65,
                   "--zero 1100: must be one of the table's ranges, a multiple of 100 from 100 "
                   "to 1000"},
        StatusCase{"PressureTooHighForTheAltitude",
                   worked({"--pressure", "35", "--altitude", "18000"}), 65,
                   "--pressure 35, --altitude 18000: too high for the altitude"},
        StatusCase{"LoadsFileMissing",
                   {"--loads", "/nonexistent/loads.csv"},
                   66,
                   "/nonexistent/loads.csv: cannot read: No such file or directory"},
        StatusCase{"OutputCannotBeCreated", worked({"-o", "/nonexistent/out.txt"}), 73,
                   "/nonexistent/out.txt: cannot create: No such file or directory"},
        StatusCase{"OutputOnAFullDevice", worked({"--output", "/dev/full"}), 74,
                   "/dev/full: write error: No space left on device"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TableCli, HelpAndVersionGoToStandardOutput) {
  const CliRun help = runCli({"--help"});
  EXPECT_EQ(help.status, 0);
  // Only the beginning is compared, here and for the version, so the rest of the help and the
  // version number can change freely.
  EXPECT_TRUE(help.out.starts_with("Usage: zanto-table --bc COEFFICIENT")) << help.out;
  EXPECT_EQ(help.err, "");
  const CliRun version = runCli({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("zanto-table (ZANTO Lite) ")) << version.out;
}

TEST(TableCli, LongShortAbbreviatedAndJoinedFormsGiveTheSameTable) {
  const std::string expected = textOf(workedValues());
  // The fourth form shortens --weight to --wei and --velocity to --vel, which works while no other
  // long option begins the same way. In the last form "150gr" counts as 150 and "2 800" as 2800.
  for (const auto& args : std::vector<std::vector<std::string>>{
           kWorked,
           {"-b", ".5", "-w", "150", "-v", "2800"},
           {"-b.5", "-w150", "-v2800", "--format=text"},
           {"--bc=.5", "--wei=150", "--vel", "2800"},
           // As the velocity field reads them: blanks skipped, the rest after a number ignored.
           {"--bc", "0.5", "--weight", "150gr", "--velocity", "2 800"}}) {
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected) << args[0];
  }
}

TEST(TableCli, AtmosphereOptionsCorrectAsTheMetroPathDoes) {
  LoadValues metro = workedValues();
  metro[temperatureKey] = "80";
  // The pressure and altitude take their fields' defaults, 30 and 0.
  const CliRun run = runCli(worked({"--temperature", "80"}));
  // Both sides go through computeLoad, so equality alone would not show that the temperature had
  // an effect. The two searches below do: the heading names 80°F, and the coefficient .5 has
  // become .519.
  EXPECT_EQ(run.out, textOf(metro));
  EXPECT_NE(run.out.find("TEMPERATURE: 80°F   PRESSURE: 30\"Hg   ALTITUDE: 0 feet"),
            std::string::npos);
  EXPECT_NE(run.out.find("Ballistic coefficient .519,"), std::string::npos) << run.out;
}

class LoadsFile : public ::testing::Test {
 protected:
  std::string write(const std::string& text) {
    const std::string path = dir.file("loads.csv");
    // Binary mode keeps line ends and stray bytes as given. The stream is a temporary, so the file
    // is flushed and closed before its path is returned, and a second call in the same test
    // replaces the contents.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ScratchDir dir;
};

TEST_F(LoadsFile, BadRowsAreReportedAndTheOthersStillRun) {
  const std::string path = write(
      "name,bc,weight,velocity\r\n"
      "First,.5,150,2800\r\n"
      "Heavy,.5,700,2800\r\n"
      "Short,.5,150\r\n"
      "\"Last, with a comma\",.3,168,2600\r\n");
  const CliRun run = runCli({"--loads", path, "--format", "csv"});
  EXPECT_EQ(run.status, 65);
  // Lines count from the header as 1. In "Heavy,.5,700,2800" the cell 700 starts at character 10,
  // hence 3:10. A row with the wrong number of cells has no single cell to point at, so it gets
  // the line alone.
  EXPECT_EQ(run.err, "zanto-table: " + path + ":3:10: weight 700: must be from 20 to 600\n" +
                         "zanto-table: " + path + ":4: 3 cells where the header has 4\n");
  EXPECT_TRUE(run.out.starts_with(std::string(csvHeader()) + "First,0.5,")) << run.out;
  EXPECT_NE(run.out.find("\r\n\"Last, with a comma\",0.3,0.300,168,2600,"), std::string::npos);
  // One header line for the whole output, then a line for each table row of the two good loads.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1 + 2 * kTableRows);
}

// Columns count characters, and a byte that continues no character (a file
// not in UTF-8) is one of its own: a bad cell is still found where it starts.
TEST_F(LoadsFile, ColumnsCountCharactersAndStrayBytes) {
  // The first name is two characters in five bytes, so the comma is column 3 and 700 starts at
  // column 4. Two stray bytes lead to the same column, and one stray byte puts x at column 3.
  const std::string path = write(
      "name,weight,bc,velocity\n"
      "\xC2\xB0\xE2\x94\x80,700,.5,2800\n"
      "\x80\x80,700,.5,2800\n"
      "\x80,x,.5,2800\n");
  const CliRun run = runCli({"--loads", path});
  EXPECT_EQ(run.status, 65);
  EXPECT_EQ(run.err, "zanto-table: " + path + ":2:4: weight 700: must be from 20 to 600\n" +
                         "zanto-table: " + path + ":3:4: weight 700: must be from 20 to 600\n" +
                         "zanto-table: " + path + ":4:3: weight x: must be from 20 to 600\n");
}

TEST_F(LoadsFile, EmptyCellsTakeTheOptionsOrTheDefaults) {
  // The columns stand in another order than the options, so cells must be matched by the header's
  // names. Both rows take their weight from --weight, and the first also leaves temperature and
  // name to the defaults.
  const std::string path = write(
      "velocity,weight,bc,temperature,name\n"
      "2800,,.5,,\n"
      "2800,,.5,80,Warm\n");
  const CliRun run = runCli({"-l", path, "--weight", "150"});
  EXPECT_EQ(run.status, 0) << run.err;
  LoadValues warm = workedValues();
  warm[temperatureKey] = "80";
  warm[nameKey] = "Warm";
  // One table after another with an empty line between.
  EXPECT_EQ(run.out, textOf(workedValues()) + "\n" + textOf(warm));
}

TEST_F(LoadsFile, ARowWithoutARequiredValueNamesTheOptionThatWouldGiveIt) {
  const std::string path = write("bc,weight,velocity\n.5,,2800\n");
  const CliRun run = runCli({"--loads", path});
  // The weight column exists, so the header is accepted and the fault belongs to the row: status
  // 65 and no usage hint. Without the column and the option it would be a usage error, as the
  // missing velocity is in AHeaderThatCannotBeUsedRunsNothing.
  EXPECT_EQ(run.status, 65);
  EXPECT_EQ(run.err, "zanto-table: " + path + ":2: weight missing, and no --weight given\n");
}

TEST_F(LoadsFile, AnOptionsCombinationRefusedOnARowNamesTheOptions) {
  const std::string path = write("bc,weight,velocity,altitude\n.5,150,2800,18000\n.5,150,2800,0\n");
  // The pressure comes from the command line and the altitude from the cell, and they are checked
  // together for each row: 35 is refused at 18000 feet and accepted at 0.
  const CliRun run = runCli({"--loads", path, "--pressure", "35", "-f", "json"});
  EXPECT_EQ(run.status, 65);
  EXPECT_EQ(run.err, "zanto-table: " + path +
                         ":2: --pressure 35, --altitude 18000: too high for the altitude\n");
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);  // the second row's line
}

TEST_F(LoadsFile, AHeaderThatCannotBeUsedRunsNothing) {
  struct Case {
    std::string text;
    int status;
    std::string message;
  };
  // In the first two texts the faulty name starts at character 11, after "bc,weight,". An absent
  // velocity column is a usage error instead, because --velocity could have supplied the value.
  for (const Case& c : std::vector<Case>{
           {"bc,weight,speed\n.5,150,2800\n", 65,
            "1:11: unknown column \"speed\" (the columns are name, bc, weight, velocity, "
            "temperature, pressure, altitude, range, zero)"},
           {"bc,weight,bc\n", 65, "1:11: column \"bc\" given twice"},
           {"", 65, "1: no header line"},
           {"bc,weight\n.5,150\n", 64, "no velocity column and no --velocity"}}) {
    const std::string path = write(c.text);
    const CliRun run = runCli({"--loads", path});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    // These messages begin with their position, so they join the path's colon without a blank. The
    // usage message has no position and is followed by the hint.
    std::string expected = "zanto-table: " + path + ":" + c.message + "\n";
    if (c.status == 64) expected = "zanto-table: " + path + ": " + c.message + "\n" + kTry;
    EXPECT_EQ(run.err, expected);
  }
}

TEST(TableCli, LoadsFromStandardInputWithAByteOrderMarkAndQuotedCells) {
  const CliRun run = runCli({"--loads", "-", "-f", "json"},
                            "\xEF\xBB\xBF\"name\",bc,weight,velocity\n"
                            "\"One, two\",.5,150,2800\n\n"
                            "Unclosed,.5,150,\"2800\n");
  EXPECT_EQ(run.status, 65);
  EXPECT_TRUE(run.out.starts_with("{\"name\":\"One, two\",\"bc\":0.5,")) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1);
  EXPECT_EQ(run.err, "zanto-table: standard input:4:17: a quoted cell is not closed\n");
}

class OutputFile : public ::testing::Test {
 protected:
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted to compare with a fixed list. Hidden
    // names are listed too, which would reveal a leftover temporary file.
    std::sort(names.begin(), names.end());
    return names;
  }
  ScratchDir dir;
};

TEST_F(OutputFile, IsReplacedWholeAndLeavesNothingElse) {
  const std::string out = dir.file("table.txt");
  std::ofstream(out) << "old\n";
  const CliRun run = runCli(worked({"--output", out}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // Equality with the new table alone shows that the old line was replaced, not appended to.
  EXPECT_EQ(fileContents(out), textOf(workedValues()));
  EXPECT_EQ(files(), std::vector<std::string>{"table.txt"});
}

TEST_F(OutputFile, KeepsWhatItHeldWhenTheRunIsRefused) {
  const std::string out = dir.file("table.txt");
  std::ofstream(out) << "old\n";
  // The zero of 475 is refused, so the existing file must not be truncated before the load has
  // been accepted.
  const CliRun run = runCli(worked({"--zero", "475", "-o", out}));
  EXPECT_EQ(run.status, 65);
  EXPECT_EQ(fileContents(out), "old\n");
  EXPECT_EQ(files(), std::vector<std::string>{"table.txt"});
}

TEST_F(OutputFile, OnAFullDeviceLeavesNoFileBehind) {
  // Counts the entries of /dev before the run, to compare afterwards. A device that comes or goes
  // meanwhile would also change the count.
  const auto before = std::distance(std::filesystem::directory_iterator("/dev"), {});
  const CliRun run = runCli(worked({"--output", "/dev/full", "--format", "svg"}));
  EXPECT_EQ(run.status, 74);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("/dev"), {}), before);
  // Equal counts could hide one entry added and another gone, so names starting with the target's
  // own name behind a dot are looked for as well.
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".full")) << entry.path();
  }
}

}  // namespace
}  // namespace zanto::test
