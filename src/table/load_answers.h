// One load of zanto-table: its answers as texts, checked the way the entry
// fields check them, and the table computed from them. Pure: no files, no
// screen, no platform calls, so the browser build can use it as well.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ballistics/trajectory.h"
#include "report/report.h"
#include "state/calculator_state.h"

namespace zanto {

// The answers a load can give, in the order of a loads file's usual header.
enum LoadKey : std::size_t {
  nameKey,
  bcKey,
  weightKey,
  velocityKey,
  temperatureKey,
  pressureKey,
  altitudeKey,
  rangeKey,
  zeroKey,
  loadKeyCount
};

struct LoadKeyInfo {
  std::string_view column;  // the loads file's column, and the option without its "--"
  char shortOption;
  std::string_view argument;  // the option's value in --help
};
extern const std::array<LoadKeyInfo, loadKeyCount> loadKeys;
// The key of a column or option name, or loadKeyCount when there is none.
std::size_t findLoadKey(std::string_view column);

// Texts as given (UTF-8); an absent one takes its entry field's default. The
// coefficient, the weight and the velocity have none.
using LoadValues = std::array<std::optional<std::string>, loadKeyCount>;

// Why a load was refused: the answer, what was given and what it must be.
// A refused combination names a second answer too (pressure and altitude).
struct Refusal {
  std::size_t key = nameKey;
  std::string given;
  std::string rule;
  std::optional<std::size_t> alsoKey;
  std::string alsoGiven;
};
// "weight 700: must be from 20 to 600", with "--" before the names for options.
std::string refusalText(const Refusal& refusal, std::string_view namePrefix);

// A text taken as the answer's field takes it: nothing when it is accepted.
std::optional<Refusal> checkAnswer(std::size_t key, std::string_view given);

// One load's table, as the calculator would show and print it.
struct ComputedTable {
  CalculatorState state;  // the answers, the coefficient in force, the zero range
  TableRows table;        // the ranges and drops, and the path for the zero range
  std::array<RowResult, kTableRows> rows{};
  float enteredGrains = 0;
  bool standardAtmosphere = true;
};

// Checks every answer and computes the table: the same rows, coefficient and
// path as the calculator for the same entries, with --zero as an accepted Zero
// command. A refusal is the first answer that fails.
std::variant<ComputedTable, Refusal> computeLoad(const LoadValues& values);

// The digits a picture shows, without its padding or its overflow mark, and with
// a 0 before a leading point so that spreadsheets and JSON read it as a number.
std::string pictureDigits(std::string_view picture, float value);
// The plain number form of the header (temperature, pressure) in the same way.
std::string plainDigits(float value);

}  // namespace zanto
