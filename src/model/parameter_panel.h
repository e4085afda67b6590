// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the main window's grid shows for one record: names, value texts,
// units, call texts, hex dump and stamp. Qt Core only, so the command-line
// tool renders exactly what the window shows.
#pragma once

#include <array>
#include <optional>

#include <QLocale>
#include <QString>

#include "decode/parameter_table.h"
#include "decode/record_store.h"

namespace kwel {

class ParameterPanel {
 public:
  struct Row {
    QString name;
    QString valueText;
    std::optional<QString> unit;  // absent for rows 62..70, not the same as empty
  };

  explicit ParameterPanel(QLocale locale = QLocale());

  // Names and units from the parameter table; value texts untouched.
  void resetParameterPanel();
  // Empties every value text.
  void clearPanelValues();
  // Renders slot n of the current load; a slot with no record of this load
  // empties value texts, call texts, hex dump and stamp. n outside 1..10000
  // changes nothing.
  void showRecord(const RecordStore& store, int n);

  const Row& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  const QString& callText1() const { return callText1_; }
  const QString& callText2() const { return callText2_; }
  const QString& callText3() const { return callText3_; }
  const QString& hexDumpText() const { return hexDumpText_; }
  const QString& stampText() const { return stampText_; }
  // Where the shown record's Az, El and Illum came from; None for no record.
  StationOrigin stationOrigin() const { return stationOrigin_; }
  // The station stamp notification writes the latest stamp here during a load.
  void setStampText(const QString& text) { stampText_ = text; }
  const QLocale& locale() const { return locale_; }

 private:
  QLocale locale_;
  std::array<Row, kParameterCount> rows_;
  QString callText1_, callText2_, callText3_, hexDumpText_, stampText_;
  StationOrigin stationOrigin_ = StationOrigin::None;
};

// "-Z SolarVolt (V)": a parameter's name and unit as headings show them; the
// name alone when the unit is empty.
QString nameWithUnit(const QString& name, const QString& unit);

}  // namespace kwel
