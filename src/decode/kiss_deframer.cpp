// SPDX-License-Identifier: GPL-3.0-or-later
// Undoes the KISS framing of a byte stream, one frame at a time.
#include "decode/kiss_deframer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kwel {
namespace {

// The first FEND or FESC in [p, end), or end. Frames are long runs of plain
// bytes, so this scan is where decoding spends its time.
const std::uint8_t* findSpecial(const std::uint8_t* p, const std::uint8_t* end) {
#if defined(__SSE2__)
  const __m128i fend = _mm_set1_epi8(static_cast<char>(kFend));
  const __m128i fesc = _mm_set1_epi8(static_cast<char>(kFesc));
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, fend), _mm_cmpeq_epi8(v, fesc)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p != end && *p != kFend && *p != kFesc) ++p;
  return p;
}

}  // namespace

void KissDeframer::reset() {
  state_ = State::BeforeFirstFend;
  position_ = 0;
  counted_ = 0;
  rawBytes_ = 0;
  skipping_ = false;
}

void KissDeframer::storeAt(int position, std::uint8_t byte) {
  if (position >= 1 && position <= kFrameCapacity)
    frame_.bytes[static_cast<std::size_t>(position - 1)] = byte;
}

void KissDeframer::countPosition(std::uint8_t byte) {
  if (position_ < kMaxFrameLength) ++position_;
  ++counted_;
  storeAt(position_, byte);
}

void KissDeframer::appendRun(const std::uint8_t* bytes, std::size_t count) {
  if (position_ < kFrameCapacity) {
    const std::size_t room = static_cast<std::size_t>(kFrameCapacity - position_);
    std::memcpy(frame_.bytes.data() + position_, bytes, std::min(count, room));
  }
  const auto headroom = static_cast<std::size_t>(kMaxFrameLength - position_);
  position_ = count >= headroom ? kMaxFrameLength : position_ + static_cast<int>(count);
  counted_ += count;
}

void KissDeframer::publish(int frameLength, int written, std::size_t dataLength) {
  written = std::min(written, kFrameCapacity);
  if (dirty_ > written) {
    std::memset(frame_.bytes.data() + written, 0, static_cast<std::size_t>(dirty_ - written));
  }
  dirty_ = written;
  frame_.frameLength = frameLength;
  frame_.uncappedDataLength =
      static_cast<int>(std::min<std::size_t>(dataLength, std::numeric_limits<int>::max()));
  position_ = 0;
  counted_ = 0;
  rawBytes_ = 0;
}

KissDeframer::Event KissDeframer::push(const std::uint8_t*& cursor, const std::uint8_t* end) {
  while (cursor != end) {
    switch (state_) {
      case State::BeforeFirstFend: {
        const auto* fend = static_cast<const std::uint8_t*>(
            std::memchr(cursor, kFend, static_cast<std::size_t>(end - cursor)));
        if (fend == nullptr) {
          skipping_ = true;
          cursor = end;
          return Event::NeedInput;
        }
        const bool skipped = skipping_ || fend != cursor;
        cursor = fend + 1;
        state_ = State::InFrame;
        position_ = 0;
        counted_ = 0;
        skipping_ = false;
        if (skipped) return Event::StretchSkipped;
        break;
      }
      case State::InFrame: {
        const std::uint8_t* special = findSpecial(cursor, end);
        appendRun(cursor, static_cast<std::size_t>(special - cursor));
        rawBytes_ += static_cast<std::size_t>(special - cursor);
        cursor = special;
        if (cursor == end) return Event::NeedInput;
        const std::uint8_t byte = *cursor++;
        if (byte == kFend) {
          if (position_ == 0) break;  // one of a run of FENDs: no frame
          const bool overlong = rawBytes_ > kMaxFrameBytes;
          countPosition(kFend);
          publish(position_, position_, counted_ - 1);
          return overlong ? Event::FrameDropped : Event::FrameComplete;
        }
        ++rawBytes_;
        // FESC: its position is counted and holds nothing of this frame.
        countPosition(0);
        state_ = State::Escape;
        break;
      }
      case State::Escape: {
        const std::uint8_t byte = *cursor++;
        if (byte != kFend) ++rawBytes_;
        switch (byte) {
          case kFend: {
            const bool overlong = rawBytes_ > kMaxFrameBytes;
            countPosition(kFend);
            state_ = State::InFrame;  // a FEND ends any pending escape
            publish(position_, position_, counted_ - 1);
            return overlong ? Event::FrameDropped : Event::FrameComplete;
          }
          case kTfend:
          case kTfesc:
            // The escaped byte replaces the position before it: for FESC TFEND
            // that is the FESC's own; after a FESC and a stray byte, the stray
            // byte's. The uncapped count stays: the two bytes make one.
            if (position_ < kMaxFrameLength) ++position_;
            --position_;
            storeAt(position_, byte == kTfend ? kFend : kFesc);
            state_ = State::InFrame;
            break;
          case kFesc: countPosition(0); break;
          default: countPosition(byte); break;
        }
        break;
      }
    }
  }
  return Event::NeedInput;
}

KissDeframer::Event KissDeframer::finish() {
  Event event = Event::NeedInput;
  if (state_ == State::BeforeFirstFend) {
    if (skipping_) event = Event::StretchSkipped;
  } else if (position_ > 0) {
    // The read that found nothing still counts a position, as for the FEND
    // of a complete frame; nothing is stored there.
    const int written = position_;
    const bool overlong = rawBytes_ > kMaxFrameBytes;
    publish(std::min(position_ + 1, kMaxFrameLength), written, counted_);
    event = overlong ? Event::FrameDropped : Event::FrameCutOff;
  }
  reset();
  return event;
}

}  // namespace kwel
