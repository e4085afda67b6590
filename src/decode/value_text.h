// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers and date-row values as every file and line of the program writes
// them: the table file, the limits file and the limits check read alike.
// Put with a plain pointer, for the bulk writers.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>

#include "decode/parameter_table.h"
#include "decode/utc_time.h"

namespace kwel {

inline char* putInteger(char* out, std::int64_t value) {
  return std::to_chars(out, out + 24, value).ptr;
}

// The longest text putShortest or putRowValue writes.
inline constexpr int kShortestLength = 24;

// The shortest text that reads back to the same number ("4.21875",
// "100000", "1e+300"). Most values are whole numbers (counters, raw bytes):
// they take the integer path, which also keeps an exponent out of them.
inline char* putShortest(char* out, double value) {
  if (value == std::trunc(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value)))
    return putInteger(out, static_cast<std::int64_t>(value));
  return std::to_chars(out, out + kShortestLength, value).ptr;
}

// What becomes of a date row's value that no date spells: whole minutes
// beyond the years 0000 to 9999, or a fraction of a minute.
enum class UnspelledDate : std::uint8_t { AsNumber, Nothing };

// A value or limit of a row: a date row's whole minutes as the UTC time
// (2014-01-19T10:54:00Z), anything else as putShortest; nothing for an
// infinite value or NaN.
inline char* putRowValue(char* out, const ParameterDef& def, double value,
                         UnspelledDate unspelled = UnspelledDate::AsNumber) {
  if (!std::isfinite(value)) return out;
  if (def.display == DisplayClass::MinuteDate) {
    constexpr std::int64_t kMsPerMinute = 60000;
    // Far beyond any year first: the milliseconds must fit.
    if (value == std::trunc(value) && std::fabs(value) < 1e12) {
      const std::int64_t ms = static_cast<std::int64_t>(value) * kMsPerMinute;
      if (writableTime(ms)) return out + writeIsoSeconds(ms, out);
    }
    if (unspelled == UnspelledDate::Nothing) return out;
  }
  return putShortest(out, value);
}

}  // namespace kwel
