// SPDX-License-Identifier: GPL-3.0-or-later
// Station values worked out elsewhere (from orbital elements) for beacons
// that no station frame of their file gave any.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "decode/telemetry_record.h"

namespace kwel {

class StationValueSource {
 public:
  virtual ~StationValueSource() = default;
  // Asked once per stored beacon without station-frame values, with its
  // reception time (none when its stamp gives no time). Writes the rows
  // 100..102 at any precision and returns true, or leaves the record as it
  // is. The capture reader rounds what it wrote (roundAsStationFrame).
  virtual bool fillStationValues(std::optional<std::int64_t> receptionMs,
                                 TelemetryRecord& record) = 0;
};

// Rows 100..102 as a station frame writes them ("174.1;72.0;87"): azimuth
// and elevation in tenths of a degree, an azimuth of 360.0 as 0.0,
// illumination in whole percent. Each becomes the double read from that
// text, so that every output writes a computed beacon byte for byte as one
// whose station frame gave the same values. A value far beyond any angle or
// percentage, or no number, stays.
inline void roundAsStationFrame(TelemetryRecord& record) {
  // Adding 0 turns a negative zero into the 0 that "0.0" reads as.
  const auto rounded = [](double& value, double steps) {
    if (std::fabs(value) < 1e9)
      value = static_cast<double>(std::llround(value * steps)) / steps + 0.0;
  };
  rounded(record.values[100], 10);
  rounded(record.values[101], 10);
  rounded(record.values[102], 1);
  if (record.values[100] == 360) record.values[100] = 0;
}

}  // namespace kwel
