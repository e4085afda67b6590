// SPDX-License-Identifier: GPL-3.0-or-later
// The ground-station network database's text export, one frame a line:
//
//   2014-01-19 10:54:15|A6A8...   (UTC, then the AX.25 frame as hex digits)
#pragma once

#include <array>
#include <cstdint>

#include "decode/network_entry.h"

namespace kwel {

// "TIME|HEX" lines, TIME as networkLineTimeMs reads it (the database's
// "YYYY-MM-DD HH:MM:SS", or ISO 8601). Line ends LF or CR LF; blank lines
// are passed over without a word; blanks after the hex are allowed. A UTF-8
// byte order mark at the start is skipped, and so is a first line of column
// names ("timestamp|frame").
class NetworkLineReader : public network_detail::EntryReader {
 public:
  // Forgets everything: the next byte is the first of a file.
  void reset();
  // Consumes bytes from cursor up to end, stopping after the first event.
  NetworkEvent push(const std::uint8_t*& cursor, const std::uint8_t* end);
  // The input has ended: a last line without a line end is read too.
  NetworkEvent finish();

 private:
  enum class State : std::uint8_t { LineStart, Blank, Time, Header, Hex, Trailing, BadLine };

  NetworkEvent endOfLine();
  bool takeTime();
  bool isHeaderName() const;

  State state_ = State::LineStart;
  int bomMatched_ = 0;  // bytes of a byte order mark seen at the start, -1 after it
  // The text before the bar; longer than any time with a fraction and an
  // offset needs.
  std::array<char, 48> time_{};
  int timeLength_ = 0;
  bool sawLine_ = false;        // a line other than blanks has begun
  bool headerAllowed_ = false;  // the line being read is the first
};

}  // namespace kwel
