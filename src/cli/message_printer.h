// SPDX-License-Identifier: GPL-3.0-or-later
// The listener of a load from capture files: prints each text message as it
// is decoded, so that a long capture costs no memory for them, hands
// every radio frame to the pcap when one is written, and checks every
// beacon against limits when asked, those the store has no room for too.
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/checked_output.h"
#include "cli/pcap_output.h"
#include "decode/decode_listener.h"
#include "decode/telemetry_record.h"
#include "limits/alarm_list.h"

namespace kwel {

class MessagePrinter : public DecodeListener {
 public:
  explicit MessagePrinter(bool print) : print_(print) {}
  // Every radio frame goes there too, when one is given.
  void recordFramesInto(PcapOutput* pcap) { pcap_ = pcap; }
  // Every beacon is counted there too, numbered from 1 in the load's order.
  void checkBeaconsWith(AlarmList* alarms) { alarms_ = alarms; }
  TelemetryRecord* roomBeyondStore() override { return alarms_ ? &beyondStore_ : nullptr; }
  void onBeacon(const TelemetryRecord& record) override;
  void onRadioFrame(const FrameBuffer& frame, std::string_view stampText) override;
  void onTextMessage(std::string_view text, std::string_view stampText,
                     std::string_view sent) override;
  // Ctrl+C stops the load at the next frame.
  bool onFrameDone() override;
  // Once a block: messages reach a reader of a pipe while the capture is
  // still coming, at the cost of one write per block at most.
  bool onBlockDone() override;
  // True when every message reached standard output; a failed write is
  // said here, once.
  bool finish();

 private:
  bool print_;
  PcapOutput* pcap_ = nullptr;
  AlarmList* alarms_ = nullptr;
  std::int64_t beacons_ = 0;
  TelemetryRecord beyondStore_;
  CheckedOutput output_{stdout, QStringLiteral("standard output")};
};

}  // namespace kwel
