// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV file of every record of the load: one column per parameter,
// semicolon after every field, CR LF line ends, Latin-1.
#pragma once

#include <functional>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "decode/record_store.h"
#include "model/export_file.h"
#include "model/parameter_panel.h"

namespace kwel {

// The panel's 103 row names, the CSV's column heads.
QStringList panelNames(const ParameterPanel& panel);

// The header line: the names, each followed by ";", then CR LF.
QByteArray csvHeader(const QStringList& names);
// One record's line, every value in the two-decimal form.
QByteArray csvLine(const TelemetryRecord& record, char decimalSeparator);

// The whole file: the header of names, then records 1..recordCount with
// every value in the two-decimal form.
QByteArray csvText(const QStringList& names, const RecordStore& store, char decimalSeparator);

// csvText handed to write in pieces of about kCsvPieceBytes, for an output
// that need not hold the whole file (standard output): the memory stays
// small and a reader sees the first lines at once. Stops when write returns
// false; returns what the last write returned.
inline constexpr qsizetype kCsvPieceBytes = qsizetype{1} << 16;
bool writeCsvPieces(const QStringList& names, const RecordStore& store, char decimalSeparator,
                    const std::function<bool(const QByteArray&)>& write);

// Writes csvText beside inputPath (exportPath with ".csv") and returns the
// outcome and its status text; "no input file" when inputPath is empty.
// Never over one of loadInputs, the files the records come from.
ExportResult exportCsv(const QString& inputPath, const QStringList& names, const RecordStore& store,
                       const QLocale& locale = QLocale(), const QStringList& loadInputs = {});

}  // namespace kwel
