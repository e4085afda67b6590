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

// Writes bytes to path, which is spelled as decodeFileName spells it:
// - a regular file, or a name not yet taken, gets a temporary file in its
//   folder that is renamed over it only when every byte is on disk; an old
//   file keeps its permissions;
// - a symbolic link is followed (chains and relative links too) and the file
//   it ends at is replaced that way, the link staying a link;
// - anything else that exists (a device, a FIFO, a terminal) is written in
//   place and never replaced.
// On failure nothing is left behind and an old file is kept byte for byte.
// Returns the system's reason ("No space left on device"), empty when written.
QString writeFileBytes(const QString& path, const QByteArray& bytes);

struct ExportResult {
  bool ok = false;
  QString status;  // "<path> has been written" or "<path> could not be written: <reason>"
};

// writeFileBytes with the status for the status line or the terminal.
ExportResult writeExportFile(const QString& path, const QByteArray& bytes);

}  // namespace kwel
