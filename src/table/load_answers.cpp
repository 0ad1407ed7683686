/*
 * Takes one load from answer texts to a finished table. computeLoad passes each text through its
 * entry field, fills a fresh CalculatorState, corrects the coefficient for the atmosphere, runs
 * the table and only then judges the zero, which depends on the table's ranges. A failing step
 * returns a Refusal at once, and refusalText turns that into a message. The digit helpers at the
 * end give the numbers in a form other programs can read.
 */
#include "table/load_answers.h"

#include <cfloat>
#include <cmath>

#include "app/entry_checks.h"
#include "ballistics/atmosphere.h"
#include "ballistics/sight_in.h"
#include "console/cp437.h"
#include "console/text_functions.h"
#include "report/number_format.h"

namespace zanto {
namespace {

// One past the last entry field, so it cannot be mistaken for a real one.
constexpr std::size_t kNoField = fieldCount;

// The entry field behind each answer; the zero range has none (it is the Zero command's).
constexpr std::array<std::size_t, loadKeyCount> kFieldOf{
    identifierField,     coefficientField, weightField,
    muzzleVelocityField, temperatureField, pressureField,
    altitudeField,       maxRangeField,    kNoField};

// Returns a reference, so the caller's empty string must outlive the result; computeLoad passes a
// static one.
const std::string& valueOr(const LoadValues& values, std::size_t key, const std::string& empty) {
  return values[key] ? *values[key] : empty;
}

float zeroValue(std::string_view text) {
  const double value = parseNumber(text);
  if (std::isnan(value)) return 0;
  // Converting a double beyond float's range is undefined, so such a value becomes an infinity of
  // the same sign.
  if (std::fabs(value) > double{FLT_MAX}) return value < 0 ? -INFINITY : INFINITY;
  return static_cast<float>(value);
}

// Drops the padding and the "%" overflow mark wherever they stand, then puts in the leading zero:
// " .308" gives "0.308" and "-.5" gives "-0.5".
std::string trimmed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '%') out += c;
  }
  if (out.starts_with('.')) out.insert(0, 1, '0');
  else if (out.starts_with("-.")) out.insert(1, 1, '0');
  return out;
}

}  // namespace

// Indexed by LoadKey, so the order here must follow that enum.
const std::array<LoadKeyInfo, loadKeyCount> loadKeys{{
    {"name", 'n', "TEXT"},
    {"bc", 'b', "COEFFICIENT"},
    {"weight", 'w', "GRAINS"},
    {"velocity", 'v', "FPS"},
    {"temperature", 't', "F"},
    {"pressure", 'p', "INHG"},
    {"altitude", 'a', "FEET"},
    {"range", 'r', "500|1000"},
    {"zero", 'z', "YARDS"},
}};

// The match is exact, capitals included.
std::size_t findLoadKey(std::string_view column) {
  for (std::size_t key = 0; key < loadKeyCount; ++key) {
    if (loadKeys[key].column == column) return key;
  }
  return loadKeyCount;
}

std::string refusalText(const Refusal& refusal, std::string_view namePrefix) {
  std::string text(namePrefix);
  text += loadKeys[refusal.key].column;
  // A missing answer has no given text, so the message reads "bc: missing" with no gap before the
  // colon.
  if (!refusal.given.empty()) (text += ' ') += refusal.given;
  if (refusal.alsoKey) {
    ((text += ", ") += namePrefix) += loadKeys[*refusal.alsoKey].column;
    (text += ' ') += refusal.alsoGiven;
  }
  return (text += ": ") += refusal.rule;
}

std::optional<Refusal> checkAnswer(std::size_t key, std::string_view given) {
  // The zero has no entry field and cannot be judged without the table, so it passes here and
  // computeLoad checks it.
  if (key == zeroKey || key >= loadKeyCount) return std::nullopt;
  const EntryField& field = entryFields[kFieldOf[key]];
  // The name goes into the calculator as its own characters: a double quote
  // survives that conversion, so checking the converted text is the same check.
  const std::string typed = key == nameKey ? cp437FromUtf8(given) : std::string(given);
  if (acceptEntry(field, typed)) return std::nullopt;
  return Refusal{key, std::string(given), std::string(field.rule), std::nullopt, {}};
}

