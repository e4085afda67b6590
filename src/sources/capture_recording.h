// The recording of a live session: a capture file that grows frame by frame,
// each write flushed to the disk, so that a crash or a power cut loses at
// most the frame in progress.
#pragma once

#include <cstdint>
#include <span>

#include <QString>

#include "sources/live_stream.h"

namespace kwel {

class CaptureRecording : public StreamSink {
 public:
  // Opens path for appending: an existing capture is continued, never cut.
  explicit CaptureRecording(const QString& path);
  ~CaptureRecording() override;
  CaptureRecording(const CaptureRecording&) = delete;
  CaptureRecording& operator=(const CaptureRecording&) = delete;

  // Writes and flushes; a failure closes the recording for good, with the
  // system's reason in error(). Bytes already written stay.
  void write(std::span<const std::uint8_t> bytes) override;
  void close();

  bool isRecording() const { return fd_ >= 0; }
  // False when the file could not be opened at all.
  bool opened() const { return opened_; }
  bool failed() const { return !error_.isEmpty(); }
  // "No space left on device", empty while all is well.
  const QString& error() const { return error_; }
  const QString& path() const { return path_; }
  std::int64_t bytesWritten() const { return bytesWritten_; }

 private:
  void fail(int error);

  QString path_;
  QString error_;
  int fd_ = -1;
  bool opened_ = false;
  std::int64_t bytesWritten_ = 0;
};

}  // namespace kwel
