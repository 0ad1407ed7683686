/*
 * Runs the command line from its words to an exit status. parseOptions fills Options, then
 * runTable checks the values, opens the loads and reads their header, and only then creates the
 * output, so an early refusal leaves no file behind. Each load goes through computeLoad into Run,
 * which writes it in the chosen format or holds it for the plot. A refused row is reported and
 * passed over, while a read or write failure ends the run and discards the output.
 */
#include "table/table_cli.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "table/csv_table.h"
#include "table/json_table.h"
#include "table/load_answers.h"
#include "table/loads_file.h"
#include "table/svg_plot.h"
#include "table/text_table.h"

#ifndef ZANTO_VERSION
// Must be a string literal, since it is joined to the text of --version.
#define ZANTO_VERSION "0"
#endif

namespace zanto {
namespace {

constexpr std::string_view kProgram = "zanto-table";

enum class Format { text, csv, json, svg };

// An absent optional means the option was not given, which differs from one given an empty value,
// as --name= does.
struct Options {
  LoadValues values;
  std::optional<std::string> format, output, loads;
  bool help = false, version = false;
};

struct OptionInfo {
  std::string_view name;
  char shortName;
  std::size_t key;  // an answer, or one of the ones below
};
// These numbers follow the answers' keys, so one key can name either kind. Options that take a
// value must stay below kHelpOption, because takesValue tests just that.
constexpr std::size_t kFormatOption = loadKeyCount, kOutputOption = loadKeyCount + 1,
                      kLoadsOption = loadKeyCount + 2, kHelpOption = loadKeyCount + 3,
                      kVersionOption = loadKeyCount + 4;

std::vector<OptionInfo> optionTable() {
  std::vector<OptionInfo> table;
  for (std::size_t key = 0; key < loadKeyCount; ++key) {
    table.push_back({loadKeys[key].column, loadKeys[key].shortOption, key});
  }
  table.push_back({"format", 'f', kFormatOption});
  table.push_back({"output", 'o', kOutputOption});
  table.push_back({"loads", 'l', kLoadsOption});
  table.push_back({"help", 'h', kHelpOption});
  table.push_back({"version", 'V', kVersionOption});
  return table;
}

bool takesValue(std::size_t key) {
  return key < kHelpOption;
}

// A repeated option replaces the earlier one: -r 500 -r 1000 leaves 1000. For the two flags the
// value is ignored.
void setOption(Options& options, std::size_t key, std::string value) {
  if (key < loadKeyCount) options.values[key] = std::move(value);
  else if (key == kFormatOption) options.format = std::move(value);
  else if (key == kOutputOption) options.output = std::move(value);
  else if (key == kLoadsOption) options.loads = std::move(value);
  else if (key == kHelpOption) options.help = true;
  else options.version = true;
}

// GNU style: --name=VALUE, --name VALUE, a unique prefix of a long name,
// -xVALUE, -x VALUE, bundled flags, and "--" before operands. Nothing when the
// words are fine; otherwise what is wrong.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& options) {
  const auto table = optionTable();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // No operands are accepted, so "--" is fine only as the last word.
    if (word == "--") {
      if (i + 1 < args.size()) return "unexpected operand '" + args[i + 1] + "'";
      break;
    }
    if (word.starts_with("--")) {
      const std::size_t equals = word.find('=');
      // For --bc=0.5 the equals sign is at 4, so two characters from position 2 give "bc".
      const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
      const OptionInfo* found = nullptr;
      int matches = 0;
      for (const OptionInfo& option : table) {
        // An exact name wins at once, even if it also begins a longer one; otherwise every option
        // it begins is counted. --vel finds velocity, while --ve also fits version and is
        // ambiguous.
        if (option.name == name) {
          found = &option;
          matches = 1;
          break;
        }
        // An empty name, as in --=5, would begin every option; leaving it out makes the word
        // unrecognized.
        if (option.name.starts_with(name) && !name.empty()) {
          found = &option;
          ++matches;
        }
      }
      if (matches == 0) return "unrecognized option '--" + name + "'";
      if (matches > 1) return "option '--" + name + "' is ambiguous";
      if (!takesValue(found->key)) {
        if (equals != std::string::npos) {
          return "option '--" + std::string(found->name) + "' doesn't allow an argument";
        }
        setOption(options, found->key, {});
      } else if (equals != std::string::npos) {
        setOption(options, found->key, word.substr(equals + 1));
      } else if (i + 1 < args.size()) {
        // The next word is the value whatever it looks like, so --altitude -500 works. The
        // increment keeps it from being read as an option.
        setOption(options, found->key, args[++i]);
      } else {
        return "option '--" + std::string(found->name) + "' requires an argument";
      }
      continue;
    }
    // A lone "-" is not an option and is refused below as an operand; after -l it has already been
    // taken as the value.
    if (word.size() > 1 && word[0] == '-') {
      // Flags may share a word, but an option with a value uses up the rest of it: -hb0.5 sets
      // help, then bc to 0.5. With nothing left in the word, the next one is taken.
      for (std::size_t at = 1; at < word.size(); ++at) {
        const OptionInfo* found = nullptr;
        for (const OptionInfo& option : table) {
          if (option.shortName == word[at]) found = &option;
        }
        if (!found) return std::string("invalid option -- '") + word[at] + "'";
        if (!takesValue(found->key)) {
          setOption(options, found->key, {});
          continue;
        }
        if (at + 1 < word.size()) setOption(options, found->key, word.substr(at + 1));
        else if (i + 1 < args.size()) setOption(options, found->key, args[++i]);
        else return std::string("option requires an argument -- '") + word[at] + "'";
        break;
      }
      continue;
    }
    return "unexpected operand '" + word + "'";
  }
  return std::nullopt;
}

