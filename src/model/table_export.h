// SPDX-License-Identifier: GPL-3.0-or-later
// The table file for spreadsheets and data tools: comma-separated, UTF-8,
// quoted as RFC 4180 requires, CR LF line ends. A header of machine-friendly
// names, then one line per beacon:
//
//   beacon, received_utc, azimuth_deg, elevation_deg, illumination_pct,
//   station_values, then parameters 0..99 under their kParameterColumns names
//
// station_values says where the three before it came from: "station" (a
// station frame), "orbit" (computed from orbital elements) or empty (none).
//
// Numbers with "." and every digit they need to read back exactly; the
// reception time and the last-heard dates in ISO 8601 UTC
// (2014-01-19T10:54:15.123Z), empty when unknown; callsigns as text, with a
// "'" before one that begins with "=", "+", "-", "@", a tab or a CR, so
// that no spreadsheet runs it as a formula.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "decode/record_store.h"
#include "model/export_file.h"

namespace kwel {

// The column heads in file order.
QStringList tableColumns();

QByteArray tableText(const RecordStore& store);

// Writes tableText beside inputPath as <name>.table.csv and returns the
// outcome and its status text; "no input file" when inputPath is empty.
// Never over one of loadInputs, the files the records come from.
ExportResult exportTable(const QString& inputPath, const RecordStore& store,
                         const QStringList& loadInputs = {});

}  // namespace kwel
