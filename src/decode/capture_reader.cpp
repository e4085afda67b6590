// Reads capture files: KISS deframing, then classification of every frame.
// Network frame files take the same road from their own readers on.
#include "decode/capture_reader.h"

#include <algorithm>
#include <array>

#include "decode/frame_classifier.h"
#include "decode/kiss_deframer.h"
#include "decode/network_frames.h"

namespace kwel {

class LoadState {
 public:
  LoadState() { station.stampText.reserve(kFrameCapacity); }

  KissDeframer deframer;
  NetworkLineReader lines;
  NetworkJsonReader json;
  // The stamp text lasts across the files of this load; the angles and the
  // illumination start at 0 with each file.
  StationValues station;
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

void classify(const FrameBuffer& frame, LoadState& state, bool atEndOfFile, RecordStore& store,
              DecodeListener& listener) {
  ++state.counts.frames;
  switch (classifyFrame(frame, atEndOfFile, state.station, store, listener)) {
    case FrameKind::Beacon: ++state.counts.beacons; break;
    case FrameKind::BadTimeStamp: ++state.counts.badTimeStamps; break;
    default: break;
  }
}

// Takes one block; false when the listener asked to stop.
bool feedBlock(std::span<const std::uint8_t> chunk, LoadState& state, RecordStore& store,
               DecodeListener& listener) {
  KissDeframer& deframer = state.deframer;
  const std::uint8_t* cursor = chunk.data();
  const std::uint8_t* const end = cursor + chunk.size();
  for (;;) {
    const KissDeframer::Event event = deframer.push(cursor, end);
    if (event == KissDeframer::Event::NeedInput) return true;
    if (event == KissDeframer::Event::FrameComplete)
      classify(deframer.frame(), state, false, store, listener);
    if (event == KissDeframer::Event::FrameDropped) ++state.counts.overlongFrames;
    if (!listener.onFrameDone()) return false;
  }
}

// The end of the input; false when the listener asked to stop.
bool finishBlocks(LoadState& state, RecordStore& store, DecodeListener& listener) {
  const KissDeframer::Event last = state.deframer.finish();
  if (last == KissDeframer::Event::FrameCutOff)
    classify(state.deframer.frame(), state, true, store, listener);
  if (last == KissDeframer::Event::FrameDropped) ++state.counts.overlongFrames;
  return last == KissDeframer::Event::NeedInput || listener.onFrameDone();
}

// A network file's entry: a frame is read as a KISS data frame preceded by a
// station stamp of its time, without angles or illumination.
template <class Reader>
void takeEntry(NetworkEvent event, Reader& reader, LoadState& state, RecordStore& store,
               DecodeListener& listener, FileReadResult& result) {
  if (event == NetworkEvent::EntrySkipped) {
    ++result.skippedEntries;
    return;
  }
  state.station.stampText.assign(reader.stampText());
  listener.onStationStamp(state.station.stampText);
  classify(reader.frame(), state, false, store, listener);
}

// feedBlock and finishBlocks for a network file.
template <class Reader>
bool feedEntries(std::span<const std::uint8_t> chunk, Reader& reader, LoadState& state,
                 RecordStore& store, DecodeListener& listener, FileReadResult& result) {
  const std::uint8_t* cursor = chunk.data();
  const std::uint8_t* const end = cursor + chunk.size();
  for (;;) {
    const NetworkEvent event = reader.push(cursor, end);
    if (event == NetworkEvent::NeedInput) return true;
    takeEntry(event, reader, state, store, listener, result);
    if (!listener.onFrameDone()) return false;
  }
}

template <class Reader>
bool finishEntries(Reader& reader, LoadState& state, RecordStore& store, DecodeListener& listener,
                   FileReadResult& result) {
  const NetworkEvent last = reader.finish();
  if (last == NetworkEvent::NeedInput) return true;
  takeEntry(last, reader, state, store, listener, result);
  return listener.onFrameDone();
}

template <class Source>
FileReadResult readFrames(Source& source, LoadState& state, RecordStore& store,
                          DecodeListener& listener) {
  FileReadResult result;
  std::span<const std::uint8_t> chunk = source.first(result);
  if (result.stopped) return result;
  result.kind = inputKindOf(chunk);
  result.networkTextWithFend = result.kind == InputKind::Capture && looksLikeNetworkText(chunk);
  const auto feed = [&](std::span<const std::uint8_t> block) {
    switch (result.kind) {
      case InputKind::NetworkLines:
        return feedEntries(block, state.lines, state, store, listener, result);
      case InputKind::NetworkJson:
        return feedEntries(block, state.json, state, store, listener, result);
      case InputKind::Capture: break;
    }
    return feedBlock(block, state, store, listener);
  };
  const auto finish = [&] {
    switch (result.kind) {
      case InputKind::NetworkLines:
        return finishEntries(state.lines, state, store, listener, result);
      case InputKind::NetworkJson:
        return finishEntries(state.json, state, store, listener, result);
      case InputKind::Capture: break;
    }
    return finishBlocks(state, store, listener);
  };
  for (; !chunk.empty(); chunk = source.next(result)) {
    if (!feed(chunk) || !listener.onBlockDone()) {
      result.stopped = true;
      return result;
    }
  }
  if (result.stopped) return result;
  if (!finish()) result.stopped = true;
  result.cutShort = result.kind == InputKind::NetworkJson && !result.stopped && state.json.cutShort();
  return result;
}

void startFile(LoadState& state) {
  state.deframer.reset();
  state.lines.reset();
  state.json.reset();
  state.station.az = 0;
  state.station.el = 0;
  state.station.illum = 0;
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
      result = readFrames(source, *state_, store_, listener_);
    }
  }
  listener_.onFileFinished();
  return result;
}

FileReadResult CaptureLoad::decodeCaptureBytes(std::span<const std::uint8_t> bytes) {
  listener_.onFileStarted();
  startFile(*state_);
  MemorySource source(bytes);
  FileReadResult result = readFrames(source, *state_, store_, listener_);
  listener_.onFileFinished();
  return result;
}

void CaptureLoad::startStream() {
  listener_.onFileStarted();
  startFile(*state_);
}

bool CaptureLoad::feedStream(std::span<const std::uint8_t> bytes) {
  return feedBlock(bytes, *state_, store_, listener_) && listener_.onBlockDone();
}

void CaptureLoad::finishStream() {
  finishBlocks(*state_, store_, listener_);
  listener_.onFileFinished();
}

const LoadCounts& CaptureLoad::counts() const {
  return state_->counts;
}

}  // namespace kwel