// The limits and defaults here are plain text, so a change to the accepted answers has to be
// repeated by hand.
std::string helpText() {
  return R"(Usage: zanto-table --bc COEFFICIENT --weight GRAINS --velocity FPS [OPTION]...
  or:  zanto-table --loads FILE [OPTION]...
Write the trajectory table of a load, or of every load in a file, as text,
CSV, JSON Lines or an SVG plot of the path. The values are taken, and the
tables computed, exactly as the zanto-lite calculator takes and computes them.

The load:
  -n, --name=TEXT            the identifier (empty: Typical Firearm)
  -b, --bc=COEFFICIENT       ballistic coefficient, above 0 and below 1
  -w, --weight=GRAINS        bullet weight, 20 to 600 grains
  -v, --velocity=FPS         muzzle velocity, above 300 and up to 4000 ft/s
The atmosphere (none of the three: standard conditions, no correction):
  -t, --temperature=F        air temperature, -40 to 125 degrees F (60)
  -p, --pressure=INHG        barometric pressure, 25 to 35 inches Hg (30)
  -a, --altitude=FEET        gun altitude, -1000 to 29028 feet (0)
The table:
  -r, --range=500|1000       the table's last range in yards (500)
  -z, --zero=YARDS           the zero range, one of the table's ranges
                               (the middle of the table)
  -f, --format=FORMAT        text (the printed table), csv, json or svg
  -o, --output=FILE          write to FILE, whole or not at all
  -l, --loads=FILE           one load per row of a CSV file (- for standard
                               input) whose header names some of the columns
                               name,bc,weight,velocity,temperature,pressure,
                               altitude,range,zero; an empty cell takes the
                               option's value or its default
  -h, --help                 show this help and exit
  -V, --version              show the version and exit

Exit status: 0 success, 64 a usage error, 65 a refused value or row,
66 the loads file cannot be read, 73 the output cannot be created,
74 a write error.

See zanto-table(1) and zanto-lite(1).
)";
}

// Call begin once, add for each load, then end. Text, CSV and JSON go out load by load, but an SVG
// needs every load before its axes are known, so those tables are kept until end. The sink is
// borrowed and must outlive this object.
class Run {
 public:
  Run(Format format, ResultSink& out) : format_(format), out_(out) {}

  bool begin() {
    // The header is written before any load, so a file whose rows are all refused still gives a
    // CSV with its header.
    if (format_ == Format::csv) return write(std::string(csvHeader()));
    return true;
  }
  bool add(ComputedTable&& table) {
    std::string text;
    switch (format_) {
      case Format::text:
        // A blank line goes between tables, not before the first.
        if (count_ > 0) text = "\n";
        text += textTable(table);
        break;
      case Format::csv: appendCsvRows(text, table); break;
      case Format::json: appendJsonLine(text, table); break;
      case Format::svg: plotted_.push_back(std::move(table)); break;
    }
    ++count_;
    // A plotted table leaves the text empty, which counts as success; a failed write of the plot
    // shows up in end.
    return text.empty() || write(text);
  }
  bool end() {
    if (format_ == Format::svg) return write(svgPlot(plotted_));
    return true;
  }

