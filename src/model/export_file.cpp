// SPDX-License-Identifier: GPL-3.0-or-later
// The path beside the capture and the safe write of an export: replace a
// regular file whole, write a device or a pipe in place, follow links.
#include "model/export_file.h"

#include <QDir>

#include "model/file_identity.h"
#include "model/file_names.h"

#ifdef _WIN32
#include <QSaveFile>
#else
#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <QRandomGenerator>
#endif

namespace kwel {
namespace {

bool isSeparator(QChar c) {
  // Qt paths use "/" everywhere; Windows also knows "\".
  return c == u'/' || (QDir::separator() == u'\\' && c == u'\\');
}

#ifndef _WIN32

// Of the target's name in the temporary's, so that it stays within NAME_MAX.
constexpr qsizetype kNameBytesInTemporary = 200;
constexpr int kTemporaryNameAttempts = 100;

struct Target {
  QByteArray path;  // where the data lives, after the links
  bool exists = false;
  bool procLink = false;  // path is a link in /proc: only the kernel can follow it
  struct stat status {};
};

// /dev/stdout and /dev/fd/N end in /proc/self/fd, whose links name an open
// file ("pipe:[1234]", a file since deleted) rather than a path.
bool isInProc([[maybe_unused]] const QByteArray& link) {
#ifdef __linux__
  const qsizetype slash = link.lastIndexOf('/');
  const QByteArray folder = slash >= 0 ? link.left(slash + 1) : QByteArrayLiteral(".");
  struct statfs fileSystem {};
  return ::statfs(folder.constData(), &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
#else
  return false;
#endif
}

// errno, or 0 with the link's text in link.
int readLink(const QByteArray& path, QByteArray& link) {
  QByteArray buffer(256, Qt::Uninitialized);
  for (;;) {
    const ssize_t length =
        ::readlink(path.constData(), buffer.data(), static_cast<std::size_t>(buffer.size()));
    if (length < 0) return errno;
    if (length < buffer.size()) {
      link = buffer.left(length);
      return 0;
    }
    if (buffer.size() >= 65536) return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
}

// errno, or 0 with target filled in. A link is read relative to its own
// folder; one that points nowhere gives the name to create.
int followLinks(QByteArray path, Target& target) {
  for (int hop = 0;; ++hop) {
    if (::lstat(path.constData(), &target.status) != 0) {
      if (errno != ENOENT) return errno;
      target.path = path;
      target.exists = false;
      return 0;
    }
    if (!S_ISLNK(target.status.st_mode)) {
      target.path = path;
      target.exists = true;
      return 0;
    }
    if (hop == kMaxLinks) return ELOOP;
    if (isInProc(path)) {
      target.path = path;
      target.procLink = true;
      return 0;
    }
    QByteArray link;
    if (const int error = readLink(path, link); error != 0) return error;
    if (!link.startsWith('/')) link.prepend(path.left(path.lastIndexOf('/') + 1));
    path = link;
  }
}

// Gives up on a signal only when the caller says it asked for that.
bool givesUp(const std::function<bool()>& interrupted) {
  return interrupted && interrupted();
}

// How long a wait for a pipe's reader lasts before the caller is asked again
// whether to give up: a signal that comes just before a blocking call would
// not end it, so such a call never blocks longer than this.
constexpr int kReaderWaitMs = 50;

int writeAll(int fd, const QByteArray& bytes, const std::function<bool()>& interrupted) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
    if (written < 0) {
      if ((errno == EINTR || errno == EAGAIN) && !givesUp(interrupted)) {
        // Only an interruptible write opens without blocking: wait for room.
        if (errno == EAGAIN) {
          pollfd room{fd, POLLOUT, 0};
          ::poll(&room, 1, kReaderWaitMs);
        }
        continue;
      }
      return errno;
    }
    if (written == 0) return EIO;
    data += written;
    left -= written;
  }
  return 0;
}

// While it lives, a pipe whose reader has gone gives EPIPE instead of ending
// the program; the SIGPIPE that the write raised is taken back afterwards.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    pendingBefore_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSignal_, &saved_);
  }
  ~PipeSignalHeld() {
    if (raised_ && !pendingBefore_) {
      const timespec now{};
      while (sigtimedwait(&pipeSignal_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  void noteError(int error) { raised_ = raised_ || error == EPIPE; }

 private:
  sigset_t pipeSignal_;
  sigset_t saved_;
  bool pendingBefore_ = false;
  bool raised_ = false;
};

// Devices, FIFOs and terminals: their data is not ours to replace. extraFlags
// is O_TRUNC for a file that is opened as the shell's ">" would open it. A
// FIFO keeps open() waiting until a reader comes.
// When the caller may give up, nothing blocks: a FIFO without a reader (ENXIO)
// is tried again every kReaderWaitMs, and writes wait for room by poll().
int openInPlace(const QByteArray& path, int extraFlags, const std::function<bool()>& interrupted,
                int& fd) {
  const int waitFlag = interrupted ? O_NONBLOCK : 0;
  for (;;) {
    if (givesUp(interrupted)) return EINTR;
    // A terminal written to must not become the program's controlling one.
    fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | extraFlags | waitFlag);
    if (fd >= 0) return 0;
    struct stat found {};
    if (errno == ENXIO && waitFlag != 0 && ::stat(path.constData(), &found) == 0 &&
        S_ISFIFO(found.st_mode)) {
      ::poll(nullptr, 0, kReaderWaitMs);
      continue;
    }
    if (errno != EINTR) return errno;
  }
}

// The temporary file beside target that finish() renames over it.
int openTemporary(const Target& target, QByteArray& temporary, int& fd) {
  // A read-only file is not replaced behind its owner's back.
  if (target.exists && ::faccessat(AT_FDCWD, target.path.constData(), W_OK, AT_EACCESS) != 0)
    return errno;
  const qsizetype slash = target.path.lastIndexOf('/');
  const QByteArray folder = target.path.left(slash + 1);
  const QByteArray name = target.path.mid(slash + 1).left(kNameBytesInTemporary);
  const mode_t mode = target.exists ? (target.status.st_mode & 0777) : 0666;

  // Beside the target, so that the rename replaces it in one step.
  for (int attempt = 1; fd < 0; ++attempt) {
    temporary = folder + '.' + name + '.' +
                QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && (errno != EEXIST || attempt == kTemporaryNameAttempts)) return errno;
  }

  if (target.exists) {
    // Both as far as the system allows: only root gives a file to another
    // owner, and some file systems keep no modes.
    if (target.status.st_uid != ::geteuid() || target.status.st_gid != ::getegid()) {
      if (::fchown(fd, target.status.st_uid, target.status.st_gid) != 0) {
      }
    }
    ::fchmod(fd, mode);  // the umask may have taken bits away
  }
  return 0;
}

#endif

}  // namespace

#ifdef _WIN32
struct ExportStream::Open {
  explicit Open(const QString& path) : file(path) {}
  QSaveFile file;
};
#else
struct ExportStream::Open {
  explicit Open(const QString& path) : name(encodeFileName(path)) {}
  QByteArray name;
  int fd = -1;
  QByteArray target;     // what the temporary replaces
  QByteArray temporary;  // empty for a file written in place

