// SPDX-License-Identifier: GPL-3.0-or-later
// What the load says about a file it could read but not whole: lines or JSON
// elements of network text that were skipped, a JSON array cut short, or
// network text read as a capture because it holds FEND bytes. One text per
// finding, naming the file; the load itself goes on.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include "decode/capture_reader.h"

namespace kwel {

// A file of a load that has something to say.
struct NotedFile {
  QString path;
  FileReadResult result;
};

bool hasFileNotes(const FileReadResult& result);

// E.g. "/data/frames.txt: 3 lines could not be read". Numbers as locale
// writes them.
QStringList fileNotes(const QString& path, const FileReadResult& result,
                      const QLocale& locale = QLocale::c());

}  // namespace kwel
