// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and reading input files, regular files only where asked.
#include "decode/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace kwel {

namespace {

#if defined(_WIN32)
// When the path cannot be looked at, open() is left to say why.
bool knownNotRegular(const std::filesystem::path& path) {
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(path, code);
  return !code && status.type() != std::filesystem::file_type::regular;
}
// Wide paths, and no newline translation.
int openFile(const std::filesystem::path& path, FileKinds) {
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}
bool openedRegularFile(int) {
  return true;
}
long readSome(int fd, std::uint8_t* data, std::size_t size) {
  return ::_read(fd, data, static_cast<unsigned>(size));
}
void closeFile(int fd) {
  ::_close(fd);
}
#else
// stat() follows links, as open() will: a link to a device is a device.
// When the path cannot be looked at, open() is left to say why.
bool knownNotRegular(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}
int openFile(const std::filesystem::path& path, FileKinds kinds) {
  // Should the path be swapped for a FIFO after stat(), O_NONBLOCK keeps
  // open() from waiting for a writer; it changes nothing for a regular file.
  const int flags = kinds == FileKinds::RegularOnly ? O_NONBLOCK | O_NOCTTY : 0;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
}
bool openedRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}
long readSome(int fd, std::uint8_t* data, std::size_t size) {
  return static_cast<long>(::read(fd, data, size));
}
void closeFile(int fd) {
  ::close(fd);
}
#endif

}  // namespace

InputFile::InputFile(const std::filesystem::path& path, FileKinds kinds) {
  if (kinds == FileKinds::RegularOnly && knownNotRegular(path)) {
    notRegular_ = true;
    return;
  }
  fd_ = openFile(path, kinds);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  if (kinds == FileKinds::RegularOnly && !openedRegularFile(fd_)) {
    closeFile(fd_);
    fd_ = -1;
    notRegular_ = true;
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) closeFile(fd_);
}

std::span<const std::uint8_t> InputFile::read(std::span<std::uint8_t> buffer) {
  interrupted_ = false;
  if (fd_ < 0) return {};
  const long count = readSome(fd_, buffer.data(), buffer.size());
  if (count >= 0) return buffer.first(static_cast<std::size_t>(count));
  if (errno == EINTR) {
    interrupted_ = true;
  } else {
    error_ = std::strerror(errno);
  }
  return {};
}

SmallFile readSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
  SmallFile result;
  InputFile file(path, FileKinds::RegularOnly);
  if (file.notRegularFile()) {
    result.error = "not a regular file";
    return result;
  }
  if (!file.isOpen()) {
    result.error = file.error();
    return result;
  }
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError && size > maxBytes) {
    result.tooLarge = true;
    return result;
  }
  std::array<std::uint8_t, 64 * 1024> buffer;
  for (;;) {
    const std::span<const std::uint8_t> chunk = file.read(buffer);
    if (chunk.empty()) {
      if (file.interrupted()) continue;
      result.error = file.error();
      break;
    }
    if (result.bytes.size() + chunk.size() > maxBytes) {
      result.tooLarge = true;
      break;
    }
    result.bytes.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
  }
  if (!result.ok()) result.bytes.clear();
  return result;
}

}  // namespace kwel
