// SPDX-License-Identifier: GPL-3.0-or-later
// Which file a name leads to, so that an output is never written over one of
// the files being read, or over another output: by device and inode after
// the symbolic links, whatever the spelling, link or hard link.
#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kwel {

// Symbolic links followed in a row: as many as the kernel follows before it
// gives up with ELOOP.
inline constexpr int kMaxLinks = 40;

class FileIdentity {
 public:
  // The file path leads to after its links. A name not yet taken is known
  // by its folder and its own name, where a write would create it.
  static FileIdentity of(const QString& path);
  // The file behind an open descriptor, such as standard output's.
  static FileIdentity ofDescriptor(int descriptor);

  // A character device (a terminal, /dev/null) takes any number of readers
  // and writers without harm and is never the same file as anything.
  bool isSameFileAs(const FileIdentity& other) const;

 private:
  bool exists_ = false;
  bool characterDevice_ = false;
  // The file's own, or for a name not yet taken its folder's (0 when even
  // that is not found: name_ is then the whole absolute path).
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
  QByteArray name_;  // a name not yet taken, within its folder
};

// The first of files that is the same file as path.
std::optional<QString> sameFileAmong(const QString& path, const QStringList& files);

// A file a run reads, and what it is to the person who named it: "a
// capture", "the element file", "the limits file", "the settings file".
struct ReadFile {
  QString role;
  QString path;
};

// The error of an output that is one of files (shownOutput names it):
// "the output OUT is also the element file to read"; nothing when it is
// none of them.
std::optional<QString> outputOverReadFile(const QString& shownOutput, const FileIdentity& output,
                                          const QList<ReadFile>& files);

}  // namespace kwel
