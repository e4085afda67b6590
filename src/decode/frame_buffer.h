// SPDX-License-Identifier: GPL-3.0-or-later
// The frame being judged: the bytes between two FENDs, unescaped, by position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kwel {

inline constexpr int kFrameCapacity = 512;
// The position counter stops here; longer frames keep only their first 512.
inline constexpr int kMaxFrameLength = 32767;
// A frame whose escaped bytes run beyond this without a FEND is dropped: no
// real frame comes near it, and a live source may send such a run forever.
inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;

inline constexpr std::uint8_t kFend = 0xC0;
inline constexpr std::uint8_t kFesc = 0xDB;
inline constexpr std::uint8_t kTfend = 0xDC;
inline constexpr std::uint8_t kTfesc = 0xDD;
// The command byte of the ground station's own frames (stamps, times).
inline constexpr std::uint8_t kStationCommand = 9;

struct FrameBuffer {
  // bytes[0] is position 1, the KISS command byte. Every position this frame
  // did not write reads 0, never a byte of an earlier frame.
  std::array<std::uint8_t, kFrameCapacity> bytes{};
  // Counts the frame's positions and one more: the closing FEND, stored at
  // position frameLength, or for a frame cut off by the end of its file the
  // read that found nothing.
  int frameLength = 0;
  // The content positions counted on where frameLength stops: a frame's
  // length on air. 0 from a maker that never counts that far.
  int uncappedDataLength = 0;

  // Position p (1-based); 0 outside 1..512.
  std::uint8_t at(int position) const {
    return position >= 1 && position <= kFrameCapacity
               ? bytes[static_cast<std::size_t>(position - 1)]
               : std::uint8_t{0};
  }
  // The positions that hold the frame's own content.
  int dataLength() const { return frameLength > 0 ? frameLength - 1 : 0; }
  // The frame's own content in full, however long.
  int wholeDataLength() const {
    return uncappedDataLength > dataLength() ? uncappedDataLength : dataLength();
  }
  // Positions actually kept, up to 512.
  int storedLength() const { return frameLength < kFrameCapacity ? frameLength : kFrameCapacity; }
};

}  // namespace kwel
