// Start-up settings from conf.ini.
#include "model/configuration.h"

#include <QDir>
#include <QFile>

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

std::optional<QStringList> readConfigurationLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  QStringList lines;
  if (bytes.isEmpty()) return lines;
  QList<QByteArray> rawLines = bytes.split('\n');
  if (bytes.endsWith('\n')) rawLines.removeLast();  // the last line end opens no line
  for (QByteArray& line : rawLines) {
    if (line.endsWith('\r')) line.chop(1);
    lines.append(QString::fromLatin1(line));
  }
  return lines;
}

StartupSettings loadStartupSettings(const QString& applicationDir) {
  StartupSettings settings;
  settings.imageFolder = QDir::toNativeSeparators(
      endsWithSeparator(applicationDir) ? applicationDir : applicationDir + u'/');
  const std::optional<QStringList> lines =
      readConfigurationLines(QDir(applicationDir).filePath(QStringLiteral("conf.ini")));
  if (!lines) return settings;
  const ConfigurationUpdate update = readConfiguration(*lines);
  if (update.imageFolder) settings.imageFolder = *update.imageFolder;
  if (update.screenshotButtonVisible)
    settings.screenshotButtonVisible = *update.screenshotButtonVisible;
  return settings;
}

}  // namespace kwel