  // errno, or 0 when open.
  int start(const std::function<bool()>& interrupted) {
    struct stat followed {};
    if (::stat(name.constData(), &followed) == 0 && !S_ISREG(followed.st_mode))
      return openInPlace(name, 0, interrupted, fd);
    Target found;
    if (const int error = followLinks(name, found); error != 0) return error;
    if (found.procLink)  // standard output sent to a file, say
      return openInPlace(found.path, O_TRUNC, interrupted, fd);
    if (found.exists && !S_ISREG(found.status.st_mode))
      return openInPlace(found.path, 0, interrupted, fd);
    target = found.path;
    return openTemporary(found, temporary, fd);
  }
  int write(const QByteArray& bytes, const std::function<bool()>& interrupted) {
    if (temporary.isEmpty()) {
      PipeSignalHeld held;
      const int error = writeAll(fd, bytes, interrupted);
      held.noteError(error);
      return error;
    }
    return writeAll(fd, bytes, interrupted);
  }
  int finish() {
    int error = 0;
    // EINVAL: a file system that cannot sync; the data went through write().
    if (!temporary.isEmpty() && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    fd = -1;
    if (error == 0 && !temporary.isEmpty() &&
        ::rename(temporary.constData(), target.constData()) != 0)
      error = errno;
    if (error != 0) discard();
    temporary.clear();
    return error;
  }
  void discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.isEmpty()) ::unlink(temporary.constData());
    temporary.clear();
  }
};
#endif

