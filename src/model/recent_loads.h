// SPDX-License-Identifier: GPL-3.0-or-later
// What the viewer remembers across runs: the recent loads for "Recent
// Files" and the Open dialog's folder. Kept in a QSettings the caller gives;
// Qt Core only.
#pragma once

#include <optional>

#include <QList>
#include <QSettings>
#include <QStringList>

namespace kwel {

inline constexpr int kRecentLoadCount = 8;

// The load first, an earlier entry of the same files taken out, at most
// kRecentLoadCount entries.
QList<QStringList> withRecentLoad(QList<QStringList> loads, const QStringList& paths);

// A menu entry's text: "a.kss", or "a.kss and 2 more".
QString recentLoadText(const QStringList& paths);

// The first file of the load that no longer exists as a file; empty when
// every one does.
QString missingFileOf(const QStringList& paths);

// Read back as written; an entry without paths and anything beyond
// kRecentLoadCount are left out. File names keep bytes that are not UTF-8.
// (Reading an array moves the settings' group and back.)
QList<QStringList> readRecentLoads(QSettings& settings);
void writeRecentLoads(QSettings& settings, const QList<QStringList>& loads);

QString readOpenFolder(const QSettings& settings);
void writeOpenFolder(QSettings& settings, const QString& folder);

}  // namespace kwel
