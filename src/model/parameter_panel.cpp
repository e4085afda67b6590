// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the parameter grid, rendered from one record of the load.
#include "model/parameter_panel.h"

#include <utility>

#include "model/display_formats.h"
#include "model/latin1_text.h"

namespace kwel {

ParameterPanel::ParameterPanel(QLocale locale) : locale_(std::move(locale)) {
  // Before the names are filled in, only the station rows carry theirs; the
  // rows without a unit field have none from the start.
  for (int i = 0; i < kParameterCount; ++i) {
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(i)];
    Row& row = rows_[static_cast<std::size_t>(i)];
    if (def.hasUnit) row.unit = QString();
    if (def.reader == FieldReader::Station) {
      row.name = latin1(def.name);
      row.unit = latin1(def.unit);
    }
  }
}

void ParameterPanel::resetParameterPanel() {
  for (int i = 0; i < kParameterCount; ++i) {
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(i)];
    Row& row = rows_[static_cast<std::size_t>(i)];
    row.name = latin1(def.name);
    if (def.hasUnit) row.unit = latin1(def.unit);
  }
}

void ParameterPanel::clearPanelValues() {
  for (Row& row : rows_) row.valueText.clear();
  stationOrigin_ = StationOrigin::None;
}

void ParameterPanel::showRecord(const RecordStore& store, int n) {
  if (n < 1 || n > RecordStore::kCapacity) return;
  const TelemetryRecord* record = store.recordAt(n);
  if (record == nullptr) {
    // Not a record of this load: nothing of an earlier one may show.
    clearPanelValues();
    callText1_.clear();
    callText2_.clear();
    callText3_.clear();
    hexDumpText_.clear();
    stampText_.clear();
    stationOrigin_ = StationOrigin::None;
    return;
  }
  for (int i = 0; i < kParameterCount; ++i) {
    const ParameterDef& def = kParameterTable[static_cast<std::size_t>(i)];
    rows_[static_cast<std::size_t>(i)].valueText =
        formatValue(def.display, record->values[static_cast<std::size_t>(i)], locale_);
  }
  stampText_ = latin1(record->utcStamp);
  callText1_ = latin1(record->call1);
  callText2_ = latin1(record->call2);
  callText3_ = latin1(record->call3);
  hexDumpText_ = latin1(hexDump(*record));
  stationOrigin_ = record->stationOrigin;
}

QString nameWithUnit(const QString& name, const QString& unit) {
  return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

}  // namespace kwel
