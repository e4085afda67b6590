// SPDX-License-Identifier: GPL-3.0-or-later
// The network's text lines: "TIME|HEX", a byte at a time.
#include "decode/network_lines.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "decode/utc_time.h"

namespace kwel {
namespace {

using network_detail::skipByteOrderMark;

// The carriage return counts as a blank, so a CR LF line end reaches '\n' through the Blank or
// Trailing state without spoiling the line.
bool isBlank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool isLetter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// What the names of a header line are made of.
bool isNameChar(std::uint8_t c) {
  return isLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

}  // namespace

void NetworkLineReader::reset() {
  state_ = State::LineStart;
  bomMatched_ = 0;
  timeLength_ = 0;
  sawLine_ = false;
  headerAllowed_ = false;
}

// A column name such as "timestamp", where the time would be.
bool NetworkLineReader::isHeaderName() const {
  // The text before the bar must start with a letter and hold only name characters or spaces:
  // "timestamp" passes, while "2014-01-19 10:54:15" fails on its first character.
  if (timeLength_ == 0 || !isLetter(static_cast<std::uint8_t>(time_[0]))) return false;
  return std::all_of(time_.begin(), time_.begin() + timeLength_,
                     [](char c) { return isNameChar(static_cast<std::uint8_t>(c)) || c == ' '; });
}

bool NetworkLineReader::takeTime() {
  const std::optional<std::int64_t> ms =
      networkLineTimeMs({time_.data(), static_cast<std::size_t>(timeLength_)});
  if (!ms) return false;
  // On success the parsed milliseconds are written as text into stamp_; on failure stamp_ is left
  // untouched.
  writeStampText(*ms, stamp_.data());
  return true;
}

NetworkEvent NetworkLineReader::endOfLine() {
  // The state returns to LineStart before the builder is asked, so the next line starts fresh
  // whether this one is kept or skipped.
  state_ = State::LineStart;
  if (!builder_.complete()) return NetworkEvent::EntrySkipped;
  builder_.close();
  return NetworkEvent::FrameComplete;
}

NetworkEvent NetworkLineReader::push(const std::uint8_t*& cursor, const std::uint8_t* end) {
  while (cursor != end) {
    // bomMatched_ stays non-negative only until the mark is settled. A mark that starts but breaks
    // off spoils the first line and sets sawLine_, so no header can follow it.
    if (bomMatched_ >= 0) {
      bool broken = false;
      if (skipByteOrderMark(bomMatched_, cursor, broken)) continue;
      if (broken) {
        state_ = State::BadLine;
        sawLine_ = true;
      }
    }
    switch (state_) {
      case State::LineStart: {
        const std::uint8_t c = *cursor;
        if (c == '\n') {
          ++cursor;
        } else if (isBlank(c)) {
          ++cursor;
          state_ = State::Blank;
        } else {
          timeLength_ = 0;
          // Only the first non-blank line may be taken as a header. The byte is not consumed here;
          // the Time state stores it.
          headerAllowed_ = !sawLine_;
          sawLine_ = true;
          state_ = State::Time;
        }
        break;
      }
      case State::Blank: {
        const std::uint8_t c = *cursor++;
        if (c == '\n') {
          state_ = State::LineStart;
        } else if (!isBlank(c)) {
          // A line that starts with blanks and then has other text, such as " 2014-01-19...", is
          // bad as a whole.
          state_ = State::BadLine;
        }
        break;
      }
      case State::Time: {
        const std::uint8_t c = *cursor;
        if (c == '|') {
          ++cursor;
          if (takeTime()) {
            builder_.start();
            state_ = State::Hex;
          } else {
            // A bar after text that is not a time is accepted only as a header, and only on the
            // first line; anywhere else the line is bad.
            state_ = headerAllowed_ && isHeaderName() ? State::Header : State::BadLine;
          }
        } else if (c == '\n') {
          ++cursor;
          state_ = State::LineStart;
          return NetworkEvent::EntrySkipped;
        } else if (timeLength_ < static_cast<int>(time_.size())) {
          time_[static_cast<std::size_t>(timeLength_++)] = static_cast<char>(c);
          ++cursor;
        } else {
          // More than 48 bytes before the bar make the line bad. The byte that overflowed is left
          // for BadLine to pass over.
          state_ = State::BadLine;
        }
        break;
      }
      case State::Header: {
        const std::uint8_t c = *cursor++;
        // A header line ends without an event, so it is not counted as skipped.
        if (c == '\n') {
          state_ = State::LineStart;
        } else if (c != '|' && !isBlank(c) && !isNameChar(c)) {
          state_ = State::BadLine;
        }
        break;
      }
      case State::Hex:
        // addDigits consumes hex digits up to the first other byte or the end of input. At the end
        // the reader stays in Hex, and the next push continues the same frame.
        builder_.addDigits(cursor, end);
        if (cursor == end) return NetworkEvent::NeedInput;
        [[fallthrough]];
      case State::Trailing: {
        // After the hex: blanks, then the line end.
        const std::uint8_t c = *cursor;
        if (c == '\n') {
          ++cursor;
          return endOfLine();
        }
        if (isBlank(c)) {
          ++cursor;
          state_ = State::Trailing;
        } else {
          state_ = State::BadLine;
        }
        break;
      }
      case State::BadLine: {
        // The rest of a bad line is skipped in one search, and one EntrySkipped is reported only
        // once its line end is found.
        const auto* newline = static_cast<const std::uint8_t*>(
            std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
        if (newline == nullptr) {
          cursor = end;
          return NetworkEvent::NeedInput;
        }
        cursor = newline + 1;
        state_ = State::LineStart;
        return NetworkEvent::EntrySkipped;
      }
    }
  }
  return NetworkEvent::NeedInput;
}

NetworkEvent NetworkLineReader::finish() {
  NetworkEvent event = NetworkEvent::NeedInput;
  switch (state_) {
    case State::LineStart:
    case State::Blank: break;
    case State::Time:
    case State::BadLine: event = NetworkEvent::EntrySkipped; break;
    case State::Header: break;
    case State::Hex:
    // A last line without a line end is finished here as if '\n' had followed. reset() then makes
    // the next byte the start of a new file.
    case State::Trailing: event = endOfLine(); break;
  }
  reset();
  return event;
}

}  // namespace kwel
