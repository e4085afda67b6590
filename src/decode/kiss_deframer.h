// SPDX-License-Identifier: GPL-3.0-or-later
// Undoes the KISS framing of a byte stream, one frame at a time.
#pragma once

#include <cstdint>

#include "decode/frame_buffer.h"

namespace kwel {

// Every FEND ends the frame being assembled and opens the next, so frames that
// share a FEND, or have stray bytes between them, are all kept; runs of FENDs
// (empty frames) are passed over. Fed in blocks of any size: push() stops at
// each finished frame or skipped stretch so the caller can act on it.
class KissDeframer {
 public:
  enum class Event : std::uint8_t {
    NeedInput,       // the block is used up
    FrameComplete,   // frame() holds a frame closed by its FEND
    FrameCutOff,     // finish() only: frame() holds the frame the end cut off
    StretchSkipped,  // bytes before the first FEND were passed over
    FrameDropped,    // a frame longer than kMaxFrameBytes ended (or was cut off)
  };

  // Forgets everything: the next byte is the first of a file.
  void reset();
  // Consumes bytes from cursor up to end, stopping after the first event.
  Event push(const std::uint8_t*& cursor, const std::uint8_t* end);
  // The input has ended: reports the frame or stretch it left open, if any
  // (FrameCutOff, StretchSkipped or NeedInput for nothing), then resets.
  Event finish();

  // Valid after FrameComplete or FrameCutOff, until the next push().
  const FrameBuffer& frame() const { return frame_; }

 private:
  enum class State : std::uint8_t {
    BeforeFirstFend,  // skipping the bytes that precede the first FEND
    InFrame,
    // A FESC came and no TFEND/TFESC has yet completed it: the next one
    // steps back over the position before it.
    Escape,
  };

  void appendRun(const std::uint8_t* bytes, std::size_t count);
  void countPosition(std::uint8_t byte);
  void storeAt(int position, std::uint8_t byte);
  // Closes the frame with frameLength as given (dataLength uncapped); clears
  // stale positions.
  void publish(int frameLength, int written, std::size_t dataLength);

  FrameBuffer frame_;
  State state_ = State::BeforeFirstFend;
  int position_ = 0;          // positions counted in the frame being assembled
  std::size_t counted_ = 0;   // the same, without position_'s stop
  int dirty_ = 0;             // positions 1..dirty_ may hold nonzero bytes
  std::size_t rawBytes_ = 0;  // bytes since the opening FEND, escapes included
  bool skipping_ = false;     // bytes before the first FEND have been passed over
};

}  // namespace kwel
