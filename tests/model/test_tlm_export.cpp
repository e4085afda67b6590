// SPDX-License-Identifier: GPL-3.0-or-later
// The TLM table of the record on display.
#include "model/tlm_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "text_lines.h"

namespace kwel {
namespace {

using testing_support::fileContents;
using testing_support::linesOf;

TEST(PadRight, FillsWithSpacesAndNeverCuts) {
  struct Case {
    const char* text;
    int width;
    const char* padded;
  };
  const Case cases[] = {
      {"abc", 5, "abc  "}, {"abc", 3, "abc"}, {"123456789012", 10, "123456789012"},
      {"", 8, "        "}, {"abc", 0, "abc"}, {"abc", -4, "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(padRight(QLatin1StringView(c.text), c.width), QLatin1StringView(c.padded))
        << c.text << " " << c.width;
}

// A panel as the window has it after showing a record.
struct ShownRecord {
  RecordStore store;
  ParameterPanel panel{QLocale(QStringLiteral("en_US"))};

  ShownRecord() {
    TelemetryRecord& record = *store.appendRecord();
    record.values[0] = 25;
    record.values[1] = -75;
    record.values[64] = 1;     // left half, a date with its time of day
    record.values[67] = 1440;  // right half, a date alone
    record.values[100] = 123.4;
    record.values[101] = 12.5;
    record.values[102] = 87;
    panel.resetParameterPanel();
    panel.showRecord(store, 1);
  }
};

QByteArray spaces(int count) {
  return QByteArray(count, ' ');
}

TEST(TlmText, BannerRuleAndFiftyOneTableLines) {
  const ShownRecord shown;
  const QByteArray text = tlmText(tlmRows(shown.panel), tlmBeacon(shown.store, 1));
  const QList<QByteArray> lines = linesOf(text);
  ASSERT_EQ(lines.size(), 54);
  EXPECT_TRUE(lines[0].contains("KWEL"));
  EXPECT_EQ(lines[1], QByteArray(55, '='));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "daughter_aTmp" + spaces(19) + "25.00     " + "C         " + " |  " +
                          "daughter_bTmp" + spaces(19) + "-75.00    " + "C       ");
  EXPECT_EQ(lines[53], "Az" + spaces(30) + "123.4     " + "deg       " + " |  " + "El" +
                           spaces(30) + "12.5      " + "deg     ");
  EXPECT_FALSE(text.contains("Illum"));
  // Every line but the one with a long date (row 64) is exactly 106 wide.
  for (int k = 3; k < 54; ++k) {
    if (k != 3 + 32) {
      EXPECT_EQ(lines[k].size(), 106) << k;
    }
  }
}

// The banner says which beacon the table is of; the rest of the file is
// the same whatever it names.
TEST(TlmText, BannerNamesTheBeaconAndItsReceptionTime) {
  struct Case {
    TlmBeacon beacon;
    const char* banner;
  };
  const Case cases[] = {
      {{812, QStringLiteral("2014-01-19 10:55:00.000 UTC")},
       "KWEL Telemetry Decoder - TLM table of beacon #812, received 2014-01-19 10:55:00.000 UTC"},
      {{3, QString()}, "KWEL Telemetry Decoder - TLM table of beacon #3, reception time unknown"},
      {{}, "KWEL Telemetry Decoder - TLM table of no beacon"},
      // A station's stamp text cannot break the banner's line.
      {{1, QStringLiteral("12:00\r\nUTC \u00b0")},
       "KWEL Telemetry Decoder - TLM table of beacon #1, received 12:00  UTC \xB0"},
      // Nor can a C1 control steer the terminal that shows the file.
      {{2, QStringLiteral("\u009b2J12:00\u0085UTC\u007f\u00a0")},
       "KWEL Telemetry Decoder - TLM table of beacon #2, received  2J12:00 UTC \xA0"},
  };
  const ShownRecord shown;
  const QList<QByteArray> reference = linesOf(tlmText(tlmRows(shown.panel), {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banner);
    const QList<QByteArray> lines = linesOf(tlmText(tlmRows(shown.panel), c.beacon));
    ASSERT_EQ(lines.size(), 54);
    EXPECT_EQ(lines[0], QByteArray(c.banner));
    EXPECT_EQ(lines.mid(1), reference.mid(1));
  }
  EXPECT_EQ(tlmBeacon(shown.store, 1).number, 1);
  EXPECT_EQ(tlmBeacon(shown.store, 2).number, 0);
}

TEST(TlmText, RowsWithoutUnitsAndALongValue) {
  const ShownRecord shown;
  const QList<QByteArray> lines = linesOf(tlmText(tlmRows(shown.panel), tlmBeacon(shown.store, 1)));
  // Rows 62 and 63: no unit field on either side.
  EXPECT_EQ(lines[3 + 31], "Call1" + spaces(27) + "0         " + spaces(10) + " |  " +
                               "Call1_lastRSSI" + spaces(18) + "0         " + spaces(8));
  // Row 64's date and time is longer than its column and pushes the rest on.
  const QByteArray date = "1/1/1970 12:01:00 AM";
  EXPECT_EQ(lines[3 + 32], "Call1_lastRx" + spaces(20) + date + spaces(10) + " |  " + "Call2" +
                               spaces(27) + "0         " + spaces(8));
  EXPECT_EQ(lines[3 + 32].size(), 106 + date.size() - 10);
  EXPECT_EQ(lines[3 + 33], "Call2_lastRSSI" + spaces(18) + "0         " + spaces(10) + " |  " +
                               "Call2_lastRx" + spaces(20) + "1/2/1970  " + spaces(8));
}

TEST(TlmText, EmptyValueTextsGiveBlankColumns) {
  ShownRecord shown;
  shown.panel.resetParameterPanel();
  shown.panel.clearPanelValues();
  const QList<QByteArray> lines = linesOf(tlmText(tlmRows(shown.panel), tlmBeacon(shown.store, 1)));
  ASSERT_EQ(lines.size(), 54);
  EXPECT_EQ(lines[3], "daughter_aTmp" + spaces(19) + spaces(10) + "C         " + " |  " +
                          "daughter_bTmp" + spaces(19) + spaces(10) + "C       ");
}

TEST(ExportTlm, WritesBesideTheCaptureAndOverwrites) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString input = dir.filePath(QStringLiteral("orbit.kss"));
  const QString output = QDir::toNativeSeparators(dir.filePath(QStringLiteral("orbit.tlm")));
  ShownRecord shown;
  EXPECT_EQ(exportTlm(input, tlmRows(shown.panel), tlmBeacon(shown.store, 1)).status,
            output + QStringLiteral(" has been written"));
  EXPECT_TRUE(fileContents(output).contains("25.00"));

  shown.store.appendRecord()->values[0] = 30;
  shown.panel.showRecord(shown.store, 2);
  EXPECT_EQ(exportTlm(input, tlmRows(shown.panel), tlmBeacon(shown.store, 1)).status,
            output + QStringLiteral(" has been written"));
  EXPECT_TRUE(fileContents(output).contains("30.00"));
  EXPECT_FALSE(fileContents(output).contains("25.00"));
}

TEST(ExportTlm, ReportsMissingInputAndUnwritableOutput) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const ShownRecord shown;
  // From inside the folder, so that a file written under a relative name shows.
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  EXPECT_EQ(exportTlm(QString(), tlmRows(shown.panel), {}).status, u"no input file");
  QDir::setCurrent(before);
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

  const ExportResult result =
      exportTlm(dir.filePath(QStringLiteral("gone/orbit.kss")), tlmRows(shown.panel), {});
  EXPECT_FALSE(result.ok);
  const QString& status = result.status;
  EXPECT_TRUE(
      status.startsWith(QDir::toNativeSeparators(dir.filePath(QStringLiteral("gone/orbit.tlm"))) +
                        QStringLiteral(" could not be written: ")))
      << status.toStdString();
}

}  // namespace
}  // namespace kwel
