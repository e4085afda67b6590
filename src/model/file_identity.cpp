// SPDX-License-Identifier: GPL-3.0-or-later
// Which file a name leads to: device and inode after the links.
#include "model/file_identity.h"

#include <filesystem>

#include <sys/stat.h>

#include "model/file_names.h"

namespace kwel {
namespace {

namespace fs = std::filesystem;

// A link that points nowhere leads to the name a write would create.
fs::path afterDanglingLinks(fs::path name) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(name, error))) break;
    const fs::path target = fs::read_symlink(name, error);
    if (error) break;
    name = target.is_absolute() ? target : name.parent_path() / target;
  }
  return name;
}

}  // namespace

FileIdentity FileIdentity::of(const QString& path) {
  FileIdentity identity;
  const fs::path name = toFilesystemPath(path);
#ifdef _WIN32
  // No inodes to compare: the full path stands for the file.
  std::error_code error;
  identity.name_ =
      QString::fromStdWString(fs::weakly_canonical(fs::absolute(name, error), error).wstring())
          .toLower()
          .toUtf8();
#else
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0) {
    identity.exists_ = true;
    identity.characterDevice_ = S_ISCHR(status.st_mode);
    identity.device_ = status.st_dev;
    identity.inode_ = status.st_ino;
    return identity;
  }
  const fs::path created = afterDanglingLinks(name);
  const fs::path folder = created.has_parent_path() ? created.parent_path() : fs::path(".");
  if (::stat(folder.c_str(), &status) == 0) {
    identity.device_ = status.st_dev;
    identity.inode_ = status.st_ino;
    identity.name_ = QByteArray::fromStdString(created.filename().native());
  } else {
    std::error_code error;
    identity.name_ =
        QByteArray::fromStdString(fs::absolute(created, error).lexically_normal().native());
  }
#endif
  return identity;
}

FileIdentity FileIdentity::ofDescriptor([[maybe_unused]] int descriptor) {
  FileIdentity identity;
#ifndef _WIN32
  struct stat status {};
  if (::fstat(descriptor, &status) == 0) {
    identity.exists_ = true;
    identity.characterDevice_ = S_ISCHR(status.st_mode);
    identity.device_ = status.st_dev;
    identity.inode_ = status.st_ino;
    return identity;
  }
#endif
  // Unknown: a name no path can have.
  identity.name_ = QByteArrayLiteral("\0descriptor");
  return identity;
}

bool FileIdentity::isSameFileAs(const FileIdentity& other) const {
  if (characterDevice_ || other.characterDevice_) return false;
  return exists_ == other.exists_ && device_ == other.device_ && inode_ == other.inode_ &&
         name_ == other.name_;
}

std::optional<QString> sameFileAmong(const QString& path, const QStringList& files) {
  const FileIdentity identity = FileIdentity::of(path);
  for (const QString& file : files)
    if (identity.isSameFileAs(FileIdentity::of(file))) return file;
  return std::nullopt;
}

std::optional<QString> outputOverReadFile(const QString& shownOutput, const FileIdentity& output,
                                          const QList<ReadFile>& files) {
  for (const ReadFile& file : files)
    if (output.isSameFileAs(FileIdentity::of(file.path)))
      return QStringLiteral("the output %1 is also %2 to read").arg(shownOutput, file.role);
  return std::nullopt;
}

}  // namespace kwel
