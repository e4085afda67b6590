// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a file's findings.
#include "model/file_notes.h"

#include <QDir>

#include "model/file_names.h"

namespace kwel {

bool hasFileNotes(const FileReadResult& result) {
  return result.skippedEntries > 0 || result.cutShort || result.networkTextWithFend;
}

QStringList fileNotes(const QString& path, const FileReadResult& result, const QLocale& locale) {
  QStringList notes;
  const QString shown = QDir::toNativeSeparators(shownFileName(path));
  if (result.skippedEntries > 0) {
    const bool one = result.skippedEntries == 1;
    const QString what = result.kind == InputKind::NetworkJson
                             ? (one ? QStringLiteral("object") : QStringLiteral("objects"))
                             : (one ? QStringLiteral("line") : QStringLiteral("lines"));
    notes.append(
        QStringLiteral("%1: %2 %3 could not be read")
            .arg(shown, locale.toString(static_cast<qlonglong>(result.skippedEntries)), what));
  }
  if (result.cutShort)
    notes.append(QStringLiteral("%1: the file ends inside its JSON array").arg(shown));
  if (result.networkTextWithFend)
    notes.append(
        QStringLiteral("%1: holds FEND bytes, so it was read as a capture, not as network text")
            .arg(shown));
  return notes;
}

}  // namespace kwel
