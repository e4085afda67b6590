// SPDX-License-Identifier: GPL-3.0-or-later
// File-system fixtures for the write tests: device node, FIFO, full disk.
#include "file_fixtures.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace kwel::testing_support {
namespace {

// QFile::encodeName gives the path in the local 8-bit encoding Qt uses for file names, so the
// system calls below see the same bytes that Qt file APIs would.
QByteArray bytesOf(const QString& path) {
  return QFile::encodeName(path);
}

QString reason(int error) {
  return qt_error_string(error);
}

}  // namespace

QString makeNullDevice(const QString& path) {
  const QByteArray node = bytesOf(path);
  // Without the privilege to make device nodes mknod fails, and the returned text is the reason a
  // test reports when it skips.
  if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    return QStringLiteral("making a device node needs root (mknod: %1)").arg(reason(errno));
  }
  // A folder on a file system mounted nodev holds the node but will not open it.
  const int fd = ::open(node.constData(), O_WRONLY | O_CLOEXEC);
  // The message is built before unlink, so the errno it reports is still the one from open; the
  // node is then removed so that nothing is left behind.
  if (fd < 0) {
    const QString why = QStringLiteral("a device node in %1 cannot be opened (%2)")
                            .arg(QFileInfo(path).path(), reason(errno));
    ::unlink(node.constData());
    return why;
  }
  ::close(fd);
  // An empty string means the node exists and opens for writing.
  return {};
}

QString fileKind(const QString& path) {
  struct stat status {};
  // lstat does not follow links, so a symbolic link is reported as itself and not as its target.
  if (::lstat(bytesOf(path).constData(), &status) != 0) return QStringLiteral("missing");
  switch (status.st_mode & S_IFMT) {
    case S_IFREG: return QStringLiteral("regular file");
    case S_IFCHR: return QStringLiteral("character special file");
    case S_IFBLK: return QStringLiteral("block special file");
    case S_IFIFO: return QStringLiteral("fifo");
    case S_IFLNK: return QStringLiteral("symbolic link");
    case S_IFDIR: return QStringLiteral("directory");
    case S_IFSOCK: return QStringLiteral("socket");
    default: return QStringLiteral("unknown");
  }
}

// Names come raw from readdir and are never decoded, so a non-UTF-8 name survives; they are sorted
// bytewise for a stable comparison, and an unopenable folder gives an empty list.
QList<QByteArray> entryNames(const QString& folder) {
  QList<QByteArray> names;
  DIR* dir = ::opendir(bytesOf(folder).constData());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") names.append(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

QByteArray contentsOf(const QByteArray& path) {
  QByteArray contents;
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return contents;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; zero is end of file, and any other error ends the loop with
    // what was read so far.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    contents.append(buffer, got);
  }
  ::close(fd);
  return contents;
}

FifoReader::FifoReader(const QString& path, qsizetype limit) : limit_(limit) {
  const QByteArray fifo = bytesOf(path);
  if (::mkfifo(fifo.constData(), 0600) != 0) {
    failure_ = QStringLiteral("no FIFO could be made (mkfifo: %1)").arg(reason(errno));
    return;
  }
  // A hard link gives the FIFO a second name, so the reader can still be woken in finish after the
  // FIFO at path is replaced; when linking fails, keepPath_ is cleared and finish skips the
  // wake-up.
  keepPath_ = fifo + "-keep";
  if (::link(fifo.constData(), keepPath_.constData()) != 0) keepPath_.clear();
  // fifo is captured by value because the local array ends with the constructor; read_ is written
  // only by this thread until finish joins it.
  reader_ = std::thread([this, fifo] {
    int fd = -1;
    do {
      fd = ::open(fifo.constData(), O_RDONLY | O_CLOEXEC);  // waits for a writer
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;
    char buffer[65536];
    // Each read asks for at most what is left of limit_, e.g. limit 100 gives wanted = min(65536,
    // 100) = 100, so no more than limit bytes are taken; closing the read end afterwards makes a
    // writer's further writes fail with EPIPE.
    while (read_.size() < limit_) {
      const auto wanted = static_cast<std::size_t>(
          std::min<qsizetype>(static_cast<qsizetype>(sizeof buffer), limit_ - read_.size()));
      const ssize_t got = ::read(fd, buffer, wanted);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      read_.append(buffer, got);
    }
    ::close(fd);
  });
}

FifoReader::~FifoReader() {
  finish();
}

QByteArray FifoReader::finish() {
  if (reader_.joinable()) {
    // A writer that comes and goes wakes a reader still waiting in open();
    // with no reader left, the open fails and nothing happens.
    if (!keepPath_.isEmpty()) {
      const int fd = ::open(keepPath_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
    reader_.join();
  }
  // After the first call reader_ is no longer joinable, so later calls, the destructor's among
  // them, just return read_ again.
  return read_;
}

SmallDisk::SmallDisk() {
  if (!mountPoint_.isValid()) {
    failure_ = QStringLiteral("no temporary folder: ") + mountPoint_.errorString();
    return;
  }
  // The "size=1m" option caps the tmpfs at 1 MiB; nodev, nosuid and noexec keep it to plain files.
  if (::mount("tmpfs", bytesOf(mountPoint_.path()).constData(), "tmpfs",
              MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=1m") != 0) {
    failure_ = QStringLiteral(
                   "a full disk is a 1 MiB tmpfs, and mounting one is not permitted here (%1); "
                   "the tests need root for it")
                   .arg(reason(errno));
    return;
  }
  // Only a successful mount is undone by the destructor.
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // Detached even while a file on it is still open; the folder is then empty.
  if (mounted_) ::umount2(bytesOf(mountPoint_.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path(const QString& name) const {
  return mountPoint_.filePath(name);
}

QString SmallDisk::fill() {
  const int fd = ::open(bytesOf(path(QStringLiteral("filler"))).constData(),
                        O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return QStringLiteral("no filler file: ") + reason(errno);
  const QByteArray block(4096, '\0');
  int error = 0;
  // Whole pages first, then the bytes of a page that was only partly given.
  for (const qsizetype size : {block.size(), qsizetype{1}}) {
    for (;;) {
      // Any positive count, a partial write included, means space remained, so writing goes on.
      if (::write(fd, block.constData(), static_cast<std::size_t>(size)) > 0) continue;
      error = errno;
      if (error != EINTR) break;
    }
    if (error != ENOSPC) break;
  }
  ::close(fd);
  // Success requires the last pass to have ended in ENOSPC.
  return error == ENOSPC ? QString() : QStringLiteral("the filler stopped early: ") + reason(error);
}

}  // namespace kwel::testing_support
