// Decides what one frame is (station stamp, text message, beacon or other)
// and acts on it.
#pragma once

#include <string>
#include <string_view>

#include "decode_listener.h"
#include "frame_buffer.h"
#include "record_store.h"

namespace kwel {

// The ground station's values that stamp each new record.
struct StationValues {
  std::string stampText;  // time text of the last station stamp, empty after one without "UTC"
  double az = 0;
  double el = 0;
  double illum = 0;
};

// atEndOfFile: the frame was cut off by the end of its file, so it can only
// be a station stamp. Beacons beyond the store's capacity are counted there.
void classifyFrame(const FrameBuffer& frame, bool atEndOfFile, StationValues& station,
                   RecordStore& store, DecodeListener& listener);

// The AX.25 source callsign of positions 9..15, e.g. "QB7TRW-1".
std::string sourceCall(const FrameBuffer& frame);

// The number a station stamp part begins with, whatever the locale: sign,
// digits, '.', exponent; blanks, tabs and line feeds ignored; 0 when the part
// does not begin with a number.
double stampNumber(std::string_view part);

}  // namespace kwel
