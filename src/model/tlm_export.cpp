// SPDX-License-Identifier: GPL-3.0-or-later
// The TLM table export.
#include "model/tlm_export.h"

#include "model/control_characters.h"
#include "model/export_file.h"

namespace kwel {
namespace {

constexpr char kBanner[] = "KWEL Telemetry Decoder - TLM table of ";
constexpr int kRuleWidth = 55;
// Widths of name, value and unit; the right-hand unit is narrower.
constexpr int kNameWidth = 32;
constexpr int kValueWidth = 10;
constexpr int kLeftUnitWidth = 10;
constexpr int kRightUnitWidth = 8;

// "beacon #12, received 2014-01-19 00:12:00.000 UTC": a station's stamp is
// any text, so a control character in it cannot break the banner's line.
QString beaconText(const TlmBeacon& beacon) {
  if (beacon.number <= 0) return QStringLiteral("no beacon");
  QString text = QStringLiteral("beacon #%1, ").arg(beacon.number);
  if (beacon.stampText.isEmpty()) return text + QStringLiteral("reception time unknown");
  return text + QStringLiteral("received ") + withControlsAs(beacon.stampText, u' ');
}

}  // namespace

TlmBeacon tlmBeacon(const RecordStore& store, int n) {
  const TelemetryRecord* record = store.recordAt(n);
  if (record == nullptr) return {};
  return {n, QString::fromLatin1(record->utcStamp.data(),
                                 static_cast<qsizetype>(record->utcStamp.size()))};
}

QString padRight(const QString& text, int width) {
  if (text.size() >= width) return text;
  return text + QString(width - text.size(), u' ');
}

std::vector<TlmRow> tlmRows(const ParameterPanel& panel) {
  std::vector<TlmRow> rows;
  rows.reserve(kTlmRowCount);
  for (int i = 0; i < kTlmRowCount; ++i) {
    const ParameterPanel::Row& row = panel.row(i);
    rows.push_back({row.name, row.valueText, row.unit.value_or(QString())});
  }
  return rows;
}

QByteArray tlmText(std::span<const TlmRow> rows, const TlmBeacon& beacon) {
  const auto rowAt = [&rows](int i) {
    return i < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(i)] : TlmRow{};
  };
  const QLatin1StringView lineEnd("\r\n");
  QString text = QLatin1StringView(kBanner);
  text += beaconText(beacon);
  text += lineEnd;
  text += QString(kRuleWidth, u'=');
  text += lineEnd;
  text += lineEnd;
  for (int i = 0; i < kTlmRowCount; i += 2) {
    const TlmRow left = rowAt(i);
    const TlmRow right = rowAt(i + 1);
    text += padRight(left.name, kNameWidth);
    text += padRight(left.valueText, kValueWidth);
    text += padRight(left.unit, kLeftUnitWidth);
    text += QLatin1StringView(" |  ");
    text += padRight(right.name, kNameWidth);
    text += padRight(right.valueText, kValueWidth);
    text += padRight(right.unit, kRightUnitWidth);
    text += lineEnd;
  }
  return text.toLatin1();
}

ExportResult exportTlm(const QString& inputPath, std::span<const TlmRow> rows,
                       const TlmBeacon& beacon, const QStringList& loadInputs) {
  if (inputPath.isEmpty()) return {false, kNoInputFile.toString()};
  const QString path = exportPath(inputPath, QStringLiteral(".tlm"));
  return writeExportFile(path, tlmText(rows, beacon), {loadInputs, {}});
}

}  // namespace kwel
