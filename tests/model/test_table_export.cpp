// SPDX-License-Identifier: GPL-3.0-or-later
// The table file read back by Python's csv module in strict mode: the same
// numbers to the last bit, the same times, the same callsigns, for the day
// sample and for records made to be awkward (quotes and commas in calls,
// dates no ISO year can hold, no reception time) with where their station
// values came from.
#include "model/table_export.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include "decode/capture_reader.h"
#include "decode/parameter_columns.h"
#include "decode/utc_time.h"

namespace kwel {
namespace {

// Reads the table strictly and prints one JSON array per line: the header,
// then per beacon its number, its reception time in ms (or null) and every
// further cell as a float, a date in ms (or null) or a string.
constexpr const char* kReader = R"(
import csv, datetime, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f, strict=True))
header = rows[0]
print(json.dumps(header))
dates = {'received_utc', 'call1_last_rx', 'call2_last_rx', 'call3_last_rx'}
texts = {'call1', 'call2', 'call3', 'station_values'}
def ms(text):
    if text == '':
        return None
    when = datetime.datetime.fromisoformat(text.replace('Z', '+00:00'))
    return round(when.timestamp() * 1000)
for row in rows[1:]:
    assert len(row) == len(header), row
    out = []
    for name, cell in zip(header, row):
        if name == 'beacon':
            out.append(int(cell))
        elif name in dates:
            out.append(ms(cell))
        elif name in texts:
            out.append(cell)
        else:
            out.append(float(cell))
    print(json.dumps(out))
)";

QList<QJsonArray> readBack(const QByteArray& table) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.table.csv"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(table) == table.size());
  file.close();
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) {
    ADD_FAILURE() << "python3 is not installed (scripts/install-deps)";
    return {};
  }
  QProcess process;
  process.start(python, {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
  EXPECT_TRUE(process.waitForFinished(-1));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  QList<QJsonArray> rows;
  for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) rows.append(QJsonDocument::fromJson(line).array());
  return rows;
}

std::string trimmed(const std::string& call) {
  const std::size_t first = call.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : call.substr(first, call.find_last_not_of(' ') - first + 1);
}

// A text a spreadsheet would run as a formula gets a "'" before it.
std::string spreadsheetSafe(const std::string& text) {
  return !text.empty() && std::string("=+-@\t\r").find(text[0]) != std::string::npos ? "'" + text
                                                                                     : text;
}

// Every cell of every row against the records.
void expectSameValues(const RecordStore& store, const QList<QJsonArray>& rows) {
  ASSERT_EQ(rows.size(), store.recordCount() + 1);
  EXPECT_EQ(rows[0].toVariantList(), QVariant(tableColumns()).toList());
  const QStringList columns = tableColumns();
  for (int n = 1; n <= store.recordCount(); ++n) {
    SCOPED_TRACE(n);
    const TelemetryRecord& record = *store.recordAt(n);
    const QJsonArray& row = rows[n];
    ASSERT_EQ(row.size(), columns.size());
    EXPECT_EQ(row[0].toInt(), n);
    const std::optional<std::int64_t> received = stampTimeMs(record.utcStamp);
    if (received) {
      EXPECT_EQ(row[1].toInteger(), *received);
    } else {
      EXPECT_TRUE(row[1].isNull());
    }
    for (qsizetype c = 2; c < columns.size(); ++c) {
      if (columns[c] == QStringLiteral("station_values")) {
        const char* const origins[] = {"", "station", "orbit"};
        EXPECT_EQ(row[c].toString().toStdString(), origins[static_cast<int>(record.stationOrigin)]);
        continue;
      }
      const auto found =
          std::find(kParameterColumns.begin(), kParameterColumns.end(), columns[c].toStdString());
      ASSERT_NE(found, kParameterColumns.end());
      const auto index = static_cast<std::size_t>(found - kParameterColumns.begin());
      const ParameterDef& def = kParameterTable[index];
      const double value = record.values[index];
      SCOPED_TRACE(def.name);
      if (def.textField != TextField::None) {
        const std::string& call = def.textField == TextField::Call1   ? record.call1
                                  : def.textField == TextField::Call2 ? record.call2
                                                                      : record.call3;
        EXPECT_EQ(row[c].toString().toStdString(), spreadsheetSafe(trimmed(call)));
      } else if (def.display == DisplayClass::MinuteDate &&
                 !writableTime(std::llround(value) * 60000)) {
        EXPECT_TRUE(row[c].isNull());
      } else if (def.display == DisplayClass::MinuteDate) {
        EXPECT_EQ(row[c].toInteger(), std::llround(value) * 60000);
      } else {
        EXPECT_EQ(row[c].toDouble(), value);
      }
    }
  }
}

TEST(TableExport, TheDaySampleReadsBackToTheSameValues) {
  RecordStore store;
  DecodeListener quiet;
  CaptureLoad(store, quiet).decodeCaptureFile(KWEL_SAMPLES_DIR "/one-day.kss");
  ASSERT_GT(store.recordCount(), 200);
  const QByteArray table = tableText(store);
  EXPECT_TRUE(table.startsWith(
      "beacon,received_utc,azimuth_deg,elevation_deg,illumination_pct,station_values,"
      "daughter_a_tmp_c,"));
  // Every beacon of the sample follows a station frame.
  EXPECT_EQ(table.count(",station,"), store.recordCount());
  EXPECT_TRUE(table.contains(",minus_z_solar_volt_v,"));
  EXPECT_TRUE(table.endsWith("\r\n"));
  EXPECT_EQ(table.count("\r\n"), store.recordCount() + 1);
  EXPECT_EQ(table.count('\n'), table.count("\r\n"));
  expectSameValues(store, readBack(table));
}

