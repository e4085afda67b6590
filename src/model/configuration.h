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

// The lines of a conf.ini file read as Latin-1, with CR LF or LF line ends;
// nothing when it cannot be read.
std::optional<QStringList> readConfigurationLines(const QString& path);

struct StartupSettings {
  QString imageFolder;  // prefix of screenshot file names, ends with a separator unless empty
  bool screenshotButtonVisible = true;
};

// The defaults (the executable's folder, the button shown) with
// <applicationDir>/conf.ini applied; applicationDir is normally
// QCoreApplication::applicationDirPath().
StartupSettings loadStartupSettings(const QString& applicationDir);

}  // namespace kwel