 private:
  bool write(const std::string& text) { return out_.write(text); }

  Format format_;
  ResultSink& out_;
  long count_ = 0;
  std::vector<ComputedTable> plotted_;
};

// "NAME:LINE:COLUMN", the column left out when it is 0. Appended a piece at a
// time: GCC 12 under the package's hardening flags takes ":" + string for an
// overlapping copy.
std::string place(std::string_view name, int line, int column) {
  std::string text(name);
  (text += ':') += std::to_string(line);
  if (column > 0) (text += ':') += std::to_string(column);
  return text;
}

void message(TableIo& io, std::string_view text) {
  io.standardError << kProgram << ": " << text << '\n';
}

// Returns the exit status so that a caller can report and leave in one statement.
int usage(TableIo& io, std::string_view text) {
  message(io, text);
  io.standardError << "Try '" << kProgram << " --help' for more information.\n";
  return kExitUsage;
}

// A refusal of a row, at the cell it came from; an answer taken from an option names the option.
std::string rowRefusal(std::string_view loadsName, const Refusal& refusal, const LoadRow& row) {
  // Relies on the row holding only the file's own cells. If the refused answer is not among them,
  // the column is left out and the message names the option: a bad velocity cell gives its line
  // and column, a missing one only the line.
  const bool fromFile = row.values[refusal.key].has_value();
  const std::string_view key = loadKeys[refusal.key].column;
  const std::string where = place(loadsName, row.line, fromFile ? row.columns[refusal.key] : 0);
  if (refusal.rule == "missing") {
    return where + ": " + std::string(key) + " missing, and no --" + std::string(key) + " given";
  }
  return where + ": " + refusalText(refusal, fromFile ? "" : "--");
}

}  // namespace

