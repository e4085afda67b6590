// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV export, built in one buffer: a full store is about 7.7 MB of text,
// and formatting goes straight into that buffer without a QString per number.
#include "model/csv_export.h"

#include "model/display_formats.h"
#include "model/export_file.h"

namespace kwel {

QStringList panelNames(const ParameterPanel& panel) {
  QStringList names;
  names.reserve(kParameterCount);
  for (int i = 0; i < kParameterCount; ++i) names.append(panel.row(i).name);
  return names;
}

namespace {

// Writes the record's line at text[used], growing text when a value could
// overrun the room left; returns the new used length.
qsizetype appendLine(QByteArray& text, qsizetype used, const TelemetryRecord& record,
                     char decimalSeparator) {
  for (const double value : record.values) {
    if (text.size() - used < kTwoDecimalsBufferSize + 3)
      text.resize(text.size() * 3 / 2 + kTwoDecimalsBufferSize + 3);
    char* out = text.data() + used;
    used += formatTwoDecimals(value, decimalSeparator, out);
    text.data()[used++] = ';';
  }
  text.data()[used++] = '\r';
  text.data()[used++] = '\n';
  return used;
}

}  // namespace

QByteArray csvHeader(const QStringList& names) {
  QByteArray text;
  for (int i = 0; i < kParameterCount; ++i) {
    text += names.value(i).toLatin1();
    text += ';';
  }
  text += "\r\n";
  return text;
}

QByteArray csvLine(const TelemetryRecord& record, char decimalSeparator) {
  QByteArray text;
  text.resize(kParameterCount * 8);
  text.resize(appendLine(text, 0, record, decimalSeparator));
  return text;
}

QByteArray csvText(const QStringList& names, const RecordStore& store, char decimalSeparator) {
  QByteArray text = csvHeader(names);

  // Grown only when a line could overrun the room left; typical values take
  // 5 to 14 characters.
  constexpr qsizetype kTypicalLine = kParameterCount * 8;
  qsizetype used = text.size();
  text.resize(used + static_cast<qsizetype>(store.recordCount()) * kTypicalLine + 2);
  for (int n = 1; n <= store.recordCount(); ++n) {
    used = appendLine(text, used, *store.recordAt(n), decimalSeparator);
  }
  text.resize(used);
  return text;
}

bool writeCsvPieces(const QStringList& names, const RecordStore& store, char decimalSeparator,
                    const std::function<bool(const QByteArray&)>& write) {
  QByteArray piece = csvHeader(names);
  qsizetype used = piece.size();
  piece.resize(kCsvPieceBytes + kParameterCount * (kTwoDecimalsBufferSize + 1) + 2);
  for (int n = 1; n <= store.recordCount(); ++n) {
    used = appendLine(piece, used, *store.recordAt(n), decimalSeparator);
    if (used >= kCsvPieceBytes) {
      if (!write(QByteArray::fromRawData(piece.constData(), used))) return false;
      used = 0;
    }
  }
  return write(QByteArray::fromRawData(piece.constData(), used));
}

ExportResult exportCsv(const QString& inputPath, const QStringList& names, const RecordStore& store,
                       const QLocale& locale, const QStringList& loadInputs) {
  if (inputPath.isEmpty()) return {false, kNoInputFile.toString()};
  const QString path = exportPath(inputPath, QStringLiteral(".csv"));
  return writeExportFile(path, csvText(names, store, decimalSeparator(locale)), {loadInputs, {}});
}

}  // namespace kwel
