// SPDX-License-Identifier: GPL-3.0-or-later
// Setting aside an oversized settings file before QSettings reads it.
#include "model/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include "model/configuration.h"
#include "model/file_names.h"

namespace kwel {

QString programSettingsPath() {
  // As QSettings names it, organisation and all.
  QString organisation = QCoreApplication::organizationName();
  if (organisation.isEmpty()) organisation = QStringLiteral("Unknown Organization");
  return configHome() + u'/' + organisation + u'/' + QCoreApplication::applicationName() +
         QStringLiteral(".conf");
}

SettingsFileCheck setAsideLargeSettings(const QString& path) {
  SettingsFileCheck check;
  const QFileInfo info(path);
  if (!info.exists() || info.size() <= kLargestSettingsFile) return check;
  check.tooLarge = true;
  const QString aside = path + QStringLiteral(".bad");
  std::error_code error;
  // rename() replaces an older .bad in one step.
  std::filesystem::rename(toFilesystemPath(path), toFilesystemPath(aside), error);
  if (error) {
    check.error = QString::fromLocal8Bit(error.message());
  } else {
    check.setAsidePath = aside;
  }
  return check;
}

QString settingsFileText(const QString& path, const SettingsFileCheck& check) {
  if (!check.tooLarge) return {};
  const QString shown = QDir::toNativeSeparators(path);
  if (check.setAsidePath.isEmpty())
    return QStringLiteral(
               "%1 is larger than 1 MiB and could not be set aside: %2; "
               "the settings are not used in this run")
        .arg(shown, check.error);
  return QStringLiteral(
             "%1 was larger than 1 MiB: it was set aside as %2, and the settings "
             "start afresh")
      .arg(shown, QDir::toNativeSeparators(check.setAsidePath));
}

}  // namespace kwel