TEST(TableExport, AwkwardRecordsReadBackToTheSameValues) {
  RecordStore store;
  TelemetryRecord& plain = *store.appendRecord();
  plain.utcStamp = "2014-01-19 10:54:15.123 UTC";
  plain.call1 = "QZ4M   ";
  plain.call2 = " A,B\"C ";
  plain.call3 = ".......";
  plain.values[0] = -75;
  plain.values[4] = -1.0 / 128;
  plain.values[34] = 4294967295.0;
  plain.values[64] = 1390128855.0 / 60;  // not whole: the date keeps whole seconds
  plain.values[64] = std::floor(plain.values[64]);
  plain.values[67] = 0;
  plain.values[70] = 4294967295.0;  // year 10136: no ISO 8601 date
  plain.values[100] = 123.4;
  plain.values[101] = -0.0;
  plain.values[102] = 1e300;
  plain.stationOrigin = StationOrigin::Orbit;
  TelemetryRecord& unknown = *store.appendRecord();
  unknown.utcStamp = "a stamp that is no time";
  unknown.call1 = "\"\"\"\"\"\"\"";
  unknown.call2 = ",,,,,,,";
  unknown.call3 = "       ";

  const QByteArray table = tableText(store);
  const QList<QByteArray> lines = table.split('\n');
  EXPECT_TRUE(lines[1].startsWith("1,2014-01-19T10:54:15.123Z,123.4,-0,1e+300,orbit,-75,"));
  // Call, RSSI and last-heard date of each station in turn; the last date
  // is beyond what a four-digit year can write.
  EXPECT_TRUE(lines[1].contains(
      R"(,QZ4M,0,2014-01-19T10:54:00Z,"A,B""C",0,1970-01-01T00:00:00Z,.......,0,,)"))
      << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("2,,0,0,0,,0,"));  // no origin: empty
  expectSameValues(store, readBack(table));
}

// Callsigns a spreadsheet would run as formulas are texts with a "'" before
// them; numbers, negative ones too, stay numbers.
TEST(TableExport, CallsignsThatLookLikeFormulasAreNotRun) {
  struct Case {
    const char* call;
    const char* cell;  // as the line holds it
  };
  const Case cases[] = {
      {"=1+2   ", "'=1+2"}, {"@SUM(1)", "'@SUM(1)"},  {"+cmd|x ", "'+cmd|x"},
      {"-2+3   ", "'-2+3"}, {"  =A1  ", "'=A1"},  // after the padding
      {"\t=1   ", "'\t=1"}, {"\r=1   ", "\"'\r=1\""}, {"=1,\"2\" ", "\"'=1,\"\"2\"\"\""},
      {"A=1+2  ", "A=1+2"}, {"'=1   ", "'=1"},
  };
  RecordStore store;
  for (const Case& c : cases) {
    TelemetryRecord& record = *store.appendRecord();
    record.call1 = c.call;
    record.values[0] = -3.5;
    record.values[101] = -12;
  }
  const QByteArray table = tableText(store);
  const QList<QByteArray> lines = table.split('\n');
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].call);
    const QByteArray& line = lines[static_cast<qsizetype>(i) + 1];
    EXPECT_TRUE(line.startsWith(QByteArray::number(static_cast<int>(i) + 1) + ",,0,-12,0,,-3.5,"))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QByteArray(",") + cases[i].cell + ",0,")) << line.toStdString();
  }
  expectSameValues(store, readBack(table));
}

TEST(TableExport, ColumnNamesEndInTheirUnits) {
  const std::pair<std::string_view, std::string_view> suffixes[] = {
      {"C", "_c"}, {"A", "_a"},     {"V", "_v"},   {"mAh", "_mah"}, {"kB", "_kb"},
      {"K", "_k"}, {"deg", "_deg"}, {"%", "_pct"}, {"", ""}};
  for (const ParameterDef& def : kParameterTable) {
    const auto suffix = std::find_if(std::begin(suffixes), std::end(suffixes),
                                     [&](const auto& s) { return s.first == def.unit; });
    ASSERT_NE(suffix, std::end(suffixes)) << def.name;
    EXPECT_TRUE(kParameterColumns[static_cast<std::size_t>(def.index)].ends_with(suffix->second))
        << def.name;
  }
  EXPECT_EQ(tableColumns().size(), 3 + kParameterCount);
  EXPECT_EQ(tableColumns().removeDuplicates(), 0);
}

TEST(TableExport, WrittenBesideTheCapture) {
  QTemporaryDir dir;
  RecordStore store;
  store.appendRecord();
  const QString capture = dir.filePath(QStringLiteral("orbit.kss"));
  EXPECT_EQ(exportTable(capture, store).status,
            dir.filePath(QStringLiteral("orbit.table.csv")) + QStringLiteral(" has been written"));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("orbit.table.csv"))));
  EXPECT_EQ(exportTable(QString(), store).status, QStringLiteral("no input file"));
}

}  // namespace
}  // namespace kwel