std::variant<ComputedTable, Refusal> computeLoad(const LoadValues& values) {
  static const std::string empty;
  std::array<Entry, fieldCount> entries{};
  for (std::size_t key = 0; key < loadKeyCount; ++key) {
    if (kFieldOf[key] == kNoField) continue;
    const std::string& given = valueOr(values, key, empty);
    // An absent answer is refused only when its field has no default; otherwise the empty text
    // goes to acceptEntry.
    if (!values[key] && entryFields[kFieldOf[key]].defaultText.empty()) {
      return Refusal{key, {}, "missing", std::nullopt, {}};
    }
    const std::string typed = key == nameKey ? cp437FromUtf8(given) : given;
    auto entry = acceptEntry(entryFields[kFieldOf[key]], typed);
    if (!entry)
      return Refusal{key, given, std::string(entryFields[kFieldOf[key]].rule), std::nullopt, {}};
    entries[kFieldOf[key]] = std::move(*entry);
  }

  ComputedTable out;
  CalculatorState& state = out.state;
  state.identifier = entries[identifierField].text;
  state.bcText = entries[coefficientField].text;
  state.enteredCoefficient = entries[coefficientField].value;
  state.ballisticCoefficient = state.enteredCoefficient;
  out.enteredGrains = entries[weightField].value;
  // Grains to pounds: 150 grains are stored as about 0.0214.
  state.bulletWeightLb = static_cast<float>(static_cast<double>(out.enteredGrains) / 7000);
  // Any of the three conditions is the "N" answer: the others take their fields' defaults.
  out.standardAtmosphere = !values[temperatureKey] && !values[pressureKey] && !values[altitudeKey];
  // With no condition given, 60, 30 and 0 are used and the coefficient stays as entered. One given
  // condition is enough to have it corrected.
  state.temperatureF = out.standardAtmosphere ? 60 : entries[temperatureField].value;
  state.pressureInHg = out.standardAtmosphere ? 30 : entries[pressureField].value;
  state.altitudeFt = out.standardAtmosphere ? 0 : entries[altitudeField].value;
  state.standardAnswer.assign(1, out.standardAtmosphere ? 'Y' : 'N');
  if (!out.standardAtmosphere) {
    // Pressure and altitude can each pass their own field and still not go together, so the
    // combination is tested before correctCoefficient uses it.
    if (!isUsableAtmosphere(state.enteredCoefficient, state.temperatureF, state.pressureInHg,
                            state.altitudeFt)) {
      return Refusal{pressureKey, entries[pressureField].text, "too high for the altitude",
                     altitudeKey, entries[altitudeField].text};
    }
    correctCoefficient(state);
  }
  state.maxRangeYards = entries[maxRangeField].value;
  // 1 for a 500 yard table and 2 for 1000.
  state.rangeScale = static_cast<float>(static_cast<double>(state.maxRangeYards) / 500);
  state.muzzleVelocity = entries[muzzleVelocityField].value;

  TableRun run(state, out.table.rows);
  while (const auto result = run.next()) {
    // Stored by the row's own index, which keeps rows lined up with the ranges in out.table.rows.
    out.rows[static_cast<std::size_t>(result->rowIndex)] = *result;
  }

  const float lastRowRange = out.table.rows.rangeYards[kTableRows - 1];
  if (values[zeroKey]) {
    const float typed = zeroValue(*values[zeroKey]);
    if (checkZeroEntry(typed, lastRowRange) != ZeroVerdict::accepted) {
      // The limit of 750 lies between the two table lengths: a table ending at 500 steps by 50,
      // one ending at 1000 by 100.
      const std::string spacing = lastRowRange > 750 ? "100" : "50";
      return Refusal{zeroKey,
                     *values[zeroKey],
                     "must be one of the table's ranges, a multiple of " + spacing + " from " +
                         spacing + " to " + plainDigits(lastRowRange),
                     std::nullopt,
                     {}};
    }
    // Must be set before defaultZeroRange, which is given nothing but the state to choose from.
    state.lastZeroYards = typed;
  }
  state.zeroRangeYards = defaultZeroRange(state);
  out.table.pathShown = zeroRowReached(state, out.table.rows, state.zeroRangeYards);
  // An accepted zero that the bullet does not reach is no refusal; the table is returned with
  // pathShown false.
  if (out.table.pathShown) computePath(state, out.table.rows, state.zeroRangeYards);
  return out;
}

std::string pictureDigits(std::string_view picture, float value) {
  return trimmed(formatPicture(picture, value));
}

std::string plainDigits(float value) {
  return trimmed(formatPlainNumber(value));
}

}  // namespace zanto
