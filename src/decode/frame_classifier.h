// SPDX-License-Identifier: GPL-3.0-or-later
// Decides what one frame is (station stamp, text message, beacon or other)
// and acts on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decode/decode_beacon.h"
#include "decode/decode_listener.h"
#include "decode/frame_buffer.h"
#include "decode/record_store.h"
#include "decode/station_value_source.h"

namespace kwel {

// What a frame turned out to be, for those who count them.
enum class FrameKind : std::uint8_t {
  Other,
  StationStamp,  // command 9 with text
  TimeStamp,     // command 9 with a reception time of an SDR decoder
  BadTimeStamp,  // such a time beyond the year 9999: the stamp stays as it was
  TextMessage,
  Beacon,  // also when the store was full and it was only counted
};

// The ground station's values that stamp each new record.
// atEndOfFile: the frame was cut off by the end of its file, so it can only
// be a station stamp. Beacons beyond the store's capacity are counted there.
// computed, when given, is asked for the station values of a beacon no
// station frame of its file gave any.
FrameKind classifyFrame(const FrameBuffer& frame, bool atEndOfFile, StationValues& station,
                        RecordStore& store, DecodeListener& listener,
                        StationValueSource* computed = nullptr);

// The stamp text of a reception time in milliseconds since 1970-01-01 UTC,
// "YYYY-MM-DD HH:MM:SS.mmm UTC", into out (no allocation when out has room
// for 27 characters). False, and out untouched, beyond 9999-12-31.
bool formatReceptionTime(std::uint64_t unixMs, std::string& out);

// The AX.25 source callsign of positions 9..15, e.g. "QB7TRW-1".
std::string sourceCall(const FrameBuffer& frame);

// The number a station stamp part begins with, whatever the locale: sign,
// digits, '.', exponent; blanks, tabs and line feeds ignored; 0 when the part
// does not begin with a number.
double stampNumber(std::string_view part);

}  // namespace kwel
