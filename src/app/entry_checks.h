// What each data-entry field accepts, without a screen: its prompt, default,
// check and echo, and the reading of a typed text into an accepted entry. The
// screen's fields and zanto-table both take their values through these.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

struct Entry {
  std::string text;  // as typed, or the default; the coefficient padded with zeros
  float value = 0;   // the number read from the text, as a single
};

using EntryCheck = bool (*)(const Entry& entry);

struct EntryField {
  std::string_view prompt;       // exactly 40 characters
  std::string_view defaultText;  // taken for an empty entry; empty: none
  EntryCheck check;
  int padTo;              // filler zeros up to this many characters (0: none)
  std::string_view echo;  // written behind the accepted entry, then the line end
  std::string_view rule;  // what the check wants, for a refusal without the screen
};

enum FieldIndex : std::size_t {
  identifierField,
  coefficientField,
  weightField,
  temperatureField,
  pressureField,
  altitudeField,
  maxRangeField,
  muzzleVelocityField,
  fieldCount
};

extern const std::array<EntryField, fieldCount> entryFields;

// The typed text as the field takes it: an empty text becomes the default,
// the number is read from the start of the text, and an accepted coefficient is
// padded with zeros. Nothing when the check refuses it ("oops!" on the screen).
std::optional<Entry> acceptEntry(const EntryField& field, std::string_view typed);

}  // namespace zanto
