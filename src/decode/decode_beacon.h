// Fills a record's parameters from the beacon frame, row by row of the table.
#pragma once

#include "frame_buffer.h"
#include "telemetry_record.h"

namespace kwel {

// Writes values 0..102 (not the call rows 62, 65, 68, whose texts go to
// call1..call3) and the call texts. The record's az, el and illum must be set.
void decodeBeacon(const FrameBuffer& frame, TelemetryRecord& record);

}  // namespace kwel
