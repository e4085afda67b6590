// SPDX-License-Identifier: GPL-3.0-or-later
// Where an export goes and how it gets there: the path beside the capture,
// and a write that either replaces the file whole or leaves it alone.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kwel {

// The status when no capture has been loaded yet.
inline constexpr QStringView kNoInputFile = u"no input file";

// inputPath with its file name's extension replaced by extension (".csv"):
// cut at the last "." of the file name, never in a folder; a name without
// "." gets the extension appended. In the platform's separators.
QString exportPath(const QString& inputPath, const QString& extension);

// The reason a write onto one of WriteRules::inputs is refused.
inline constexpr QStringView kOneOfTheFilesLoaded = u"it is one of the files loaded";

struct WriteRules {
  // The files of the load the export comes from: writing onto one of them
  // (by any name, link or hard link) is refused and nothing is written.
  QStringList inputs;
  // Asked when a write is kept waiting by a signal (a FIFO without a
  // reader, a pipe that is full): true gives up, as a failed write does.
  std::function<bool()> interrupted;
};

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
QString writeFileBytes(const QString& path, const QByteArray& bytes, const WriteRules& rules = {});

// An export too large to hold in memory, written piece by piece as it is
// made, the way writeFileBytes writes: a file is only replaced by finish(),
// and one dropped unfinished is left as it was, with no temporary file
// behind. A device or a pipe gets the pieces as they come. Nothing is
// opened before the first piece or finish().
class ExportStream {
 public:
  explicit ExportStream(const QString& path, WriteRules rules = {});
  ~ExportStream();
  ExportStream(const ExportStream&) = delete;
  ExportStream& operator=(const ExportStream&) = delete;

  // False once a piece could not be written; the rest are then ignored.
  bool write(const QByteArray& bytes);
  // Puts the export in place. The system's reason, empty when written.
  QString finish();

 private:
  struct Open;
  QString path_;
  WriteRules rules_;
  std::unique_ptr<Open> open_;
  QString failure_;
  bool finished_ = false;
};

struct ExportResult {
  bool ok = false;
  QString status;  // "<path> has been written" or "<path> could not be written: <reason>"
};

// The status of writing path, given writeFileBytes's reason.
ExportResult exportResult(const QString& path, const QString& reason);

// writeFileBytes with the status for the status line or the terminal.
ExportResult writeExportFile(const QString& path, const QByteArray& bytes,
                             const WriteRules& rules = {});

}  // namespace kwel
