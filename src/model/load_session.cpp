// SPDX-License-Identifier: GPL-3.0-or-later
// The load shared by the window and kwel-decode.
#include "model/load_session.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "decode/capture_reader.h"
#include "model/counted_text.h"

namespace kwel {

QString unreadableText(const UnreadableFile& file) {
  const QString path = QDir::toNativeSeparators(shownFileName(file.path));
  if (file.noFrames)
    return QStringLiteral("no frames found in %1: it is neither a capture nor network frames")
        .arg(path);
  return file.notRegularFile ? QStringLiteral("%1 is not a regular file").arg(path)
                             : QStringLiteral("%1 could not be read: %2").arg(path, file.reason);
}

QString noBeaconsText(const QStringList& paths, const QLocale& locale) {
  if (paths.size() == 1)
    return QStringLiteral("No beacons found in %1")
        .arg(QDir::toNativeSeparators(shownFileName(paths.first())));
  // A list of thousands of names would say nothing more than their number.
  constexpr qsizetype kNamed = 5;
  QStringList names;
  for (const QString& path : paths.first(std::min(kNamed, paths.size())))
    names.append(QFileInfo(shownFileName(path)).fileName());
  if (paths.size() > kNamed) names.append(QString(QChar(0x2026)));
  return QStringLiteral("No beacons found in %1 files: %2")
      .arg(locale.toString(paths.size()), names.join(QStringLiteral(", ")));
}

QString leftOutText(int count, LeftOut what, const QLocale& locale) {
  const bool beacons = what == LeftOut::Beacons;
  return QStringLiteral("%1 beyond the first %2 %3 left out")
      .arg(beacons ? countedText(count, u"beacon", u"beacons", locale)
                   : countedText(count, u"message", u"messages", locale),
           locale.toString(RecordStore::kCapacity), wasOrWere(count));
}

void LoadSession::replaceSelection(const QStringList& paths) {
  if (!paths.isEmpty()) selection_ = paths;
}

void LoadSession::setOrbit(const std::optional<OrbitContext>& context) {
  if (context) {
    orbitFill_.emplace(*context);
  } else {
    orbitFill_.reset();
  }
}

const LoadOutcome& LoadSession::load(DecodeListener& listener, const FileStarting& fileStarting,
                                     FileKinds kinds) {
  outcome_ = {};
  store_.resetRecords();
  CaptureLoad load(store_, listener);
  if (orbitFill_) {
    orbitFill_->resetSummary();
    load.setStationValueSource(&*orbitFill_);
  }
  // A copy: the list may be replaced while the files are read.
  const QStringList paths = selection_;
  for (const QString& path : paths) {
    currentInputPath_ = path;
    if (fileStarting && !fileStarting(path)) {
      outcome_.stopped = true;
      break;
    }
    const FileReadResult result = load.decodeCaptureFile(toFilesystemPath(path), kinds);
    // A file without frames is no good read either: nothing is written
    // from it, as from a file that could not be opened.
    const bool read = result.ok && !result.noFrames;
    outcome_.lastFileRead = read;
    if (hasFileNotes(result)) outcome_.noted.append({path, result});
    if (read) {
      ++outcome_.filesRead;
    } else {
      outcome_.unreadable.append(
          {path, QString::fromLocal8Bit(result.error), result.notRegularFile, result.noFrames});
    }
    if (result.stopped) {
      outcome_.stopped = true;
      break;
    }
  }
  outcome_.counts = load.counts();
  return outcome_;
}

QStringList LoadSession::filesRead() const {
  QStringList files = selection_;
  for (const UnreadableFile& file : outcome_.unreadable) files.removeOne(file.path);
  return files;
}

QStringList LoadSession::problemTexts(const QLocale& locale) const {
  QStringList texts;
  for (const UnreadableFile& file : outcome_.unreadable) texts.append(unreadableText(file));
  for (const NotedFile& file : outcome_.noted)
    texts.append(fileNotes(file.path, file.result, locale));
  if (store_.droppedCount() > 0)
    texts.append(leftOutText(store_.droppedCount(), LeftOut::Beacons, locale));
  const std::int64_t badTimes = outcome_.counts.badTimeStamps;
  if (badTimes > 0)
    texts.append(QStringLiteral("%1 %2 passed over")
                     .arg(lateTimeStampsText(badTimes, locale), wasOrWere(badTimes)));
  const std::int64_t overlong = outcome_.counts.overlongFrames;
  if (overlong > 0)
    texts.append(QStringLiteral("%1 %2 dropped")
                     .arg(overlongFramesText(overlong, locale), wasOrWere(overlong)));
  if (orbitFill_) texts.append(orbitBeaconProblems(orbitFill_->summary(), locale));
  return texts;
}

}  // namespace kwel
