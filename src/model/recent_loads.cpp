// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's remembered state in QSettings.
#include "model/recent_loads.h"

#include <algorithm>

#include <QFileInfo>

#include "decode/parameter_table.h"
#include "model/file_names.h"

namespace kwel {

namespace {

const QString kRecentKey = QStringLiteral("recentLoads");
const QString kPathsKey = QStringLiteral("paths");
const QString kOpenFolderKey = QStringLiteral("open/folder");

// Names are stored as their bytes: a QString with a kept byte would not
// survive the settings file.
QVariant storedName(const QString& path) {
  return encodeFileName(path);
}

QString nameOf(const QVariant& stored) {
  return decodeFileName(stored.toByteArray());
}

}  // namespace

QList<QStringList> withRecentLoad(QList<QStringList> loads, const QStringList& paths) {
  if (paths.isEmpty()) return loads;
  loads.removeAll(paths);
  loads.prepend(paths);
  while (loads.size() > kRecentLoadCount) loads.removeLast();
  return loads;
}

QString recentLoadText(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  const QString first = shownFileName(QFileInfo(paths.first()).fileName());
  if (paths.size() == 1) return first;
  return QStringLiteral("%1 and %2 more").arg(first).arg(paths.size() - 1);
}

QString missingFileOf(const QStringList& paths) {
  for (const QString& path : paths)
    if (!QFileInfo(path).isFile()) return path;
  return {};
}

QList<QStringList> readRecentLoads(QSettings& settings) {
  QList<QStringList> loads;
  const int count = std::min(settings.beginReadArray(kRecentKey), kRecentLoadCount);
  for (int k = 0; k < count; ++k) {
    settings.setArrayIndex(k);
    const QVariant stored = settings.value(kPathsKey);
    // A list of one is read back as its one value.
    const QVariantList names =
        stored.typeId() == QMetaType::QVariantList ? stored.toList() : QVariantList{stored};
    QStringList paths;
    for (const QVariant& name : names)
      if (!name.toByteArray().isEmpty()) paths.append(nameOf(name));
    if (!paths.isEmpty()) loads.append(paths);
  }
  settings.endArray();
  return loads;
}

void writeRecentLoads(QSettings& settings, const QList<QStringList>& loads) {
  settings.remove(kRecentKey);
  settings.beginWriteArray(kRecentKey, static_cast<int>(loads.size()));
  for (int k = 0; k < loads.size(); ++k) {
    settings.setArrayIndex(k);
    QVariantList paths;
    for (const QString& path : loads[k]) paths.append(storedName(path));
    settings.setValue(kPathsKey, paths);
  }
  settings.endArray();
}

QString readOpenFolder(const QSettings& settings) {
  return nameOf(settings.value(kOpenFolderKey));
}

void writeOpenFolder(QSettings& settings, const QString& folder) {
  settings.setValue(kOpenFolderKey, storedName(folder));
}

}  // namespace kwel
