// SPDX-License-Identifier: GPL-3.0-or-later
// The TLM table export.
#include "model/tlm_export.h"

#include "model/export_file.h"

namespace kwel {
namespace {

constexpr char kBanner[] = "KWEL Telemetry Decoder - TLM table of one beacon";
constexpr int kRuleWidth = 55;
// Widths of name, value and unit; the right-hand unit is narrower.
constexpr int kNameWidth = 32;
constexpr int kValueWidth = 10;
constexpr int kLeftUnitWidth = 10;
constexpr int kRightUnitWidth = 8;

}  // namespace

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

QByteArray tlmText(std::span<const TlmRow> rows) {
  const auto rowAt = [&rows](int i) {
    return i < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(i)] : TlmRow{};
  };
  const QLatin1StringView lineEnd("\r\n");
  QString text = QLatin1StringView(kBanner);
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
                       const QStringList& loadInputs) {
  if (inputPath.isEmpty()) return {false, kNoInputFile.toString()};
  const QString path = exportPath(inputPath, QStringLiteral(".tlm"));
  return writeExportFile(path, tlmText(rows), {loadInputs, {}});
}

}  // namespace kwel