int runTable(const std::vector<std::string>& args, TableIo& io) {
  Options options;
  if (const auto wrong = parseOptions(args, options)) return usage(io, *wrong);
  // Comes before the checks of values and files, so --help works beside a bad --format or a
  // missing load. Help wins when both are given.
  if (options.help || options.version) {
    const std::string text =
        options.help ? helpText() : std::string(kProgram) + " (ZANTO Lite) " + ZANTO_VERSION + "\n";
    if (io.standardOutput.write(text) && io.standardOutput.finish()) return 0;
    message(io, "write error: " + io.standardOutput.error());
    return kExitWriteError;
  }

  Format format = Format::text;
  if (options.format) {
    constexpr std::array<std::pair<std::string_view, Format>, 4> kFormats{{{"text", Format::text},
                                                                           {"csv", Format::csv},
                                                                           {"json", Format::json},
                                                                           {"svg", Format::svg}}};
    const auto* found = std::find_if(kFormats.begin(), kFormats.end(),
                                     [&](const auto& f) { return f.first == *options.format; });
    if (found == kFormats.end()) {
      return usage(io, "unknown format '" + *options.format + "' (text, csv, json or svg)");
    }
    format = found->second;
  }
  // With a loads file these three may come from its columns, so that check waits until the header
  // is read.
  if (!options.loads) {
    for (std::size_t key : {bcKey, weightKey, velocityKey}) {
      if (!options.values[key]) {
        return usage(io, "missing --" + std::string(loadKeys[key].column));
      }
    }
  }
  // Checked even when the file's cells might replace them, so a bad default is refused once at the
  // start and not again at each row.
  for (std::size_t key = 0; key < loadKeyCount; ++key) {
    if (!options.values[key]) continue;
    if (const auto refusal = checkAnswer(key, *options.values[key])) {
      message(io, refusalText(*refusal, "--"));
      return kExitRefused;
    }
  }

  // The loads are opened before the output, so a missing file creates nothing.
  std::ifstream file;
  // Points at standard input or at the file above, which is declared outside the block to live as
  // long as the reader. Null means a single load from the options.
  std::istream* loads = nullptr;
  std::string loadsName;
  if (options.loads) {
    if (*options.loads == "-") {
      loads = &io.standardInput;
      loadsName = "standard input";
    } else {
      loadsName = *options.loads;
      const std::filesystem::path path(std::u8string(options.loads->begin(), options.loads->end()));
      std::error_code error;
      // Some systems open a directory as a stream and fail only on reading, so it is named here
      // with a clear reason.
      if (std::filesystem::is_directory(path, error)) {
        message(io, loadsName + ": cannot read: is a directory");
        return kExitNoInput;
      }
      // Binary leaves the CR LF line ends to the reader on Windows too.
      file.open(path, std::ios::binary);
      if (!file) {
        message(io, loadsName + ": cannot read: " + std::strerror(errno));
        return kExitNoInput;
      }
      loads = &file;
    }
  }
  std::optional<LoadsReader> reader;
  if (loads) {
    reader.emplace(*loads);
    if (const auto problem = reader->readHeader()) {
      // A stream that breaks in the header also shows up as a problem; asking first gives status
      // 66 for it and not 65.
      if (reader->readFailed()) {
        message(io, loadsName + ": cannot read");
        return kExitNoInput;
      }
      message(io, place(loadsName, problem->line, problem->column) + ": " + problem->text);
      return kExitRefused;
    }
    // A column is enough at this point. A row whose cell is empty, with no option to fill it, is
    // refused on its own later.
    for (std::size_t key : {bcKey, weightKey, velocityKey}) {
      if (!reader->hasColumn(key) && !options.values[key]) {
        const std::string name(loadKeys[key].column);
        return usage(io, loadsName + ": no " + name + " column and no --" + name);
      }
    }
  }

  // Owns the --output sink, while out only points at it or at standard output. Leaving early
  // destroys the sink.
  std::unique_ptr<ResultSink> file_output;
  ResultSink* out = &io.standardOutput;
  const std::string outputName = options.output.value_or("standard output");
  if (options.output) {
    std::string whyNot;
    file_output = io.openOutput(*options.output, whyNot);
    if (!file_output) {
      message(io, *options.output + ": cannot create: " + whyNot);
      return kExitCannotCreate;
    }
    out = file_output.get();
  }

  int status = 0;
  Run run(format, *out);
  bool written = run.begin();
  if (!reader) {
    auto computed = computeLoad(options.values);
    if (auto* refusal = std::get_if<Refusal>(&computed)) {
      message(io, refusalText(*refusal, "--"));
      out->discard();
      return kExitRefused;
    }
    written = written && run.add(std::get<ComputedTable>(std::move(computed)));
  } else {
    LoadRow row;
    LoadsProblem problem;
    // written is tested first, so after a failed write no further row is read.
    for (LoadsReader::Next next;
         written && (next = reader->next(row, problem)) != LoadsReader::Next::end;) {
      if (next == LoadsReader::Next::bad) {
        message(io, place(loadsName, problem.line, problem.column) + ": " + problem.text);
        // A bad row does not stop the run. The other loads are still written and the output put in
        // place, and 65 is returned at the end.
        status = kExitRefused;
        continue;
      }
      // A copy, so that row.values still tells rowRefusal which answers came from the file. With
      // --velocity 2600, a cell of 2800 stays 2800 and an empty one becomes 2600.
      LoadValues values = row.values;
      for (std::size_t key = 0; key < loadKeyCount; ++key) {
        if (!values[key]) values[key] = options.values[key];
      }
      auto computed = computeLoad(values);
      if (auto* refusal = std::get_if<Refusal>(&computed)) {
        message(io, rowRefusal(loadsName, *refusal, row));
        status = kExitRefused;
        continue;
      }
      written = run.add(std::get<ComputedTable>(std::move(computed)));
    }
    // The end of the rows may also be a broken stream. The output is then given up, so that a part
    // of the loads is not taken for the whole.
    if (written && reader->readFailed()) {
      message(io, loadsName + ": cannot read");
      out->discard();
      return kExitNoInput;
    }
  }
  // The steps stop at the first failure: the plot is written in end, and finish puts an --output
  // file under its name only if everything before it worked.
  written = written && run.end() && out->finish();
  if (!written) {
    // The reason is read before the sink is discarded.
    message(io, outputName + ": write error: " + out->error());
    out->discard();
    return kExitWriteError;
  }
  return status;
}

}  // namespace zanto
