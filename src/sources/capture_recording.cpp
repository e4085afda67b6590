// SPDX-License-Identifier: GPL-3.0-or-later
// The recording of a live session, written through the system's calls: every
// write is checked; a thread of its own pushes the writes to the disk once a
// second, so the session's thread never waits for the disk but at the end.
#include "sources/capture_recording.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "model/file_names.h"

namespace kwel {
namespace {

#if defined(_WIN32)
int openForAppending(const QString& path, bool mustCreate) {
  return ::_wopen(toFilesystemPath(path).c_str(),
                  _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | (mustCreate ? _O_EXCL : 0),
                  _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const std::uint8_t* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(size));
}
int syncFile(int fd) {
  return ::_commit(fd) == 0 ? 0 : errno;
}
void closeDescriptor(int fd) {
  ::_close(fd);
}
#else
int openForAppending(const QString& path, bool mustCreate) {
  return ::open(toFilesystemPath(path).c_str(),
                O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (mustCreate ? O_EXCL : 0), 0666);
}
long writeSome(int fd, const std::uint8_t* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}
// 0 or the errno. Devices and pipes cannot be synced; their writes are
// already out.
int syncFile(int fd) {
  if (::fdatasync(fd) == 0) return 0;
  return errno == EINVAL || errno == EROFS ? 0 : (errno != 0 ? errno : EIO);
}
void closeDescriptor(int fd) {
  ::close(fd);
}
#endif

}  // namespace

CaptureRecording::CaptureRecording(const QString& path) : path_(path) {
  // Created here or continued: only a file of our own may go again unused.
  fd_ = openForAppending(path, true);
  createdHere_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = openForAppending(path, false);
  opened_ = fd_ >= 0;
  if (!opened_) {
    error_ = QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  syncer_ = std::thread([this] { syncLoop(); });
}

CaptureRecording::~CaptureRecording() {
  close();
}

void CaptureRecording::syncLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(kSyncIntervalMs), [this] { return stopping_; });
    if (!unsynced_ || syncError_ != 0) continue;
    unsynced_ = false;
    lock.unlock();
    const int error = syncFile(fd_);
    lock.lock();
    if (error != 0) syncError_ = error;
  }
}

void CaptureRecording::stopSyncing() {
  if (!syncer_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  syncer_.join();
}

void CaptureRecording::closeFile() {
  stopSyncing();
  if (fd_ < 0) return;
  closeDescriptor(fd_);
  fd_ = -1;
  // A session that never wrote a byte leaves no empty file behind, also
  // when its first write failed; one that was there before stays, empty or
  // not.
  if (createdHere_ && bytesWritten_ == 0) {
    std::error_code ignored;
    std::filesystem::remove(toFilesystemPath(path_), ignored);
  }
}

void CaptureRecording::close() {
  if (fd_ < 0) return;
  stopSyncing();
  // The thread has ended: what it left is pushed here, once.
  const int error = syncError_ != 0 ? syncError_ : (unsynced_ ? syncFile(fd_) : 0);
  unsynced_ = false;
  if (error != 0) {
    fail(error);
    return;
  }
  closeFile();
}

void CaptureRecording::fail(int error) {
  error_ = QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
  closeFile();
}

void CaptureRecording::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return;
  int syncError = 0;
  {
    const std::lock_guard lock(mutex_);
    syncError = syncError_;
  }
  if (syncError != 0) {
    fail(syncError);
    return;
  }
  while (!bytes.empty()) {
    const long count = writeSome(fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      fail(count < 0 ? errno : ENOSPC);
      return;
    }
    bytesWritten_ += count;
    bytes = bytes.subspan(static_cast<std::size_t>(count));
  }
  const std::lock_guard lock(mutex_);
  unsynced_ = true;
}

}  // namespace kwel
