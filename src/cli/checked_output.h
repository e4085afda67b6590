// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of kwel-decode's outputs: standard output or a file, with
// every short write and failed flush noticed and said as "NAME could not be
// written: reason", so that a full disk or a closed pipe never passes in
// silence.
#pragma once

#include <cstdio>
#include <functional>

#include <QByteArray>
#include <QString>

#include "model/export_file.h"

namespace kwel {

// "NAME could not be written: reason" for an errno value.
QString writeFailureText(const QString& name, int error);

// One stream; after the first failure nothing more is written to it and
// the failure is kept for failureText().
class CheckedOutput {
 public:
  CheckedOutput(std::FILE* file, QString name) : file_(file), name_(std::move(name)) {}
  // Buffered; false once this or an earlier write or flush failed.
  bool write(const QByteArray& bytes);
  bool flush();
  bool writeAndFlush(const QByteArray& bytes) { return write(bytes) && flush(); }
  bool failed() const { return failed_; }
  QString failureText() const { return writeFailureText(name_, error_); }

 private:
  void fail();

  std::FILE* file_;
  QString name_;
  bool failed_ = false;
  int error_ = 0;
};

// Writes and flushes bytes on standard output; a failure is said at once
// unless Ctrl+C came, which says its own.
bool writeStandardOutput(const QByteArray& bytes);

// The same for an output made in pieces: make hands each piece to the
// writer it is given and stops when that returns false.
using PieceWriter = std::function<bool(const QByteArray&)>;
bool writeStandardOutputInPieces(const std::function<bool(const PieceWriter&)>& make);

// Says how a file's write went; an interrupted one is said at the end.
bool reportWrite(const ExportResult& result);

// Writes an export to a file (reporting its status) or to standard output
// ("-"). Ctrl+C ends a wait for a FIFO's reader.
bool writeOutput(const QString& path, const QByteArray& bytes);

}  // namespace kwel
