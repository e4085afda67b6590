// Where an export goes and how it gets there: the path beside the capture,
// and a write that either replaces the file whole or leaves it alone.
#pragma once

#include <QByteArray>
#include <QString>

namespace kwel {

// The status when no capture has been loaded yet.
inline constexpr QStringView kNoInputFile = u"no input file";

// inputPath with its file name's extension replaced by extension (".csv"):
// cut at the last "." of the file name, never in a folder; a name without
// "." gets the extension appended. In the platform's separators.
QString exportPath(const QString& inputPath, const QString& extension);

struct ExportResult {
  bool ok = false;
  QString status;  // "<path> has been written" or "<path> could not be written: <reason>"
};

// Writes bytes to path through a temporary file that replaces the old one
// only when everything was written.
ExportResult writeExportFile(const QString& path, const QByteArray& bytes);

}  // namespace kwel
