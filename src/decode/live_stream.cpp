// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a live source on their way to the decoder and the recording.
#include "decode/live_stream.h"

#include <algorithm>
#include <cstring>

#include "decode/frame_buffer.h"
#include "decode/frame_classifier.h"

namespace kwel {
namespace {

// A data frame: port number in the high nibble, command 0 in the low one.
bool isRadioFrame(std::uint8_t command) {
  return (command & 0x0F) == 0;
}

}  // namespace

LiveStream::LiveStream(RecordStore& store, DecodeListener& listener) : load_(store, listener) {
  held_.reserve(kMaxFrameBytes + 16);
  stampText_.reserve(kFrameCapacity);
  stampFrame_.reserve(64);
}

void LiveStream::start() {
  load_.startStream();
}

void LiveStream::emit(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || stopped_) return;
  if (sink_ != nullptr) sink_->write(bytes);
  if (!load_.feedStream(bytes)) stopped_ = true;
}

void LiveStream::emitArrivalStamp(std::int64_t arrivalMs) {
  if (arrivalMs < 0 || !formatReceptionTime(static_cast<std::uint64_t>(arrivalMs), stampText_))
    return;
  stampFrame_.assign({kFend, kStationCommand});
  stampFrame_.insert(stampFrame_.end(), stampText_.begin(), stampText_.end());
  stampFrame_.push_back(kFend);
  emit(stampFrame_);
}

// A FEND has closed a run of bytes that followed another FEND.
void LiveStream::closeFrame(std::int64_t arrivalMs) {
  ++framesReceived_;
  if (passingThrough_) {
    const std::uint8_t fend = kFend;
    emit({&fend, 1});
    passingThrough_ = false;
    return;
  }
  const std::uint8_t command = held_[held_.size() - runLength_];
  if (command == kStationCommand) {
    sourceStamps_ = true;
  } else if (!sourceStamps_ && isRadioFrame(command)) {
    emitArrivalStamp(arrivalMs);
  }
  held_.push_back(kFend);
  emit(held_);
  held_.clear();
}

bool LiveStream::take(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs) {
  const std::uint8_t* cursor = bytes.data();
  const std::uint8_t* const end = cursor + bytes.size();
  while (cursor != end) {
    const auto* fend = static_cast<const std::uint8_t*>(
        std::memchr(cursor, kFend, static_cast<std::size_t>(end - cursor)));
    const std::uint8_t* const runEnd = fend != nullptr ? fend : end;
    const std::span<const std::uint8_t> run(cursor, static_cast<std::size_t>(runEnd - cursor));
    if (!seenFend_) {
      // Not a frame: the decoder passes over it, the recording leaves it out.
      if (!stopped_ && !run.empty() && !load_.feedStream(run)) stopped_ = true;
    } else if (passingThrough_) {
      emit(run);  // a frame the decoder drops anyway
    } else {
      held_.insert(held_.end(), run.begin(), run.end());
    }
    runLength_ += run.size();
    if (seenFend_ && !passingThrough_ && runLength_ > kMaxFrameBytes) {
      emit(held_);
      held_.clear();
      passingThrough_ = true;
    }
    if (fend == nullptr) break;
    cursor = fend + 1;
    if (!seenFend_) {
      seenFend_ = true;
      held_.push_back(kFend);
    } else if (runLength_ == 0) {
      held_.push_back(kFend);  // an opening FEND, or one of a run
    } else {
      closeFrame(arrivalMs);
    }
    runLength_ = 0;
  }
  return !stopped_;
}

void LiveStream::dropFrameInProgress() {
  if (seenFend_ && runLength_ > 0) ++framesCut_;
  held_.clear();
  runLength_ = 0;
  passingThrough_ = false;
}

void LiveStream::finish() {
  if (passingThrough_) {
    closeFrame(0);  // the decoder drops it as a file's end would
    runLength_ = 0;
  }
  dropFrameInProgress();
  load_.finishStream();
}

}  // namespace kwel
