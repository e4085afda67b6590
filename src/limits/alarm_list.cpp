// SPDX-License-Identifier: GPL-3.0-or-later
// Counting beacons into their alarms.
#include "limits/alarm_list.h"

#include <limits>

namespace kwel {

double checkedValue(const TelemetryRecord& record, int row) {
  const auto index = static_cast<std::size_t>(row);
  // Without a station frame or an orbit they are 0, which is no value.
  if (record.stationOrigin == StationOrigin::None &&
      kParameterTable[index].stationField != StationField::None)
    return std::numeric_limits<double>::quiet_NaN();
  return record.values[index];
}

std::array<double, kParameterCount> checkedValues(const TelemetryRecord& record) {
  std::array<double, kParameterCount> values = record.values;
  if (record.stationOrigin == StationOrigin::None)
    for (int row = 0; row < kParameterCount; ++row)
      values[static_cast<std::size_t>(row)] = checkedValue(record, row);
  return values;
}

void AlarmList::clear() {
  slots_ = {};
  alarmCount_ = 0;
  countSum_ = 0;
  worst_ = LimitLevel::None;
}

bool AlarmList::count(int row, LimitCheck check, std::int64_t beaconNumber, double value) {
  AlarmRow& alarm = slots_[static_cast<std::size_t>(slotOf(row, check.level, check.side))];
  if (check.level > worst_) worst_ = check.level;
  ++countSum_;
  if (alarm.count++ == 0) {
    alarm.row = row;
    alarm.level = check.level;
    alarm.side = check.side;
    alarm.firstBeacon = beaconNumber;
    alarm.lastBeacon = beaconNumber;
    alarm.worst = value;
    alarm.worstBeacon = beaconNumber;
    ++alarmCount_;
    return true;
  }
  alarm.lastBeacon = beaconNumber;
  if (check.side == LimitSide::Low ? value < alarm.worst : value > alarm.worst) {
    alarm.worst = value;
    alarm.worstBeacon = beaconNumber;
  }
  return false;
}

}  // namespace kwel
