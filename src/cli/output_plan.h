// SPDX-License-Identifier: GPL-3.0-or-later
// Which outputs a run writes and where, and the outputs that would spoil
// each other or a capture, found before anything is read.
#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "cli/options.h"
#include "model/file_identity.h"

namespace kwel {

// Where the CSV goes, if anywhere. Live, standard output carries it unless
// something else was asked for; from files, it goes beside the last capture
// when no output is named.
std::optional<QString> csvOutput(const Options& options);

// One output of the run: the option that asks for it and its path, "-" for
// standard output (which --messages, --check-limits and --passes always
// take).
struct NamedOutput {
  QString option;
  QString path;
};

QList<NamedOutput> plannedOutputs(const Options& options);

// The files the run reads: the captures, the element file and the limits
// file (the default one too).
QList<ReadFile> readFiles(const Options& options);

// Outputs that would spoil each other or what is read, as a usage error: two
// on standard output would be interleaved, two in one file (by any name or
// link) would leave only the last, and one that is a file read (a capture,
// the element or the limits file) destroys it.
std::optional<QString> outputClash(const QList<NamedOutput>& outputs,
                                   const QList<ReadFile>& inputs);

// A file that already holds something (a live CSV would replace it line by line).
bool isNonEmptyFile(const QString& path);

}  // namespace kwel
