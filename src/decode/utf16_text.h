// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-16 text (a network file saved by an editor that writes it) turned into
// the UTF-8 the network readers take, as it comes: blocks of any size, cut
// anywhere, even inside a character; a fixed amount of state, no allocation.
#pragma once

#include <cstdint>

namespace kwel {

class Utf16Decoder {
 public:
  // The most convert() writes for one character, and finish() in all.
  static constexpr int kLongestOutput = 4;
  static constexpr int kLongestFinish = 6;

  // Forgets everything; the next byte is the first of a file.
  void reset(bool bigEndian);
  // Converts from cursor up to end while out has room for a whole character
  // (kLongestOutput bytes); cursor is left where it stopped. Returns the end
  // of what was written. A surrogate without its partner becomes U+FFFD.
  std::uint8_t* convert(const std::uint8_t*& cursor, const std::uint8_t* end, std::uint8_t* out,
                        std::uint8_t* outEnd);
  // The input has ended: half a character left over becomes U+FFFD (at
  // most kLongestFinish bytes are written).
  std::uint8_t* finish(std::uint8_t* out);

 private:
  bool bigEndian_ = false;
  int oddByte_ = -1;       // the first byte of a unit, while its second is awaited
  unsigned highHalf_ = 0;  // a high surrogate, while its low one is awaited
};

}  // namespace kwel
