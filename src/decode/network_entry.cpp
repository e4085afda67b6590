// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of hex digits as a capture holds it, and the byte order mark
// both readers step over.
#include "decode/network_entry.h"

#include <algorithm>
#include <cstring>

namespace kwel {
namespace network_detail {

void FrameBuilder::addDigits(const std::uint8_t*& cursor, const std::uint8_t* end) {
  // Pairs at a time: this loop is where a file of lines spends its time.
  if (high_ < 0) {
    while (end - cursor >= 2) {
      const int high = hexValue(cursor[0]);
      const int low = hexValue(cursor[1]);
      if ((high | low) < 0) break;
      storeByte(static_cast<std::uint8_t>(high << 4 | low));
      cursor += 2;
    }
  }
  while (cursor != end && hexValue(*cursor) >= 0) {
    addDigit(*cursor);
    ++cursor;
  }
}

void FrameBuilder::close() {
  const int frameLength = count_ + 2;  // command byte, AX.25 bytes, FEND
  if (frameLength <= kFrameCapacity)
    frame_.bytes[static_cast<std::size_t>(frameLength - 1)] = kFend;
  const int written = std::min(frameLength, kFrameCapacity);
  if (dirty_ > written) {
    std::memset(frame_.bytes.data() + written, 0, static_cast<std::size_t>(dirty_ - written));
  }
  dirty_ = written;
  frame_.frameLength = frameLength;
  frame_.uncappedDataLength = static_cast<int>(bytes_) + 1;  // with the command byte
}

namespace {

constexpr std::uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

}  // namespace

bool skipByteOrderMark(int& matched, const std::uint8_t*& cursor, bool& broken) {
  if (*cursor == kByteOrderMark[matched]) {
    ++cursor;
    matched = matched == 2 ? -1 : matched + 1;
    return true;
  }
  broken = matched > 0;
  matched = -1;
  return false;
}

}  // namespace network_detail

}  // namespace kwel
