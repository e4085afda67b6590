// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up settings from conf.ini.
#include "model/configuration.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include "decode/input_file.h"
#include "model/file_names.h"

namespace kwel {
namespace {

// Only spaces count as padding in conf.ini; a tab is part of key or value.
QString trimSpaces(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin) == u' ') ++begin;
  while (end > begin && text.at(end - 1) == u' ') --end;
  return text.mid(begin, end - begin).toString();
}

bool endsWithSeparator(const QString& folder) {
  return folder.endsWith(u'/') || (QDir::separator() == u'\\' && folder.endsWith(u'\\'));
}

}  // namespace

ConfigurationUpdate readConfiguration(const QStringList& lines) {
  ConfigurationUpdate update;
  for (const QString& line : lines) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) continue;
    const QString key = trimSpaces(QStringView(line).left(equals));
    const QString value = trimSpaces(QStringView(line).mid(equals + 1));
    if (key.compare(u"IMAGE_PATH", Qt::CaseInsensitive) == 0) {
      // A folder named without its final separator still means that folder.
      update.imageFolder =
          value.isEmpty() || endsWithSeparator(value) ? value : value + QDir::separator();
    } else if (key.compare(u"SCREENSHOT", Qt::CaseInsensitive) == 0) {
      update.screenshotButtonVisible = value.compare(u"YES", Qt::CaseInsensitive) == 0;
    }
  }
  return update;
}

std::optional<ConfigurationLines> readConfigurationLines(const QString& path) {
  InputFile file(toFilesystemPath(path), FileKinds::RegularOnly);
  if (!file.isOpen()) return std::nullopt;
  // One byte beyond the limit tells a longer file from one of exactly 64 KiB.
  QByteArray bytes(kLongestConfiguration + 1, Qt::Uninitialized);
  qsizetype filled = 0;
  while (filled < bytes.size()) {
    const std::span<const std::uint8_t> got =
        file.read({reinterpret_cast<std::uint8_t*>(bytes.data()) + filled,
                   static_cast<std::size_t>(bytes.size() - filled)});
    if (got.empty()) break;
    filled += static_cast<qsizetype>(got.size());
  }
  if (!file.error().empty()) return std::nullopt;
  bytes.truncate(filled);

  ConfigurationLines result;
  if (bytes.size() > kLongestConfiguration) {
    result.cut = true;
    // Half a line is left out: a path cut short must not become the folder.
    bytes.truncate(bytes.lastIndexOf('\n', kLongestConfiguration - 1) + 1);
  }
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);

  if (text.isEmpty()) return result;
  result.lines = text.split(u'\n');
  if (text.endsWith(u'\n')) result.lines.removeLast();  // the last line end opens no line
  for (QString& line : result.lines) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  return result;
}

QString configHome() {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // Qt takes $XDG_CONFIG_HOME as it is, relative or not.
  if (QDir::isRelativePath(location)) return QDir::homePath() + QStringLiteral("/.config");
  return location;
}

QString userConfigFolder() {
  return QDir(configHome()).filePath(QStringLiteral("kwel"));
}

QString defaultLimitsPath() {
  return limitsPathIn(userConfigFolder());
}

QString limitsPathIn(const QString& configFolder) {
  return QDir(configFolder).filePath(QStringLiteral("limits.csv"));
}

StartupSettings loadStartupSettings(const QString& applicationDir, const QString& userConfigDir) {
  StartupSettings settings;
  settings.imageFolder = QDir::toNativeSeparators(
      endsWithSeparator(applicationDir) ? applicationDir : applicationDir + u'/');
  QString path = QDir(applicationDir).filePath(QStringLiteral("conf.ini"));
  if (!userConfigDir.isEmpty() && !QFileInfo::exists(path))
    path = QDir(userConfigDir).filePath(QStringLiteral("conf.ini"));
  const std::optional<ConfigurationLines> read = readConfigurationLines(path);
  if (!read) return settings;
  settings.configurationPath = path;
  if (read->cut) settings.cutConfiguration = path;
  const ConfigurationUpdate update = readConfiguration(read->lines);
  if (update.imageFolder) settings.imageFolder = *update.imageFolder;
  if (update.screenshotButtonVisible)
    settings.screenshotButtonVisible = *update.screenshotButtonVisible;
  return settings;
}

}  // namespace kwel
