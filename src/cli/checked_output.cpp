// SPDX-License-Identifier: GPL-3.0-or-later
// The checked writes of kwel-decode.
#include "cli/checked_output.h"

#include <cerrno>
#include <cstring>

#include "cli/console.h"

namespace kwel {

QString writeFailureText(const QString& name, int error) {
  return QStringLiteral("%1 could not be written: %2")
      .arg(name, QString::fromLocal8Bit(std::strerror(error)));
}

bool CheckedOutput::write(const QByteArray& bytes) {
  if (failed_) return false;
  errno = 0;
  if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file_) !=
      static_cast<std::size_t>(bytes.size()))
    fail();
  return !failed_;
}

bool CheckedOutput::flush() {
  if (failed_) return false;
  errno = 0;
  if (std::fflush(file_) != 0) fail();
  return !failed_;
}

void CheckedOutput::fail() {
  failed_ = true;
  // A stream may fail without saying why: a short write to a full device.
  error_ = errno != 0 ? errno : EIO;
}

bool writeStandardOutput(const QByteArray& bytes) {
  return writeStandardOutputInPieces([&bytes](const PieceWriter& write) { return write(bytes); });
}

bool writeStandardOutputInPieces(const std::function<bool(const PieceWriter&)>& make) {
  CheckedOutput output(stdout, QStringLiteral("standard output"));
  const bool ok =
      make([&output](const QByteArray& piece) { return output.write(piece); }) && output.flush();
  if (!ok && !interrupted()) printError(output.failureText());
  return ok;
}

bool reportWrite(const ExportResult& result) {
  if (result.ok) {
    printNote(result.status);
  } else if (!interrupted()) {
    printError(result.status);
  }
  return result.ok;
}

bool writeOutput(const QString& path, const QByteArray& bytes) {
  if (path == kStandardOutput) return writeStandardOutput(bytes);
  return reportWrite(writeExportFile(path, bytes, {{}, interrupted}));
}

}  // namespace kwel
