// SPDX-License-Identifier: GPL-3.0-or-later
// The beacons of the current load, in reading order.
#pragma once

#include <vector>

#include "decode/telemetry_record.h"

namespace kwel {

class RecordStore {
 public:
  static constexpr int kCapacity = 10000;

  RecordStore();

  // Starts a new load: no record of an earlier load is readable afterwards.
  void resetRecords();
  // The slot for the next beacon, numbered recordCount() afterwards; nullptr
  // once the store is full, in which case the beacon is counted as dropped.
  TelemetryRecord* appendRecord();
  // Slot n of the current load, 1 <= n <= recordCount(); nullptr otherwise.
  const TelemetryRecord* recordAt(int n) const;
  int recordCount() const { return static_cast<int>(records_.size()); }
  // Beacons of this load that did not fit.
  int droppedCount() const { return dropped_; }

 private:
  std::vector<TelemetryRecord> records_;
  int dropped_ = 0;
};

}  // namespace kwel
