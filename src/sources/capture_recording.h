// SPDX-License-Identifier: GPL-3.0-or-later
// The recording of a live session: a capture file that grows frame by frame.
// Each frame is written at once, so a crash of the program loses nothing;
// the writes are pushed to the disk about once a second, on a thread of
// their own, so that a flood of frames never waits for the disk and a power
// cut loses at most about a second of frames.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

#include <QString>

#include "decode/live_stream.h"

namespace kwel {

class CaptureRecording : public StreamSink {
 public:
  // How often written frames are pushed to the disk.
  static constexpr int kSyncIntervalMs = 1000;

  // Opens path for appending: an existing capture is continued, never cut.
  explicit CaptureRecording(const QString& path);
  ~CaptureRecording() override;
  CaptureRecording(const CaptureRecording&) = delete;
  CaptureRecording& operator=(const CaptureRecording&) = delete;

  // Writes; a failure (here or in pushing earlier writes to the disk) closes
  // the recording for good, with the system's reason in error(). Bytes
  // already written stay.
  void write(std::span<const std::uint8_t> bytes) override;
  // Pushes what was written to the disk and closes the file; a failure to
  // push is said in error(). A file this recording created and never wrote
  // to is removed.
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
  void syncLoop();
  void stopSyncing();
  void closeFile();
  void fail(int error);

  QString path_;
  QString error_;
  int fd_ = -1;
  bool opened_ = false;
  bool createdHere_ = false;
  std::int64_t bytesWritten_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool unsynced_ = false;  // written since the last push to the disk
  bool stopping_ = false;  // the syncing thread is to end
  int syncError_ = 0;      // errno of a failed push, for the writing thread
  std::thread syncer_;
};

}  // namespace kwel
