// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a live source on their way to the decoder and the recording:
// the frame in progress is held back until its FEND, so that both get whole
// frames, and a radio frame gets the time of its arrival as a station stamp
// when the source sends no stamps of its own.
//
// A recording may be continued by a later session, and a reader takes the
// file as one stream. So the recording never ends inside a frame (a frame
// left open at the end is dropped from the decoding and the recording alike)
// and never holds the bytes before a session's first FEND (a reader would
// join them to the frame before).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "decode/capture_reader.h"

namespace kwel {

// Where the bytes go besides the decoder: the recording.
class StreamSink {
 public:
  virtual ~StreamSink() = default;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

// The decoder and the sink get the same frames in the same order, so a
// recording read as a file gives exactly the records seen live.
class LiveStream {
 public:
  LiveStream(RecordStore& store, DecodeListener& listener);

  // The sink may change (or become nullptr) between calls.
  void setSink(StreamSink* sink) { sink_ = sink; }
  bool hasSink() const { return sink_ != nullptr; }
  // As CaptureLoad's: station values for beacons no station frame gave any.
  void setStationValueSource(StationValueSource* source) { load_.setStationValueSource(source); }

  // Sends onFileStarted: the session begins.
  void start();
  // The bytes of one read, arrived at arrivalMs (milliseconds since 1970,
  // UTC). False once the listener has asked to stop: from then on nothing
  // more is decoded or recorded.
  bool take(std::span<const std::uint8_t> bytes, std::int64_t arrivalMs);
  bool stopped() const { return stopped_; }
  // The connection broke: the frame in progress is forgotten, neither
  // decoded nor recorded, so that the next connection starts clean.
  void dropFrameInProgress();
  // The session ends: a frame left open is dropped as a cut one (an
  // over-long one, already passed on, is closed). Sends onFileFinished.
  void finish();

  const LoadCounts& counts() const { return load_.counts(); }
  // Frames of the source, its own stamps included (not the added ones).
  std::int64_t framesReceived() const { return framesReceived_; }
  // Frames cut off by a connection's or the session's end.
  std::int64_t framesCut() const { return framesCut_; }
  // True once the source has sent a station or time-stamp frame: from then
  // on no arrival stamp is added.
  bool sourceStamps() const { return sourceStamps_; }

 private:
  void emit(std::span<const std::uint8_t> bytes);
  void emitArrivalStamp(std::int64_t arrivalMs);
  void closeFrame(std::int64_t arrivalMs);

  CaptureLoad load_;
  StreamSink* sink_ = nullptr;
  // The FENDs that opened the frame in progress, then its bytes so far.
  std::vector<std::uint8_t> held_;
  std::size_t runLength_ = 0;    // bytes since the last FEND
  bool seenFend_ = false;        // bytes before the first FEND are no frame
  bool passingThrough_ = false;  // an over-long frame: sent on as it comes
  bool sourceStamps_ = false;
  bool stopped_ = false;
  std::int64_t framesReceived_ = 0;
  std::int64_t framesCut_ = 0;
  std::string stampText_;
  std::vector<std::uint8_t> stampFrame_;
};

}  // namespace kwel
