// The load shared by the window and kwel-decode.
#include "model/load_session.h"

#include <QDir>

#include "decode/capture_reader.h"

namespace kwel {

QString unreadableText(const UnreadableFile& file) {
  return QStringLiteral("%1 could not be read: %2")
      .arg(QDir::toNativeSeparators(shownFileName(file.path)), file.reason);
}

QString leftOutText(int count, const QLocale& locale) {
  return (count == 1 ? QStringLiteral("%1 beacon beyond the first %2 was left out")
                     : QStringLiteral("%1 beacons beyond the first %2 were left out"))
      .arg(locale.toString(count), locale.toString(RecordStore::kCapacity));
}

void LoadSession::replaceSelection(const QStringList& paths) {
  if (!paths.isEmpty()) selection_ = paths;
}

const LoadOutcome& LoadSession::load(DecodeListener& listener, const FileStarting& fileStarting) {
  outcome_ = {};
  store_.resetRecords();
  CaptureLoad load(store_, listener);
  // A copy: the list may be replaced while the files are read.
  const QStringList paths = selection_;
  for (const QString& path : paths) {
    currentInputPath_ = path;
    if (fileStarting && !fileStarting(path)) {
      outcome_.stopped = true;
      break;
    }
    const FileReadResult result = load.decodeCaptureFile(toFilesystemPath(path));
    outcome_.lastFileRead = result.ok;
    if (result.ok) {
      ++outcome_.filesRead;
    } else {
      outcome_.unreadable.append({path, QString::fromLocal8Bit(result.error)});
    }
    if (result.stopped) {
      outcome_.stopped = true;
      break;
    }
  }
  return outcome_;
}

QStringList LoadSession::problemTexts(const QLocale& locale) const {
  QStringList texts;
  for (const UnreadableFile& file : outcome_.unreadable) texts.append(unreadableText(file));
  if (store_.droppedCount() > 0) texts.append(leftOutText(store_.droppedCount(), locale));
  return texts;
}

}  // namespace kwel
