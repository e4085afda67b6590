// SPDX-License-Identifier: GPL-3.0-or-later
// Station values worked out elsewhere (from orbital elements) for beacons
// that no station frame of their file gave any.
#pragma once

#include <cstdint>
#include <optional>

#include "decode/telemetry_record.h"

namespace kwel {

class StationValueSource {
 public:
  virtual ~StationValueSource() = default;
  // Asked once per stored beacon without station-frame values, with its
  // reception time (none when its stamp gives no time). Writes the rows
  // 100..102 and returns true, or leaves the record as it is.
  virtual bool fillStationValues(std::optional<std::int64_t> receptionMs,
                                 TelemetryRecord& record) = 0;
};

}  // namespace kwel
