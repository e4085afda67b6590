// The selection list and its batch load.
#include "model/file_selection.h"

#include "decode/capture_reader.h"
#include "model/file_names.h"

namespace kwel {

void FileSelection::replaceSelection(const QStringList& paths) {
  if (!paths.isEmpty()) selection_ = paths;
}

LoadOutcome FileSelection::loadSelectedFiles(RecordStore& store, DecodeListener& listener,
                                             const FileStarting& fileStarting) {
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
    const FileReadResult result = load.decodeCaptureFile(toFilesystemPath(path));
    if (!result.ok) outcome.unreadable.append({path, QString::fromLocal8Bit(result.error)});
    if (result.stopped) {
      outcome.stopped = true;
      break;
    }
  }
  return outcome;
}

}  // namespace kwel
