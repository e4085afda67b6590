// The recording of a live session, written through the system's calls: every
// write is checked and pushed to the disk before the next frame comes.
#include "sources/capture_recording.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "model/file_names.h"

namespace kwel {
namespace {

#if defined(_WIN32)
int openForAppending(const QString& path) {
  return ::_wopen(toFilesystemPath(path).c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const std::uint8_t* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(size));
}
int syncFile(int fd) {
  return ::_commit(fd);
}
void closeFile(int fd) {
  ::_close(fd);
}
#else
int openForAppending(const QString& path) {
  return ::open(toFilesystemPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}
long writeSome(int fd, const std::uint8_t* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}
// Devices and pipes cannot be synced; their writes are already out.
int syncFile(int fd) {
  const int result = ::fdatasync(fd);
  return result != 0 && (errno == EINVAL || errno == EROFS) ? 0 : result;
}
void closeFile(int fd) {
  ::close(fd);
}
#endif

}  // namespace

CaptureRecording::CaptureRecording(const QString& path) : path_(path) {
  fd_ = openForAppending(path);
  opened_ = fd_ >= 0;
  if (!opened_) error_ = QString::fromLocal8Bit(std::strerror(errno));
}

CaptureRecording::~CaptureRecording() {
  close();
}

void CaptureRecording::close() {
  if (fd_ >= 0) closeFile(fd_);
  fd_ = -1;
}

void CaptureRecording::fail(int error) {
  error_ = QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO));
  close();
}

void CaptureRecording::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return;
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
  if (syncFile(fd_) != 0) fail(errno);
}

}  // namespace kwel
