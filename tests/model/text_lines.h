// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the export tests: a written file's bytes and its CR LF lines.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace kwel::testing_support {

// The lines of a text whose every line, the last included, ends in CR LF.
inline QList<QByteArray> linesOf(const QByteArray& text) {
  EXPECT_TRUE(text.endsWith("\r\n"));
  QList<QByteArray> lines = text.split('\n');
  lines.removeLast();
  for (QByteArray& line : lines) {
    EXPECT_TRUE(line.endsWith('\r'));
    line.chop(1);
  }
  return lines;
}

inline QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace kwel::testing_support
