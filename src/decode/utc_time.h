// SPDX-License-Identifier: GPL-3.0-or-later
// Times of reception as texts: the station stamp ("2014-01-19 10:54:15.123
// UTC"), the ground-station network's two spellings and ISO 8601 for
// outlets. Milliseconds since 1970 in UTC, years 0000 to 9999, no leap
// seconds; no time zone database and no allocation.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kwel {

// "YYYY-MM-DD HH:MM:SS[.fff] UTC", blanks around it allowed; more than three
// fraction digits are cut to milliseconds. Nothing for any other text.
std::optional<std::int64_t> stampTimeMs(std::string_view stampText);

// The time of a network text line: "YYYY-MM-DD HH:MM:SS" as the database
// writes it (UTC), or its ISO 8601 kin: "T" for the blank, a fraction (cut
// to milliseconds), then nothing or "Z" / "z" for UTC, or an offset "+HH:MM",
// "+HHMM" or "+HH" (or "-"), converted to UTC. Nothing beyond the year 9999.
std::optional<std::int64_t> networkLineTimeMs(std::string_view text);

// ISO 8601 as the network's API writes it: "YYYY-MM-DDTHH:MM:SS", an optional
// fraction, then "Z" or an offset "+HH:MM" / "-HH:MM" (read as UTC).
std::optional<std::int64_t> isoTimeMs(std::string_view text);

// Lengths of the texts the writers below produce.
inline constexpr std::int64_t kMsPerDay = 86'400'000;

inline constexpr int kStampTextLength = 27;   // "YYYY-MM-DD HH:MM:SS.mmm UTC"
inline constexpr int kIsoMillisLength = 24;   // "YYYY-MM-DDTHH:MM:SS.mmmZ"
inline constexpr int kIsoSecondsLength = 20;  // "YYYY-MM-DDTHH:MM:SSZ"

// Whether unixMs lies in the years 0000 to 9999 that the writers can spell.
bool writableTime(std::int64_t unixMs);

// Each writes its text of unixMs (writableTime) to out and returns the
// length. The seconds form drops a fraction of a second.
int writeStampText(std::int64_t unixMs, char* out);
int writeIsoMillis(std::int64_t unixMs, char* out);
int writeIsoSeconds(std::int64_t unixMs, char* out);

}  // namespace kwel
