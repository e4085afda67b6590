// The selection list and its batch load.
#include "file_selection.h"

#include <QFile>

#include "capture_reader.h"

namespace kwel {

std::filesystem::path toFilesystemPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  // The bytes the file system stores, which need not be UTF-8.
  const QByteArray encoded = QFile::encodeName(path);
  return std::filesystem::path(
      std::string(encoded.constData(), static_cast<std::size_t>(encoded.size())));
#endif
}

void FileSelection::replaceSelection(const QStringList& paths) {
  if (!paths.isEmpty()) selection_ = paths;
}

LoadOutcome FileSelection::loadSelectedFiles(RecordStore& store, DecodeListener& listener,
                                             const FileStarting& fileStarting, FileKinds kinds) {
  LoadOutcome outcome;
  CaptureLoad load(store, listener);
  // A copy: the list may be replaced while the files are read.
  const QStringList paths = selection_;
  for (const QString& path : paths) {
    currentInputPath_ = path;
    if (fileStarting && !fileStarting(path)) {
      outcome.stopped = true;
      break;
    }
    const FileReadResult result = load.decodeCaptureFile(toFilesystemPath(path), kinds);
    if (!result.ok)
      outcome.unreadable.append(
          {path, QString::fromLocal8Bit(result.error), result.notRegularFile});
    if (result.stopped) {
      outcome.stopped = true;
      break;
    }
  }
  return outcome;
}

}  // namespace kwel
