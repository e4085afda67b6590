// SPDX-License-Identifier: GPL-3.0-or-later
// The limits file: comma-separated text, UTF-8 (a byte-order mark skipped)
// or Latin-1 when it is not valid UTF-8, "#" comment lines, the header
//
//   parameter,red_low,yellow_low,yellow_high,red_high
//
// then one line per parameter, named by its grid name or its table column
// name, with four numbers ("." decimals, an empty cell for no limit). A
// date row's limits may also be UTC times (2014-01-19T10:54:00Z). A bad
// line is named and left out; the rest is used.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "limits/limit_set.h"

namespace kwel {

inline constexpr std::string_view kLimitHeader =
    "parameter,red_low,yellow_low,yellow_high,red_high";

// Limits files are written by hand or by the viewer; anything larger is
// refused unread.
inline constexpr std::size_t kMaxLimitFileBytes = 1024 * 1024;

// Only so many bad lines are named; the count covers all of them.
inline constexpr std::size_t kMostNamedBadLines = 100;

struct BadLimitLine {
  int line = 0;  // counted from 1
  std::string reason;
};

struct LimitReading {
  LimitSet limits;
  std::vector<BadLimitLine> badLines;  // the first kMostNamedBadLines
  int leftOut = 0;                     // every line left out
  std::string error;                   // the file as a whole refused; limits empty then
  // The line that gave each parameter its limits (perhaps none); 0 for none.
  std::array<int, kParameterCount> lineOfRow{};
  bool ok() const { return error.empty(); }
};

LimitReading readLimitText(std::string_view bytes);

// The same from a regular file of at most kMaxLimitFileBytes.
LimitReading readLimitFile(const std::filesystem::path& path);

// The file's text of a set, UTF-8, written into the text of the file it
// replaces (`before`; empty for a new file, and taken for empty when
// readLimitText refuses it whole), which a person may have written: its
// comments, blank lines, header and the lines it left out as unreadable
// stay where they were, as they were. A parameter's line stays
// as it was while its limits are the same, is written anew in its place
// when they changed (named as the line names it; four empty cells when it
// has none now, which keeps a later line of it a repeated one), and a
// parameter with limits but no line gets one at the end, in the parameter
// table's order. Numbers in the shortest form that reads back to them;
// line ends as the file's first (LF for a new file); the header first in
// a file without one. readLimitText gives the same set back, and leaves out
// the same lines for the same reasons.
std::string limitText(const LimitSet& limits, std::string_view before = {});

// One limit cell of a row as the file reads it: nothing for an empty cell,
// NaN for a cell that is no number (or no time, on a date row).
std::optional<double> readLimitCell(std::string_view cell, int row);

// A limit or a value of a row as the file writes it: the shortest number
// that reads back the same, a date row's whole minutes as a UTC time;
// empty for an infinite limit.
std::string limitCellText(int row, double value);

}  // namespace kwel
