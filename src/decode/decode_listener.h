// SPDX-License-Identifier: GPL-3.0-or-later
// What a load tells whoever shows it.
#pragma once

#include <string_view>

#include "decode/frame_buffer.h"

namespace kwel {

struct TelemetryRecord;

// Texts are Latin-1 bytes and are only valid during the call.
class DecodeListener {
 public:
  virtual ~DecodeListener() = default;
  virtual void onFileStarted() {}
  // After every frame and every skipped stretch. Returning false stops the
  // file where it is (the program is closing); the load then reports stopped.
  virtual bool onFrameDone() { return true; }
  // After every block of the file (kReadBlockSize bytes at most) has been
  // decoded, whatever it held: input without a frame in it, such as zeros
  // or a long run of FENDs, comes here too. Returning false stops as above.
  virtual bool onBlockDone() { return true; }
  virtual void onStationStamp(std::string_view /*stampText*/) {}
  // A text message of the satellite, with the stamp text in force when the
  // frame that carried it arrived (empty when none is). text is the kept
  // form (from the marker on, unprintable bytes as '.'); sent holds the
  // bytes after the marker as they came.
  virtual void onTextMessage(std::string_view /*text*/, std::string_view /*stampText*/,
                             std::string_view /*sent*/) {}
  virtual void onLinkSummary(std::string_view /*summary*/) {}
  // Every complete frame that is not a station frame, in file order, before
  // it is judged, with the stamp text in force (empty when none is).
  virtual void onRadioFrame(const FrameBuffer& /*frame*/, std::string_view /*stampText*/) {}
  // Every beacon as decoded, in file order, those beyond the store's
  // bound included, for a listener that gives room for those: decoding the
  // beacons a load keeps no room for costs time a plain load need not spend,
  // and the room being the listener's, no frame allocates one.
  virtual TelemetryRecord* roomBeyondStore() { return nullptr; }
  virtual void onBeacon(const TelemetryRecord& /*record*/) {}
  virtual void onFileFinished() {}
};

}  // namespace kwel
