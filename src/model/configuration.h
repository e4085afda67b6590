// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up settings from conf.ini beside the executable: the folder for
// screenshots and whether the screenshot button is shown.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace kwel {

// What the lines of conf.ini change; a setting no line names stays empty.
struct ConfigurationUpdate {
  std::optional<QString> imageFolder;
  std::optional<bool> screenshotButtonVisible;
};

// Reads the settings from the lines of the file (line ends already removed):
// empty lines and lines starting with "#" are skipped, and so are lines
// without "="; the first "=" splits key and value, spaces (not tabs) are
// trimmed from both; later lines override earlier ones. Keys and the
// SCREENSHOT value ignore case; the IMAGE_PATH value keeps its case and gets
// a final separator when it is not empty and has none.
ConfigurationUpdate readConfiguration(const QStringList& lines);

// conf.ini is read only this far; nobody writes a longer one by hand.
inline constexpr qsizetype kLongestConfiguration = 64 * 1024;

struct ConfigurationLines {
  QStringList lines;
  // The file is longer than kLongestConfiguration: the lines are those that
  // end within it.
  bool cut = false;
};

// The lines of a conf.ini file, with CR LF or LF line ends, read as UTF-8
// (a byte-order mark at the start skipped), or as Latin-1 when they are not
// valid UTF-8. Nothing when it cannot be read or is not a regular file (a
// FIFO, or a link to a device, is never opened).
std::optional<ConfigurationLines> readConfigurationLines(const QString& path);

struct StartupSettings {
  QString imageFolder;  // prefix of screenshot file names, ends with a separator unless empty
  bool screenshotButtonVisible = true;
  QString cutConfiguration;   // the path of conf.ini when it was cut; empty otherwise
  QString configurationPath;  // the conf.ini read; empty when there was none
};

// The defaults (the executable's folder, the button shown) with
// <applicationDir>/conf.ini applied, or, when there is none there (an
// installed program in /usr/bin), <userConfigDir>/conf.ini. applicationDir
// is normally QCoreApplication::applicationDirPath(), userConfigDir
// userConfigFolder().
StartupSettings loadStartupSettings(const QString& applicationDir,
                                    const QString& userConfigDir = {});

// The folder of the user's configuration for all programs: $XDG_CONFIG_HOME,
// or ~/.config when it is not set, empty or relative (the base directory
// specification has a relative one ignored: it would name another folder
// in each working folder).
QString configHome();

// The user's configuration folder of the program, e.g. ~/.config/kwel.
QString userConfigFolder();

// The limits file read when no other is chosen: limits.csv in
// userConfigFolder() ($XDG_CONFIG_HOME/kwel). Without it no limits apply.
QString defaultLimitsPath();
// The same in another configuration folder.
QString limitsPathIn(const QString& configFolder);

}  // namespace kwel
