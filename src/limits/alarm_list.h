// SPDX-License-Identifier: GPL-3.0-or-later
// The alarms of a load or a live session: per parameter, level and side
// with values beyond a limit, how many beacons, the first and the last, and
// the worst value. A beacon counts once per parameter, at its worst level.
// Beacons are added one by one, as a live session brings them; nothing is
// allocated after construction.
#pragma once

#include <array>
#include <cstdint>

#include "decode/telemetry_record.h"
#include "limits/limit_set.h"

namespace kwel {

// The values a record's limits are checked against: its decoded values, but
// NaN (beyond no limit) for station rows the record has no values for.
std::array<double, kParameterCount> checkedValues(const TelemetryRecord& record);
// The same for one row.
double checkedValue(const TelemetryRecord& record, int row);

struct AlarmRow {
  int row = 0;  // of the parameter table
  LimitLevel level = LimitLevel::None;
  LimitSide side = LimitSide::Low;
  std::int64_t count = 0;  // beacons
  std::int64_t firstBeacon = 0;
  std::int64_t lastBeacon = 0;
  double worst = 0;              // the lowest value of a low alarm, the highest of a high one
  std::int64_t worstBeacon = 0;  // the first beacon with the worst value
};

class AlarmList {
 public:
  // One slot per parameter, level and side, in the order of rows():
  // parameter table order, red before yellow, low before high.
  static constexpr int kSlotCount = kParameterCount * 4;

  explicit AlarmList(const LimitSet& limits) : limits_(limits) {}

  // The beacon numbered beaconNumber with its decoded values; calls
  // onNewAlarm(const AlarmRow&) for each alarm this beacon opens (its first
  // beacon), after counting it.
  template <typename OnNewAlarm>
  void addBeacon(std::int64_t beaconNumber, const std::array<double, kParameterCount>& values,
                 OnNewAlarm&& onNewAlarm);
  void addBeacon(std::int64_t beaconNumber, const std::array<double, kParameterCount>& values) {
    addBeacon(beaconNumber, values, [](const AlarmRow&) {});
  }

  // Forgets every alarm (a new load, changed limits); the limits stay.
  void clear();
  void setLimits(const LimitSet& limits) {
    limits_ = limits;
    clear();
  }
  const LimitSet& limits() const { return limits_; }

  // The slot of an alarm, 0..kSlotCount-1.
  static constexpr int slotOf(int row, LimitLevel level, LimitSide side) {
    return row * 4 + (level == LimitLevel::Red ? 0 : 2) + (side == LimitSide::Low ? 0 : 1);
  }
  // The slot's alarm; its count is 0 while it has had no beacon.
  const AlarmRow& slot(int index) const { return slots_[static_cast<std::size_t>(index)]; }
  // How many slots have beacons.
  int alarmCount() const { return alarmCount_; }
  // The worst level of any beacon so far.
  LimitLevel worstLevel() const { return worst_; }
  // The counts of every alarm summed: it grows with each beacon beyond a limit.
  std::int64_t countSum() const { return countSum_; }

  // Calls each(const AlarmRow&) for every alarm with beacons, in slot order.
  template <typename Each>
  void forEachAlarm(Each&& each) const {
    for (const AlarmRow& alarm : slots_)
      if (alarm.count > 0) each(alarm);
  }

 private:
  // The check's slot counts the beacon; true when it opened the alarm.
  bool count(int row, LimitCheck check, std::int64_t beaconNumber, double value);

  LimitSet limits_;
  std::array<AlarmRow, kSlotCount> slots_{};
  int alarmCount_ = 0;
  std::int64_t countSum_ = 0;
  LimitLevel worst_ = LimitLevel::None;
};

template <typename OnNewAlarm>
void AlarmList::addBeacon(std::int64_t beaconNumber,
                          const std::array<double, kParameterCount>& values,
                          OnNewAlarm&& onNewAlarm) {
  for (int row = 0; row < kParameterCount; ++row) {
    const double value = values[static_cast<std::size_t>(row)];
    const LimitCheck check = limits_.check(row, value);
    if (check.level == LimitLevel::None) continue;
    if (count(row, check, beaconNumber, value))
      onNewAlarm(slots_[static_cast<std::size_t>(slotOf(row, check.level, check.side))]);
  }
}

}  // namespace kwel
