// SPDX-License-Identifier: GPL-3.0-or-later
// The file the viewer's settings live in, and the rule that keeps an
// oversized one from being read: QSettings reads a file whole at start, and
// a settings file swollen to hundreds of megabytes (by a fault or by hand)
// would cost seconds and its size many times over before the window shows.
#pragma once

#include <QString>

namespace kwel {

// More than the settings ever need: eight recent loads of long lists.
inline constexpr qint64 kLargestSettingsFile = 1024 * 1024;

// Where QSettings keeps the program's own settings (its organisation and
// application names set) on this system: <config folder>/kwel/<name>.conf.
QString programSettingsPath();

struct SettingsFileCheck {
  bool tooLarge = false;  // the file was larger than kLargestSettingsFile
  QString setAsidePath;   // where it went; empty when it could not be moved
  QString error;          // the system's reason then
};

// A file at path larger than kLargestSettingsFile is renamed to
// "<path>.bad" (replacing an older one) before anything reads it.
SettingsFileCheck setAsideLargeSettings(const QString& path);

// The status text of a set-aside file (or of one that could not be moved),
// naming it; empty when the file was fine.
QString settingsFileText(const QString& path, const SettingsFileCheck& check);

}  // namespace kwel
