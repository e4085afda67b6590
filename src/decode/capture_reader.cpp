// Reads capture files: KISS deframing, then classification of every frame.
#include "decode/capture_reader.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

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
  LoadCounts counts;
  std::array<std::uint8_t, 64 * 1024> block{};
};

namespace {

#if defined(_WIN32)
// Wide paths, and no newline translation.
int openForReading(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}
long readSome(int fd, std::uint8_t* data, std::size_t size) {
  return ::_read(fd, data, static_cast<unsigned>(size));
}
void closeFile(int fd) {
  ::_close(fd);
}
#else
int openForReading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
long readSome(int fd, std::uint8_t* data, std::size_t size) {
  return static_cast<long>(::read(fd, data, size));
}
void closeFile(int fd) {
  ::close(fd);
}
#endif

class FileHandle {
 public:
  explicit FileHandle(const std::filesystem::path& path) : fd_(openForReading(path)) {}
  ~FileHandle() {
    if (fd_ >= 0) closeFile(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Hands the whole of a memory block over once.
class MemorySource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> next(FileReadResult&) { return std::exchange(bytes_, {}); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Reads a file in large blocks; a failed read ends the file where it failed.
class FileSource {
 public:
  FileSource(int fd, std::span<std::uint8_t> block) : fd_(fd), block_(block) {}
  std::span<const std::uint8_t> next(FileReadResult& result) {
    for (;;) {
      const long count = readSome(fd_, block_.data(), block_.size());
      if (count >= 0) return block_.first(static_cast<std::size_t>(count));
      if (errno == EINTR) continue;
      result.ok = false;
      result.error = std::strerror(errno);
      return {};
    }
  }

 private:
  int fd_;
  std::span<std::uint8_t> block_;
};

void classify(LoadState& state, bool atEndOfFile, RecordStore& store, DecodeListener& listener) {
  ++state.counts.frames;
  switch (classifyFrame(state.deframer.frame(), atEndOfFile, state.station, store, listener)) {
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
    if (event == KissDeframer::Event::FrameComplete) classify(state, false, store, listener);
    if (event == KissDeframer::Event::FrameDropped) ++state.counts.overlongFrames;
    if (!listener.onFrameDone()) return false;
  }
}

// The end of the input; false when the listener asked to stop.
bool finishBlocks(LoadState& state, RecordStore& store, DecodeListener& listener) {
  const KissDeframer::Event last = state.deframer.finish();
  if (last == KissDeframer::Event::FrameCutOff) classify(state, true, store, listener);
  if (last == KissDeframer::Event::FrameDropped) ++state.counts.overlongFrames;
  return last == KissDeframer::Event::NeedInput || listener.onFrameDone();
}

template <class Source>
FileReadResult readFrames(Source& source, LoadState& state, RecordStore& store,
                          DecodeListener& listener) {
  FileReadResult result;
  for (;;) {
    const std::span<const std::uint8_t> chunk = source.next(result);
    if (chunk.empty()) break;
    if (!feedBlock(chunk, state, store, listener)) {
      result.stopped = true;
      return result;
    }
  }
  if (!finishBlocks(state, store, listener)) result.stopped = true;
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

FileReadResult CaptureLoad::decodeCaptureFile(const std::filesystem::path& path) {
  listener_.onFileStarted();
  startFile(*state_);
  FileReadResult result;
  {
    const FileHandle file(path);
    if (file.fd() < 0) {
      result.ok = false;
      result.error = std::strerror(errno);
    } else {
      FileSource source(file.fd(), state_->block);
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
  return feedBlock(bytes, *state_, store_, listener_);
}

void CaptureLoad::finishStream() {
  finishBlocks(*state_, store_, listener_);
  listener_.onFileFinished();
}

const LoadCounts& CaptureLoad::counts() const {
  return state_->counts;
}

}  // namespace kwel
