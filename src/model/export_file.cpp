// The path beside the capture and the all-or-nothing write of an export.
#include "model/export_file.h"

#include <QDir>
#include <QSaveFile>

namespace kwel {
namespace {

bool isSeparator(QChar c) {
  // Qt paths use "/" everywhere; Windows also knows "\".
  return c == u'/' || (QDir::separator() == u'\\' && c == u'\\');
}

}  // namespace

QString exportPath(const QString& inputPath, const QString& extension) {
  qsizetype nameStart = inputPath.size();
  while (nameStart > 0 && !isSeparator(inputPath.at(nameStart - 1))) --nameStart;
  const qsizetype dot = inputPath.lastIndexOf(u'.');
  const QString base = dot >= nameStart ? inputPath.left(dot) : inputPath;
  return QDir::toNativeSeparators(base + extension);
}

ExportResult writeExportFile(const QString& path, const QByteArray& bytes) {
  const QString shownPath = QDir::toNativeSeparators(path);
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
    return {true, shownPath + QStringLiteral(" has been written")};
  return {false, shownPath + QStringLiteral(" could not be written: ") + file.errorString()};
}

}  // namespace kwel
