/*
 * Runs the calculator as a chain of steps: each Driver method does its part on the console and
 * returns the step to go to next. The methods share one CalculatorState and one set of table rows,
 * so changing one entry can reuse what was entered before. reentryMode, set in the Change menu,
 * tells the entry steps whether to go on to the next entry or straight back to the table. No step
 * leads out of the loop; quitProgram ends the run instead.
 */
#include "app/program.h"

#include <string>

#include "app/entry_fields.h"
#include "app/screens.h"
#include "app/zero_command.h"
#include "console/text_functions.h"
#include "report/report.h"
#include "state/calculator_state.h"

namespace zanto {
namespace {

// Messages start to the right of the 29-character Next menu; the Change menu runs to column 46 and
// would be overwritten.
constexpr int kMessageColumn = 44;
// Padding to these widths wipes what stood beside the menu, such as a message from column 44 or
// the Zero entry at column 62.
constexpr std::size_t kNextMenuWidth = 76;
constexpr std::size_t kChangeMenuWidth = 78;
constexpr std::string_view kNextMenu = "Next: [C]hange [P]rint [Q]uit";
constexpr std::string_view kChangeMenu = "Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]";

std::string padded(std::string_view text, std::size_t width) {
  std::string line(text);
  line.resize(width, ' ');
  return line;
}

// The restart defaults are the record's own initial values; every other field keeps
// what the previous calculation left in it.
void applyRestartDefaults(CalculatorState& state) {
  const CalculatorState defaults;
  state.correctionFactor = defaults.correctionFactor;
  state.velocityHalfStep = defaults.velocityHalfStep;
  state.maxRangeYards = defaults.maxRangeYards;
  state.outputDevice = defaults.outputDevice;
  state.lastZeroYards = defaults.lastZeroYards;
  state.windSpeedMph = defaults.windSpeedMph;
  state.windAngleRad = defaults.windAngleRad;
  state.dragTableName = defaults.dragTableName;
}

// The point in the run that the driver goes to next.
// clang-format off
enum class Step { newInput, loadEntry, atmosphereEntry, rangeEntry, table, nextMenu, changeMenu,
                  print, quit };
// clang-format on

class Driver {
 public:
  Driver(Console& console, Channels& channels, PrinterPort& port, const ContactLines& contact,
         TableWatcher* watcher)
      : console_(console), channels_(channels), port_(port), contact_(contact), watcher_(watcher) {}

  void run() {
    state_.printedLines = 0;
    state_.reentryMode = ReentryMode::none;
    Step step = Step::newInput;
    for (;;) step = perform(step);
  }

 private:
  Step perform(Step step) {
    switch (step) {
      case Step::newInput: return newInput();
      case Step::loadEntry: return loadEntry();
      case Step::atmosphereEntry: return atmosphereEntry();
      case Step::rangeEntry: return rangeEntry();
      case Step::table: return table();
      case Step::nextMenu: return nextMenu();
      case Step::changeMenu: return changeMenu();
      case Step::print: return printCommand();
      case Step::quit: quitProgram();
    }
    return Step::nextMenu;
  }

  Step newInput() {
    // reentryMode is not among the defaults, and must not be: it is read next to choose the
    // screen.
    applyRestartDefaults(state_);
    if (state_.reentryMode == ReentryMode::restart) showRestartScreen(console_);
    else showTitleScreen(console_);
    return Step::loadEntry;
  }

  Step loadEntry() {
    enteredGrains_ = enterLoad(console_, state_);
    return askStandardConditions(console_, state_) ? Step::atmosphereEntry : Step::rangeEntry;
  }

  Step atmosphereEntry() {
    enterAtmosphere(console_, state_);
    applyMetroCorrection(console_, state_);
    // Metro re-entry keeps the old range and velocity; a first run or a restart goes on to ask for
    // them.
    if (state_.reentryMode != ReentryMode::metro) return Step::rangeEntry;
    console_.clearScreen();
    return Step::table;
  }

  Step rangeEntry() {
    enterMaxRange(console_, state_);
    if (state_.reentryMode == ReentryMode::range) {
      console_.clearScreen();
      return Step::table;
    }
    enterMuzzleVelocity(console_, state_);
    // The title or restart screen left the window at rows 8 to 23. A range re-entry starts from a
    // table screen, so it skips this.
    console_.setScrollWindow(1, 24);
    console_.clearScreen();
    return Step::table;
  }

  Step table() {
    // Read now, because finishTable sets outputDevice back to the screen.
    const bool toPrinter = state_.outputDevice == kPrinterDevice;
    writeReport(console_, channels_, state_, rows_);
    // This comes before finishTable, which clears zeroRangeYards in the record.
    if (!toPrinter) tellWatcher();
    finishTable();
    if (toPrinter && channels_.takePrinterFailure()) reportPrintFailure();
    return Step::nextMenu;
  }

  void tellWatcher() {
    if (watcher_) watcher_->tableShown(state_, enteredGrains_);
  }

