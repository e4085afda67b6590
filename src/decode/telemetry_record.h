// SPDX-License-Identifier: GPL-3.0-or-later
// One decoded telemetry beacon; its station values are the rows 100..102.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "decode/frame_buffer.h"
#include "decode/parameter_table.h"

namespace kwel {

// Where a record's station values (rows 100..102) came from: a station frame
// of its file, the orbit worked out for its reception time, or neither (then
// they are 0).
enum class StationOrigin : std::uint8_t { None, Station, Orbit };

// Texts hold the frame's bytes one per character (Latin-1); the call texts are
// always printable ASCII or '.'.
struct TelemetryRecord {
  std::string call1;
  std::string call2;
  std::string call3;
  std::string utcStamp;
  std::array<double, kParameterCount> values{};
  // The frame's positions 1..frameSize (index 0 is position 1), closing FEND
  // included; the hex dump is made from it when someone asks for it.
  std::array<std::uint8_t, kFrameCapacity> frame{};
  std::uint16_t frameSize = 0;
  StationOrigin stationOrigin = StationOrigin::None;
};

// "C0 " then every stored frame position as two upper-case hex digits and a
// blank, so a complete frame reads with its opening and closing FEND.
std::string hexDump(const TelemetryRecord& record);

}  // namespace kwel
