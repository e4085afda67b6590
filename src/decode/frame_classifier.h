// Decides what one frame is (station stamp, text message, beacon or other)
// and acts on it.
#pragma once

#include <string>
#include <string_view>

#include "decode/decode_beacon.h"
#include "decode/decode_listener.h"
#include "decode/frame_buffer.h"
#include "decode/record_store.h"

namespace kwel {

// The ground station's values that stamp each new record.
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
