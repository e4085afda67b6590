// SPDX-License-Identifier: GPL-3.0-or-later
// The limits in use in the window and what the beacons of the load or the
// live session made of them: the level of each value of a beacon, the
// alarms counted as beacons come in, and which alarms the user has
// acknowledged. No widgets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "decode/record_store.h"
#include "limits/alarm_list.h"
#include "limits/limit_file.h"

namespace kwel {

// A value box's mark: the level, the side and the tip that names the limit.
struct ValueMark {
  LimitCheck check;
  QString tip;  // "red high: 0.91 > 0.9"
};
using ValueMarks = std::array<ValueMark, kParameterCount>;

// "red", "yellow"; "low", "high".
QString levelName(LimitLevel level);
QString sideName(LimitSide side);
// A value or a limit of a row as the limits file writes it.
QString limitValueText(int row, double value);
// "red high: 0.91 > 0.9", "yellow low: 3.5 < 3.6"; empty for no level.
QString limitTip(int row, const ParameterLimits& limits, double value, LimitCheck check);
// What a command line says of a limits file's bad lines, each line its own
// message: "PATH:LINE: reason (line left out)", then how many were left out.
QStringList badLimitLineTexts(const QString& shownPath, const LimitReading& reading);

class LimitWatch {
 public:
  LimitWatch() = default;

  const LimitSet& limits() const { return alarms_.limits(); }
  bool active() const { return !limits().empty(); }
  // Other limits: the alarms are counted again over the store; an
  // acknowledgement goes only with its own limit.
  void setLimits(const LimitSet& limits, const RecordStore& store);

  // A new load or live session: no beacons counted.
  void forgetBeacons();
  // Counts the store's records not yet counted; true when an alarm changed.
  bool catchUp(const RecordStore& store);

  // The marks of a record's value boxes; all empty for none or no limits.
  void marksOf(const TelemetryRecord* record, ValueMarks& marks) const;

  const AlarmList& alarms() const { return alarms_; }
  // Greys the slot's alarm until its row gets worse (a beacon more, a later
  // one or a worse value than when acknowledged) or its limit changes.
  void acknowledge(int slot);
  bool isAcknowledged(int slot) const;

 private:
  struct Acknowledgement {
    AlarmRow alarm;  // as it was when acknowledged
    double limit;    // the limit it crossed then
  };

  AlarmList alarms_{LimitSet{}};
  int counted_ = 0;
  std::array<std::optional<Acknowledgement>, AlarmList::kSlotCount> acknowledged_{};
};

}  // namespace kwel
