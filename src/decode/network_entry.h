// SPDX-License-Identifier: GPL-3.0-or-later
// What the two readers of the ground-station network's frame files share
// (network_lines.h, network_json.h): the events they report and one frame of
// hex digits with its stamp. A frame comes without flags or checksum; it is
// handed on as a capture would hold it: KISS command 0 at position 1, the
// AX.25 bytes from position 2, the closing FEND. Both readers are byte-fed
// state machines like the KISS deframer: blocks of any size, bounded memory
// whatever the input (a frame keeps its first 512 positions; one longer than
// a capture's longest is skipped, like a line of a gigabyte), a malformed
// entry skipped and reported, never an exception.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "decode/frame_buffer.h"
#include "decode/utc_time.h"

namespace kwel {

enum class NetworkEvent : std::uint8_t {
  NeedInput,      // the block is used up
  FrameComplete,  // frame() and stampText() hold the entry just read
  EntrySkipped,   // an entry could not be read (bad hex, bad time, not an object ...)
};

namespace network_detail {

// Hex digits of one frame into a FrameBuffer, positions as a capture has them.
class FrameBuilder {
 public:
  void start() {
    frame_.bytes[0] = 0;  // KISS data frame, port 0
    dirty_ = dirty_ < 1 ? 1 : dirty_;
    count_ = 0;
    bytes_ = 0;
    high_ = -1;
    bad_ = false;
  }
  // False (and the frame bad) for a character that is not a hex digit.
  bool addDigit(std::uint8_t c) {
    const int value = hexValue(c);
    if (value < 0) {
      bad_ = true;
      return false;
    }
    if (high_ < 0) {
      high_ = value;
      return true;
    }
    storeByte(static_cast<std::uint8_t>(high_ << 4 | value));
    high_ = -1;
    return true;
  }
  // Bytes up to the first character that is not a hex digit, which is left
  // at cursor.
  void addDigits(const std::uint8_t*& cursor, const std::uint8_t* end);
  void markBad() { bad_ = true; }
  // A whole number of bytes, at least one, nothing but hex digits, and no
  // longer than a capture's longest frame (kMaxFrameBytes with its command
  // byte): a longer one is dropped there too.
  bool complete() const { return !bad_ && high_ < 0 && count_ > 0 && bytes_ < kMaxFrameBytes; }
  // Appends the closing FEND and clears what an earlier frame left behind.
  void close();
  const FrameBuffer& frame() const { return frame_; }

  static int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

 private:
  void storeByte(std::uint8_t byte) {
    // AX.25 byte n (from 0) sits at position n + 2.
    if (count_ < kFrameCapacity - 1) {
      frame_.bytes[static_cast<std::size_t>(count_ + 1)] = byte;
      if (count_ + 2 > dirty_) dirty_ = count_ + 2;
    }
    // The position counter stops as a capture's does.
    if (count_ < kMaxFrameLength - 2) ++count_;
    if (bytes_ < kMaxFrameBytes) ++bytes_;
  }

  FrameBuffer frame_;
  int dirty_ = 0;          // positions 1..dirty_ may hold nonzero bytes
  int count_ = 0;          // AX.25 bytes so far, up to where positions stop counting
  std::size_t bytes_ = 0;  // AX.25 bytes so far, up to kMaxFrameBytes
  int high_ = -1;          // the first digit of a byte, while its second is awaited
  bool bad_ = false;
};

// Steps over a UTF-8 byte order mark at the start of a file, one byte per
// call. matched counts the bytes of it seen, -1 once the start is behind.
// Returns true when the byte was part of the mark (and consumed); false
// leaves it. A mark broken off sets broken.
bool skipByteOrderMark(int& matched, const std::uint8_t*& cursor, bool& broken);

// What both readers hand over after FrameComplete, valid until their next
// push().
class EntryReader {
 public:
  const FrameBuffer& frame() const { return builder_.frame(); }
  // "YYYY-MM-DD HH:MM:SS.mmm UTC", the station stamp of the frame.
  std::string_view stampText() const { return {stamp_.data(), stamp_.size()}; }

 protected:
  FrameBuilder builder_;
  std::array<char, kStampTextLength> stamp_{};
};

}  // namespace network_detail

}  // namespace kwel