ExportStream::ExportStream(const QString& path, WriteRules rules)
    : path_(path), rules_(std::move(rules)) {}

ExportStream::~ExportStream() {
#ifdef _WIN32
  if (open_) open_->file.cancelWriting();
#else
  if (open_) open_->discard();
#endif
}

bool ExportStream::write(const QByteArray& bytes) {
  if (!failure_.isEmpty() || finished_) return false;
  if (!open_) {
    if (sameFileAmong(path_, rules_.inputs)) {
      failure_ = kOneOfTheFilesLoaded.toString();
      return false;
    }
    open_ = std::make_unique<Open>(path_);
#ifdef _WIN32
    if (!open_->file.open(QIODevice::WriteOnly)) failure_ = open_->file.errorString();
#else
    if (const int error = open_->start(rules_.interrupted); error != 0)
      failure_ = qt_error_string(error);
#endif
    if (!failure_.isEmpty()) {
      open_.reset();
      return false;
    }
  }
#ifdef _WIN32
  if (open_->file.write(bytes) != bytes.size()) failure_ = open_->file.errorString();
#else
  if (const int error = open_->write(bytes, rules_.interrupted); error != 0) {
    failure_ = qt_error_string(error);
    open_->discard();
  }
#endif
  return failure_.isEmpty();
}

QString ExportStream::finish() {
  if (finished_) return failure_;
  if (!open_) write({});
  finished_ = true;
  if (!failure_.isEmpty() || !open_) return failure_;
#ifdef _WIN32
  if (!open_->file.commit()) failure_ = open_->file.errorString();
#else
  if (const int error = open_->finish(); error != 0) failure_ = qt_error_string(error);
#endif
  open_.reset();
  return failure_;
}

QString exportPath(const QString& inputPath, const QString& extension) {
  qsizetype nameStart = inputPath.size();
  while (nameStart > 0 && !isSeparator(inputPath.at(nameStart - 1))) --nameStart;
  const qsizetype dot = inputPath.lastIndexOf(u'.');
  const QString base = dot >= nameStart ? inputPath.left(dot) : inputPath;
  return QDir::toNativeSeparators(base + extension);
}

QString writeFileBytes(const QString& path, const QByteArray& bytes, const WriteRules& rules) {
  ExportStream stream(path, rules);
  stream.write(bytes);
  return stream.finish();
}

ExportResult exportResult(const QString& path, const QString& reason) {
  const QString shownPath = QDir::toNativeSeparators(shownFileName(path));
  if (reason.isEmpty()) return {true, shownPath + QStringLiteral(" has been written")};
  return {false, shownPath + QStringLiteral(" could not be written: ") + reason};
}

ExportResult writeExportFile(const QString& path, const QByteArray& bytes,
                             const WriteRules& rules) {
  return exportResult(path, writeFileBytes(path, bytes, rules));
}

}  // namespace kwel
