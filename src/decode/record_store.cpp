// SPDX-License-Identifier: GPL-3.0-or-later
// The beacons of the current load, in reading order.
#include "decode/record_store.h"

namespace kwel {

RecordStore::RecordStore() {
  records_.reserve(kCapacity);
}

void RecordStore::resetRecords() {
  records_.clear();
  dropped_ = 0;
}

TelemetryRecord* RecordStore::appendRecord() {
  if (recordCount() >= kCapacity) {
    ++dropped_;
    return nullptr;
  }
  return &records_.emplace_back();
}

const TelemetryRecord* RecordStore::recordAt(int n) const {
  if (n < 1 || n > recordCount()) return nullptr;
  return &records_[static_cast<std::size_t>(n - 1)];
}

}  // namespace kwel