  // Resets what belongs to a single table, so a Print command lasts for one table and the next
  // goes to the screen. lastZeroYards is left alone, and defaultZeroRange prefers it to its own
  // 250-yard rule.
  void finishTable() {
    state_.zeroRangeYards = 0;
    channels_.closeAllChannels();
    state_.outputDevice = kScreenDevice;
    state_.distanceFt = 0;
    state_.flightTimeSec = 0;
  }

  // The screen table once more, for the Zero command when its entry disturbed the screen,
  // and the Change menu with it, so that a refusal stands beside the menu it answers.
  void redrawZeroScreen() {
    console_.clearScreen();
    writeReport(console_, channels_, state_, rows_);
    finishTable();
    writeMenu(kChangeMenu, kChangeMenuWidth);
  }

  void showMessage(std::string_view text, int seconds) {
    console_.locate(menuRow(state_), kMessageColumn);
    console_.setColor(0, 7);
    console_.writeText(text);
    console_.setColor(7, 0);
    if (seconds > 0) console_.pause(seconds);
  }

  // What reached the paper is unknown, so the failed table is not counted: the page
  // accounting stays as it was before the Print command.
  void reportPrintFailure() {
    state_.printedLines = printedLinesBeforePrint_;
    showMessage("* Print Failed *", 2);
  }

  void writeMenu(std::string_view menu, std::size_t width) {
    console_.locate(menuRow(state_), 1);
    console_.writeText(padded(menu, width));
  }

  char readMenuKey(std::string_view menu, std::size_t width) {
    writeMenu(menu, width);
    return toUpper(std::string(1, static_cast<char>(console_.waitKey())))[0];
  }

  Step nextMenu() {
    for (;;) {
      switch (readMenuKey(kNextMenu, kNextMenuWidth)) {
        case 'C': return Step::changeMenu;
        case 'P': return Step::print;
        case 'Q': return Step::quit;
        // Any other key just writes the menu again and waits; in the Change menu it leads back
        // here.
        default: break;
      }
    }
  }

  void writeReentryHeading(std::string_view heading) {
    console_.locate(3, 1);
    console_.writeLine(heading);
    console_.writeLine("---------------------------");
    console_.writeLine("");
  }

  Step changeMenu() {
    const char key = readMenuKey(kChangeMenu, kChangeMenuWidth);
    // The mode is set before the next step runs, since newInput, atmosphereEntry and rangeEntry
    // read it. Z and unlisted keys clear it.
    switch (key) {
      case 'M': state_.reentryMode = ReentryMode::metro; break;
      case 'R': state_.reentryMode = ReentryMode::range; break;
      case 'S': state_.reentryMode = ReentryMode::restart; break;
      default: state_.reentryMode = ReentryMode::none; break;
    }
    switch (key) {
      case 'M':
        console_.clearScreen();
        writeReentryHeading("Input New Metro Information");
        return Step::atmosphereEntry;
      case 'S': console_.resetScrollWindow(); return Step::newInput;
      case 'R':
        console_.clearScreen();
        // With 0 here defaultZeroRange falls back on 250 * rangeScale; a kept zero of 800 yards
        // would lie beyond a new 500-yard table.
        state_.lastZeroYards = 0;
        writeReentryHeading("Input New Range Information");
        return Step::rangeEntry;
      case 'Z':
        if (!zeroCommand(console_, channels_, state_, rows_, [this] { redrawZeroScreen(); })) {
          // Going back through changeMenu rewrites the padded menu, which wipes the refusal.
          return Step::changeMenu;
        }
        tellWatcher();
        finishTable();
        return Step::nextMenu;
      default: return Step::nextMenu;
    }
  }

  Step printCommand() {
    if (!port_.isReady(1)) {
      showMessage("* Cannot Print *", 2);
      return Step::nextMenu;
    }
    showMessage("* Printing *", 0);
    state_.outputDevice = kPrinterDevice;
    // Saved before the 25 lines are added: a count of 50 stands at 75 while the table is printed,
    // and reportPrintFailure puts 50 back.
    printedLinesBeforePrint_ = state_.printedLines;
    state_.printedLines += 25;
    console_.refresh();  // the message stands while the printer takes the table
    return Step::table;
  }

  // The attribute holds only as long as endProgram does not return.
  [[noreturn]] void quitProgram() {
    showExitScreen(console_, contact_);
    console_.clearScreen();
    console_.endProgram();
  }

  // The driver owns none of these; they must outlive it, as runProgram's parameters and local
  // channels do.
  Console& console_;
  Channels& channels_;
  PrinterPort& port_;
  const ContactLines& contact_;
  TableWatcher* watcher_;
  CalculatorState state_;
  // Set by loadEntry alone, so metro and range re-entry go on with the weight last typed there.
  float enteredGrains_ = 0;
  TableRows rows_;
  int printedLinesBeforePrint_ = 0;
};

}  // namespace

int runProgram(Console& console, PrinterSink& printer, PrinterPort& port,
               const ContactLines& contact, TableWatcher* watcher) {
  Channels channels(console, printer);  // also gives endProgram its closeAllChannels
  Driver driver(console, channels, port, contact, watcher);
  return console.runGuarded([&driver] { driver.run(); });
}

}  // namespace zanto
