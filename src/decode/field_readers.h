// SPDX-License-Identifier: GPL-3.0-or-later
// Turn bytes of a frame into the numbers and texts of beacon fields.
// Multi-byte fields are big-endian and unsigned.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "decode/frame_buffer.h"

namespace kwel {

// The unsigned value of slots[0..], least significant byte first.
constexpr double combineBytes(std::span<const std::uint8_t> slots) {
  double value = 0;
  double factor = 1;
  for (const std::uint8_t slot : slots) {
    value += slot * factor;
    factor *= 256;
  }
  return value;
}

namespace field_detail {
template <std::size_t Count>
double readBigEndian(const FrameBuffer& frame, int position) {
  // Reversed, so that slot 0 holds the least significant byte.
  std::array<std::uint8_t, Count> slots{};
  for (std::size_t i = 0; i < Count; ++i) {
    slots[Count - 1 - i] = frame.at(position + static_cast<int>(i));
  }
  return combineBytes(slots);
}
}  // namespace field_detail

// Inline: decodeBeacon calls them a hundred times per beacon.
inline int readU8(const FrameBuffer& frame, int position) {
  return frame.at(position);
}

// Two's complement.
inline int readS8(const FrameBuffer& frame, int position) {
  const int byte = frame.at(position);
  return byte > 127 ? byte - 256 : byte;
}

inline std::int32_t readU16(const FrameBuffer& frame, int position) {
  return static_cast<std::int32_t>(field_detail::readBigEndian<2>(frame, position));
}

inline std::uint32_t readU32(const FrameBuffer& frame, int position) {
  return static_cast<std::uint32_t>(field_detail::readBigEndian<4>(frame, position));
}

// Exactly length characters: bytes 32..126 as themselves, any other byte '.'.
std::string readText(const FrameBuffer& frame, int position, int length);

}  // namespace kwel
