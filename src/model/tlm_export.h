// SPDX-License-Identifier: GPL-3.0-or-later
// The TLM file: the record on display as a fixed-width table, two parameters
// to a line, exactly as the panel shows them.
#pragma once

#include <span>
#include <vector>

#include <QByteArray>
#include <QString>

#include "model/export_file.h"
#include "model/parameter_panel.h"

namespace kwel {

// The table covers rows 0..101; "Illum" is left out.
inline constexpr int kTlmRowCount = 102;

struct TlmRow {
  QString name;
  QString valueText;
  QString unit;  // empty where the panel has no unit field
};

// text followed by spaces up to width characters; never cut.
QString padRight(const QString& text, int width);

// Rows 0..101 of the panel.
std::vector<TlmRow> tlmRows(const ParameterPanel& panel);

// Which beacon a table is of, for its banner.
struct TlmBeacon {
  int number = 0;     // 0: no beacon is shown
  QString stampText;  // its reception stamp; empty when it has none
};

// The record at slot n of the store as the banner names it.
TlmBeacon tlmBeacon(const RecordStore& store, int n);

// Banner (naming the beacon), rule, empty line and 51 table lines, CR LF,
// Latin-1. Rows missing from the end of rows count as empty.
QByteArray tlmText(std::span<const TlmRow> rows, const TlmBeacon& beacon);

// Writes tlmText beside inputPath (exportPath with ".tlm") and returns the
// outcome and its status text; "no input file" when inputPath is empty.
// Never over one of loadInputs, the files the records come from.
ExportResult exportTlm(const QString& inputPath, std::span<const TlmRow> rows,
                       const TlmBeacon& beacon, const QStringList& loadInputs = {});

}  // namespace kwel
