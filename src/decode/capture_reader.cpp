// Reads capture files: KISS deframing, then classification of every frame.
#include "decode/capture_reader.h"

#include <algorithm>
#include <array>

#include "decode/frame_classifier.h"
#include "decode/kiss_deframer.h"

namespace kwel {

class LoadState {
 public:
  LoadState() { station.stampText.reserve(kFrameCapacity); }

  KissDeframer deframer;
  // The stamp text lasts across the files of this load; the angles and the
  // illumination start at 0 with each file.
  StationValues station;
  std::array<std::uint8_t, kReadBlockSize> block{};
};

namespace {

// Hands a memory block over in pieces of the size a file is read in, so
// that the listener hears of progress as it does for a file.
class MemorySource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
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
  std::span<const std::uint8_t> next(FileReadResult& result) {
    for (;;) {
      const std::span<const std::uint8_t> bytes = file_.read(block_);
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

 private:
  InputFile& file_;
  std::span<std::uint8_t> block_;
  DecodeListener& listener_;
};

template <class Source>
FileReadResult readFrames(Source& source, LoadState& state, RecordStore& store,
                          DecodeListener& listener) {
  FileReadResult result;
  KissDeframer& deframer = state.deframer;
  for (;;) {
    const std::span<const std::uint8_t> chunk = source.next(result);
    if (result.stopped) return result;
    if (chunk.empty()) break;
    const std::uint8_t* cursor = chunk.data();
    const std::uint8_t* const end = cursor + chunk.size();
    for (;;) {
      const KissDeframer::Event event = deframer.push(cursor, end);
      if (event == KissDeframer::Event::NeedInput) break;
      if (event == KissDeframer::Event::FrameComplete) {
        classifyFrame(deframer.frame(), false, state.station, store, listener);
      }
      if (!listener.onFrameDone()) {
        result.stopped = true;
        return result;
      }
    }
    if (!listener.onBlockDone()) {
      result.stopped = true;
      return result;
    }
  }
  const KissDeframer::Event last = deframer.finish();
  if (last == KissDeframer::Event::FrameCutOff) {
    classifyFrame(deframer.frame(), true, state.station, store, listener);
  }
  if (last != KissDeframer::Event::NeedInput && !listener.onFrameDone()) result.stopped = true;
  return result;
}

void startFile(LoadState& state) {
  state.deframer.reset();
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

}  // namespace kwel
