// SPDX-License-Identifier: GPL-3.0-or-later
// File-system fixtures for the tests of writing files: a device node like
// /dev/null, a FIFO with a reader, a small full disk and a file name that is
// not UTF-8. Each says why when this system cannot make it, for GTEST_SKIP.
#pragma once

#include <limits>
#include <thread>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace kwel::testing_support {

// A file name that is not valid UTF-8 (0xFF never occurs in UTF-8).
inline constexpr char kNonUtf8Name[] = "x\xff.csv";

// Makes a character device at path that works as /dev/null does (1, 3).
// Empty when made, else why not (it needs root).
QString makeNullDevice(const QString& path);

// What lstat says path is, in the words of `stat -c %F`: "regular file",
// "character special file", "fifo", "symbolic link", "directory"; "missing"
// when there is nothing.
QString fileKind(const QString& path);

// The names in folder as the file system stores them, sorted, without "."
// and "..".
QList<QByteArray> entryNames(const QString& folder);

// The bytes of the file that path names byte for byte; empty when unreadable.
QByteArray contentsOf(const QByteArray& path);

// A FIFO at path and a thread that reads it: once a writer opens it, up to
// limit bytes, then closes its end.
class FifoReader {
 public:
  explicit FifoReader(const QString& path, qsizetype limit = std::numeric_limits<qsizetype>::max());
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Why the FIFO could not be made; empty when it was.
  const QString& failure() const { return failure_; }

  // Waits for the reader and gives what it read. A reader still waiting for
  // a writer (the FIFO was never opened, or was replaced) is let go first.
  QByteArray finish();

 private:
  QByteArray keepPath_;  // a second name of the FIFO, to reach the reader
  QString failure_;
  qsizetype limit_;
  QByteArray read_;
  std::thread reader_;
};

// A 1 MiB tmpfs mounted on a temporary folder for one test, unmounted at the
// end: a disk that really runs full, as root may mount in CI.
class SmallDisk {
 public:
  SmallDisk();
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Why the disk could not be mounted; empty when it was.
  const QString& failure() const { return failure_; }
  QString path(const QString& name) const;

  // A file named "filler" takes every free byte, so that a new file cannot
  // get a single one. Empty when done, else why not.
  QString fill();

 private:
  QTemporaryDir mountPoint_;
  QString failure_;
  bool mounted_ = false;
};

}  // namespace kwel::testing_support
