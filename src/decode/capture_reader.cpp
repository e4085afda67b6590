// SPDX-License-Identifier: GPL-3.0-or-later
// Reads capture files: KISS deframing, then classification of every frame.
// Network frame files take the same road from their own readers on.
#include "decode/capture_reader.h"

#include <algorithm>
#include <array>

#include "decode/frame_classifier.h"
#include "decode/kiss_deframer.h"
#include "decode/network_json.h"
#include "decode/network_lines.h"
#include "decode/utf16_text.h"
#include "decode/vector_state.h"

namespace kwel {

class LoadState {
 public:
  LoadState() { station.stampText.reserve(kFrameCapacity); }

  KissDeframer deframer;
  NetworkLineReader lines;
  NetworkJsonReader json;
  // UTF-16 network text, and the UTF-8 it becomes on the way to a reader.
  Utf16Decoder utf16;
  std::array<std::uint8_t, 16 * 1024> utf8{};
  // The stamp text lasts across the files of this load; the angles and the
  // illumination start at 0 with each file.
  StationValues station;
  StationValueSource* computed = nullptr;
  LoadCounts counts;
  std::array<std::uint8_t, kReadBlockSize> block{};
};

namespace {

// Hands a memory block over in pieces of the size a file is read in, so
// that the listener hears of progress as it does for a file.
class MemorySource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> first(FileReadResult& result) { return next(result); }
  std::span<const std::uint8_t> next(FileReadResult&) {
    const std::span<const std::uint8_t> piece =
        bytes_.first(std::min(bytes_.size(), kReadBlockSize));
    bytes_ = bytes_.subspan(piece.size());
    return piece;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Reads a file in large blocks; a failed read ends the file where it failed.
class FileSource {
 public:
  FileSource(InputFile& file, std::span<std::uint8_t> block, DecodeListener& listener)
      : file_(file), block_(block), listener_(listener) {}
  // As much as it takes to judge what the file is (a file's first read
  // brings a whole block; a pipe may bring less, and is not waited for
  // once that is enough).
  std::span<const std::uint8_t> first(FileReadResult& result) {
    std::size_t filled = 0;
    while (filled < block_.size()) {
      const std::span<const std::uint8_t> piece = readInto(block_.subspan(filled), result);
      if (piece.empty()) break;
      filled += piece.size();
      if (inputKindKnown(block_.first(filled))) break;
    }
    return block_.first(filled);
  }
  std::span<const std::uint8_t> next(FileReadResult& result) { return readInto(block_, result); }

 private:
  std::span<const std::uint8_t> readInto(std::span<std::uint8_t> room, FileReadResult& result) {
    for (;;) {
      const std::span<const std::uint8_t> bytes = file_.read(room);
      if (!bytes.empty() || !file_.interrupted()) {
        if (bytes.empty() && !file_.error().empty()) {
          result.ok = false;
          result.error = file_.error();
        }
        return bytes;
      }
      // A signal while a pipe keeps us waiting (Ctrl+C): the listener decides.
      if (!listener_.onBlockDone()) {
        result.stopped = true;
        return {};
      }
    }
  }

  InputFile& file_;
  std::span<std::uint8_t> block_;
  DecodeListener& listener_;
};

void classify(const FrameBuffer& frame, bool atEndOfFile, LoadState& state, RecordStore& store,
              DecodeListener& listener) {
  ++state.counts.frames;
  switch (classifyFrame(frame, atEndOfFile, state.station, store, listener, state.computed)) {
    case FrameKind::Beacon: ++state.counts.beacons; break;
    case FrameKind::BadTimeStamp: ++state.counts.badTimeStamps; break;
    default: break;
  }
}

// The frames of a capture.
class KissFrames {
 public:
  KissFrames(LoadState& state, RecordStore& store, DecodeListener& listener)
      : state_(state), store_(store), listener_(listener) {}
  // False when the block is used up; true after a frame or skipped stretch.
  bool step(const std::uint8_t*& cursor, const std::uint8_t* end) {
    const KissDeframer::Event event = state_.deframer.push(cursor, end);
    if (event == KissDeframer::Event::NeedInput) return false;
    if (event == KissDeframer::Event::FrameComplete)
      classify(state_.deframer.frame(), false, state_, store_, listener_);
    if (event == KissDeframer::Event::FrameDropped) ++state_.counts.overlongFrames;
    return true;
  }
  // True when the end of the file left something to report.
  bool finish() {
    const KissDeframer::Event last = state_.deframer.finish();
    // Still before the first FEND at the end: not one frame in the file.
    withoutFend_ = last == KissDeframer::Event::StretchSkipped;
    if (last == KissDeframer::Event::FrameCutOff)
      classify(state_.deframer.frame(), true, state_, store_, listener_);
    if (last == KissDeframer::Event::FrameDropped) ++state_.counts.overlongFrames;
    return last != KissDeframer::Event::NeedInput;
  }
  // After finish(): the file had bytes, and not one FEND among them.
  bool withoutFend() const { return withoutFend_; }

 private:
  LoadState& state_;
  RecordStore& store_;
  DecodeListener& listener_;
  bool withoutFend_ = false;
};

// The frames of a network file: each is read as a KISS data frame preceded
// by a station stamp of its time, without angles or illumination.
template <class Reader>
class NetworkFrames {
 public:
  NetworkFrames(Reader& reader, LoadState& state, RecordStore& store, DecodeListener& listener,
                FileReadResult& result)
      : reader_(reader), state_(state), store_(store), listener_(listener), result_(result) {}
  bool step(const std::uint8_t*& cursor, const std::uint8_t* end) {
    return take(reader_.push(cursor, end));
  }
  bool finish() { return take(reader_.finish()); }

 private:
  bool take(NetworkEvent event) {
    switch (event) {
      case NetworkEvent::NeedInput: return false;
      case NetworkEvent::EntrySkipped: ++result_.skippedEntries; return true;
      case NetworkEvent::FrameComplete: break;
    }
    state_.station.stampText.assign(reader_.stampText());
    listener_.onStationStamp(state_.station.stampText);
    classify(reader_.frame(), false, state_, store_, listener_);
    return true;
  }

  Reader& reader_;
  LoadState& state_;
  RecordStore& store_;
  DecodeListener& listener_;
  FileReadResult& result_;
};

// UTF-16 network text: the bytes of the file become UTF-8 a piece at a time
// and go on to the frames of its kind.
template <class Frames>
class Utf16Frames {
 public:
  Utf16Frames(Frames& frames, LoadState& state, TextEncoding encoding)
      : frames_(frames), state_(state) {
    state_.utf16.reset(encoding == TextEncoding::Utf16BigEndian);
  }
  bool step(const std::uint8_t*& cursor, const std::uint8_t* end) {
    for (;;) {
      if (frames_.step(text_, textEnd_)) return true;
      if (cursor == end) return false;
      text_ = state_.utf8.data();
      textEnd_ = state_.utf16.convert(cursor, end, state_.utf8.data(),
                                      state_.utf8.data() + state_.utf8.size());
    }
  }
  bool finish() {
    text_ = state_.utf8.data();
    textEnd_ = state_.utf16.finish(state_.utf8.data());
    bool reported = false;
    while (frames_.step(text_, textEnd_)) reported = true;
    return frames_.finish() || reported;
  }

 private:
  Frames& frames_;
  LoadState& state_;
  const std::uint8_t* text_ = nullptr;
  const std::uint8_t* textEnd_ = nullptr;
};

template <class Source, class Frames>
void readFrames(Source& source, std::span<const std::uint8_t> chunk, Frames& frames,
                DecodeListener& listener, FileReadResult& result) {
  if (result.stopped) return;
  while (!chunk.empty()) {
    // Whatever ran between two blocks (the listener, Qt) may have left the
    // vector registers' upper halves dirty.
    clearVectorUpperState();
    const std::uint8_t* cursor = chunk.data();
    const std::uint8_t* const end = cursor + chunk.size();
    while (frames.step(cursor, end)) {
      if (!listener.onFrameDone()) {
        result.stopped = true;
        return;
      }
    }
    if (!listener.onBlockDone()) {
      result.stopped = true;
      return;
    }
    chunk = source.next(result);
    if (result.stopped) return;
  }
  if (frames.finish() && !listener.onFrameDone()) result.stopped = true;
}

// Network frames of a file in its encoding.
template <class Source, class Frames>
void readText(Source& source, std::span<const std::uint8_t> first, Frames& frames, LoadState& state,
              DecodeListener& listener, FileReadResult& result) {
  const TextEncoding encoding = textEncodingOf(first);
  if (encoding == TextEncoding::Utf8) {
    readFrames(source, first, frames, listener, result);
    return;
  }
  Utf16Frames<Frames> utf16(frames, state, encoding);
  readFrames(source, first, utf16, listener, result);
}

template <class Source>
FileReadResult readFile(Source& source, LoadState& state, RecordStore& store,
                        DecodeListener& listener) {
  FileReadResult result;
  const std::span<const std::uint8_t> first = source.first(result);
  result.kind = inputKindOf(first);
  switch (result.kind) {
    case InputKind::Capture: {
      result.networkTextWithFend = looksLikeNetworkText(first);
      KissFrames frames(state, store, listener);
      readFrames(source, first, frames, listener, result);
      result.noFrames = !result.stopped && result.ok && frames.withoutFend();
      break;
    }
    case InputKind::NetworkLines: {
      NetworkFrames frames(state.lines, state, store, listener, result);
      readText(source, first, frames, state, listener, result);
      break;
    }
    case InputKind::NetworkJson: {
      NetworkFrames frames(state.json, state, store, listener, result);
      readText(source, first, frames, state, listener, result);
      result.cutShort = !result.stopped && state.json.cutShort();
      break;
    }
  }
  return result;
}

void startFile(LoadState& state) {
  state.deframer.reset();
  state.lines.reset();
  state.json.reset();
  state.station.az = 0;
  state.station.el = 0;
  state.station.illum = 0;
  state.station.fromStationFrame = false;
}

}  // namespace

CaptureLoad::CaptureLoad(RecordStore& store, DecodeListener& listener)
    : store_(store), listener_(listener), state_(std::make_unique<LoadState>()) {}
CaptureLoad::~CaptureLoad() = default;

FileReadResult CaptureLoad::decodeCaptureFile(const std::filesystem::path& path, FileKinds kinds) {
  listener_.onFileStarted();
  startFile(*state_);
  FileReadResult result;
  {
    InputFile file(path, kinds);
    if (!file.isOpen()) {
      result.ok = false;
      result.notRegularFile = file.notRegularFile();
      result.error = file.error();
    } else {
      FileSource source(file, state_->block, listener_);
      result = readFile(source, *state_, store_, listener_);
    }
  }
  listener_.onFileFinished();
  return result;
}

FileReadResult CaptureLoad::decodeCaptureBytes(std::span<const std::uint8_t> bytes) {
  listener_.onFileStarted();
  startFile(*state_);
  MemorySource source(bytes);
  FileReadResult result = readFile(source, *state_, store_, listener_);
  listener_.onFileFinished();
  return result;
}

void CaptureLoad::setStationValueSource(StationValueSource* source) {
  state_->computed = source;
}

void CaptureLoad::startStream() {
  listener_.onFileStarted();
  startFile(*state_);
}

// A stream is KISS from a TNC: no network text comes that way.
bool CaptureLoad::feedStream(std::span<const std::uint8_t> bytes) {
  clearVectorUpperState();
  KissFrames frames(*state_, store_, listener_);
  const std::uint8_t* cursor = bytes.data();
  const std::uint8_t* const end = cursor + bytes.size();
  while (frames.step(cursor, end))
    if (!listener_.onFrameDone()) return false;
  return listener_.onBlockDone();
}

void CaptureLoad::finishStream() {
  KissFrames frames(*state_, store_, listener_);
  if (frames.finish()) listener_.onFrameDone();
  listener_.onFileFinished();
}

const LoadCounts& CaptureLoad::counts() const {
  return state_->counts;
}

}  // namespace kwel
