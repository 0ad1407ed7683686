// The values zanto-table writes for one load, as the texts the CSV and JSON
// formats share: the same names and the same digits in both.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "table/load_answers.h"

namespace zanto {

// The load's columns, in the order they stand.
inline constexpr std::array<std::string_view, 10> kLoadColumns{"name",
                                                               "bc",
                                                               "corrected_bc",
                                                               "weight_gr",
                                                               "muzzle_velocity_fps",
                                                               "temperature_f",
                                                               "pressure_inhg",
                                                               "altitude_ft",
                                                               "max_range_yd",
                                                               "zero_yd"};
// A row's columns; the path is the "Tj" line's entry for the row.
inline constexpr std::array<std::string_view, 8> kRowColumns{
    "range_yd", "remaining_velocity_fps", "energy_ftlbf", "max_height_in",
    "drop_in",  "deflection_10mph_in",    "time_s",       "path_in"};

// The name as the calculator keeps it (its own characters; others became "?"),
// in UTF-8, and the numbers of the answers.
std::array<std::string, kLoadColumns.size()> loadCells(const ComputedTable& table);
// The row's cells, none for the values of a row the bullet does not reach (its
// range excepted) and none for the path when the zero row was not reached.
std::array<std::optional<std::string>, kRowColumns.size()> rowCells(const ComputedTable& table,
                                                                    std::size_t row);

}  // namespace zanto
