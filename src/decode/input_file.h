// SPDX-License-Identifier: GPL-3.0-or-later
// A file opened for reading, and the rule that keeps the viewer from opening
// anything but a regular file: a FIFO would block in open() until a writer
// came, a device may never end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kwel {

enum class FileKinds {
  Any,          // whatever the path names: pipes and devices are read to their end
  RegularOnly,  // refuses anything else, after following links, without opening it
};

class InputFile {
 public:
  InputFile(const std::filesystem::path& path, FileKinds kinds);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Refused under FileKinds::RegularOnly; nothing was opened.
  bool notRegularFile() const { return notRegular_; }
  // The system's reason when the file could not be opened or a read failed,
  // e.g. "No such file or directory"; empty otherwise.
  const std::string& error() const { return error_; }

  // The next bytes, at most buffer.size() of them; empty at the end of the
  // file, after a failed read (error() then says why), and when a signal
  // came while waiting for a pipe (interrupted(): reading may go on).
  std::span<const std::uint8_t> read(std::span<std::uint8_t> buffer);
  bool interrupted() const { return interrupted_; }

 private:
  int fd_ = -1;
  bool notRegular_ = false;
  bool interrupted_ = false;
  std::string error_;
};

// The whole of a small regular file, or why not: error says it ("not a
// regular file", the system's reason), tooLarge that it holds more than
// maxBytes. A larger file is refused by its size, unread; the count bounds
// one that grows while it is read.
struct SmallFile {
  std::string bytes;
  std::string error;
  bool tooLarge = false;
  bool ok() const { return error.empty() && !tooLarge; }
};
SmallFile readSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace kwel
