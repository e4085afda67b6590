// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a record's parameters from the beacon frame, row by row of the table.
#pragma once

#include <string>

#include "decode/frame_buffer.h"
#include "decode/telemetry_record.h"

namespace kwel {

// The station frame values in force when a frame arrives.
struct StationValues {
  std::string stampText;  // time text of the last station stamp, empty after one without "UTC"
  double az = 0;
  double el = 0;
  double illum = 0;
  // A station frame of this file gave the values (a stamp without any
  // leaves them as they were).
  bool fromStationFrame = false;
};

// Writes values 0..102 (not the call rows 62, 65, 68, whose texts go to
// call1..call3) and the call texts; the station rows 100..102 and their
// origin from station.
void decodeBeacon(const FrameBuffer& frame, const StationValues& station, TelemetryRecord& record);

}  // namespace kwel
