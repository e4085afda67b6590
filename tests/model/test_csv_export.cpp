// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV file of all records: layout, number texts and where it is written.
#include "model/csv_export.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "text_lines.h"

#include "model/display_formats.h"
#include "model/export_file.h"

namespace kwel {
namespace {

using testing_support::fileContents;
using testing_support::linesOf;

// The header names come from a panel just reset to its defaults, so every test sees the same
// default column names.
QStringList tableNames() {
  ParameterPanel panel;
  panel.resetParameterPanel();
  return panelNames(panel);
}

TEST(CsvText, HeaderAloneWithoutRecords) {
  const RecordStore store;
  const QByteArray text = csvText(tableNames(), store, '.');
  const QList<QByteArray> lines = linesOf(text);
  ASSERT_EQ(lines.size(), 1);
  // Every name is followed by a semicolon, the last one too. The semicolon count of any line
  // therefore equals kParameterCount rather than one less.
  EXPECT_EQ(lines[0].count(';'), kParameterCount);
  EXPECT_TRUE(lines[0].startsWith("daughter_aTmp;daughter_bTmp;threeV_plTmp;"));
  EXPECT_TRUE(lines[0].contains(";-Z SolarVolt;"));
  EXPECT_TRUE(lines[0].contains(";Call1;Call1_lastRSSI;Call1_lastRx;"));
  // The trailing ";" after the last name shows that the closing separator is written on the header
  // as well.
  EXPECT_TRUE(lines[0].endsWith(";pppRxBytes;Az;El;Illum;"));
}

TEST(CsvText, OneLineOfTwoDecimalNumbersPerRecord) {
  RecordStore store;
  for (int n = 0; n < 3; ++n) store.appendRecord()->values[0] = n;
  TelemetryRecord& last = *store.appendRecord();
  last.values[4] = -0.5;
  last.values[5] = 3;
  // The panel shows this column as a date, but the CSV writes the stored number itself, so the
  // field reads "1440,00" and not a date.
  last.values[64] = 1440;  // a date on the panel, minutes here
  last.values[100] = 123.445;
  last.call1 = "ABCDEFG";  // texts are not written

  const QList<QByteArray> lines = linesOf(csvText(tableNames(), store, ','));
  ASSERT_EQ(lines.size(), 5);
  for (const QByteArray& line : lines) EXPECT_EQ(line.count(';'), kParameterCount);
  EXPECT_TRUE(lines[3].startsWith("2,00;0,00;"));
  const QList<QByteArray> fields = lines[4].split(';');
  EXPECT_EQ(fields[4], "-0,50");
  EXPECT_EQ(fields[5], "3,00");
  // Field 62 was never set on this record and comes out as "0,00".
  EXPECT_EQ(fields[62], "0,00");
  EXPECT_EQ(fields[64], "1440,00");
  // 123.445 is stored just below the half, yet the CSV gives "123,45", the same rounding the panel
  // shows.
  EXPECT_EQ(fields[100], "123,45");
  EXPECT_FALSE(lines[4].contains("ABCDEFG"));
}

// The bulk form and the panel's form give the same text for every value.
TEST(CsvText, NumbersMatchThePanelsTwoDecimalForm) {
  // These are halves stored just below .5, tiny negatives that round to zero, and values too wide
  // for 32 bits or grouping. They are the inputs where a bulk formatter and the panel's formatter
  // could most easily disagree.
  const double values[] = {0.125,        -0.125, -0.0078125, -0.004, 1.9921875, 6172.5,
                           4294967295.0, 2.675,  123.445,    -75,    0.995,     1e20};
  RecordStore store;
  TelemetryRecord& record = *store.appendRecord();
  for (std::size_t i = 0; i < std::size(values); ++i) record.values[i] = values[i];
  for (const QLocale& locale :
       {QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE"))}) {
    const QList<QByteArray> fields =
        linesOf(csvText(tableNames(), store, decimalSeparator(locale)))[1].split(';');
    for (std::size_t i = 0; i < std::size(values); ++i)
      EXPECT_EQ(QString::fromLatin1(fields[static_cast<qsizetype>(i)]),
                twoDecimals(values[i], locale))
          << values[i];
  }
}

TEST(CsvText, NamesAreWrittenAsLatin1) {
  QStringList names = tableNames();
  names[0] = QStringLiteral("T\u00E9mp");
  const QByteArray text = csvText(names, RecordStore(), '.');
  // The é reaches the file as the single byte 0xE9, not as a two-byte UTF-8 sequence.
  EXPECT_TRUE(text.startsWith("T\xE9mp;daughter_bTmp;"));
}

TEST(CsvText, AFullStoreIsWrittenWhole) {
  RecordStore store;
  // appendRecord returns null once the store holds kCapacity records, so this empty loop fills the
  // store exactly.
  while (store.appendRecord() != nullptr) {
  }
  ASSERT_EQ(store.recordCount(), RecordStore::kCapacity);
  const QByteArray text = csvText(tableNames(), store, '.');
  // There is one line end per record plus one for the header, and kParameterCount semicolons on
  // each of those lines.
  EXPECT_EQ(text.count('\n'), RecordStore::kCapacity + 1);
  EXPECT_EQ(text.count(';'), qsizetype{kParameterCount} * (RecordStore::kCapacity + 1));
}

// Pieces of every size, wide values among them: together the same bytes as
// csvText, each piece bounded, and a refused piece ends the writing.
TEST(CsvPieces, TogetherTheyAreTheWholeFile) {
  RecordStore store;
  for (int n = 0; n < 2000; ++n) {
    TelemetryRecord& record = *store.appendRecord();
    // The 2000 records get distinct fractional values in every column. Every 97th record gets
    // -1.5e300 in column 3, whose two-decimal text is over 300 characters and makes those lines
    // far longer than the rest.
    for (int i = 0; i < kParameterCount; ++i) record.values[i] = (n * 7919 + i) / 1024.0;
    if (n % 97 == 0) record.values[3] = -1.5e300;
  }
  const RecordStore empty;
  // Both the filled store and an empty one are run; the empty one yields only the header line.
  for (const RecordStore* source : {&std::as_const(store), &empty}) {
    QByteArray joined;
    qsizetype largest = 0;
    const bool ok = writeCsvPieces(tableNames(), *source, ',', [&](const QByteArray& piece) {
      joined += piece;
      largest = std::max(largest, piece.size());
      return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(joined, csvText(tableNames(), *source, ','));
    // A piece may run past kCsvPieceBytes by part of a line, but it must stay below twice that
    // size.
    EXPECT_LT(largest, 2 * kCsvPieceBytes);
  }
  int calls = 0;
  EXPECT_FALSE(writeCsvPieces(tableNames(), store, '.', [&](const QByteArray&) {
    ++calls;
    return false;
  }));
  // The callback refuses the first piece it gets, so writeCsvPieces makes no further call and
  // reports false.
  EXPECT_EQ(calls, 1);
}

TEST(ExportCsv, WithoutInputWritesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // From inside the folder, so that a file written under a relative name shows.
  const QString before = QDir::currentPath();
  // The current directory is process-wide, so it is restored before the folder is checked and
  // before other tests run.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // An empty input path gives the status "no input file", and the folder stays empty.
  EXPECT_EQ(exportCsv(QString(), tableNames(), RecordStore()).status, u"no input file");
  QDir::setCurrent(before);
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(ExportCsv, WritesBesideTheCaptureAndOverwrites) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The folder name itself has a dot, so this checks that only the file name's extension is
  // swapped.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data.old")));
  const QString input = dir.filePath(QStringLiteral("data.old/orbit.kss"));
  const QString output =
      QDir::toNativeSeparators(dir.filePath(QStringLiteral("data.old/orbit.csv")));
  RecordStore store;
  store.appendRecord()->values[0] = 1;
  const QLocale de(QStringLiteral("de_DE"));

  EXPECT_EQ(exportCsv(input, tableNames(), store, de).status,
            output + QStringLiteral(" has been written"));
  EXPECT_EQ(fileContents(output).count('\n'), 2);
  // The file holds two CRLF-ended lines, header and record, and the German locale gives the
  // record's value as "1,00".
  EXPECT_TRUE(fileContents(output).contains("\r\n1,00;"));

  store.resetRecords();
  // After the reset only the header is written. One line end remaining shows the old, longer file
  // was replaced rather than appended to.
  EXPECT_EQ(exportCsv(input, tableNames(), store, de).status,
            output + QStringLiteral(" has been written"));
  EXPECT_EQ(fileContents(output).count('\n'), 1);
}

TEST(ExportCsv, ReportsAnOutputThatCannotBeWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString input = dir.filePath(QStringLiteral("gone/orbit.kss"));
  // The folder "gone" does not exist, so the write fails. The status is the native output path
  // followed by the reason.
  const ExportResult result = exportCsv(input, tableNames(), RecordStore());
  EXPECT_FALSE(result.ok);
  const QString& status = result.status;
  EXPECT_TRUE(
      status.startsWith(QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone/orbit.csv"))) +
                        QStringLiteral(" could not be written: ")))
      << status.toStdString();
}

}  // namespace
}  // namespace kwel
