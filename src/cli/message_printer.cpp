// SPDX-License-Identifier: GPL-3.0-or-later
// The text messages of a load on standard output.
#include "cli/message_printer.h"

#include "cli/console.h"
#include "model/message_log.h"

namespace kwel {

void MessagePrinter::onRadioFrame(const FrameBuffer& frame, std::string_view stampText) {
  if (pcap_ != nullptr) pcap_->addFrame(frame, stampText);
}

void MessagePrinter::onTextMessage(std::string_view /*text*/, std::string_view stampText,
                                   std::string_view sent) {
  if (print_) output_.write(messageLine(stampText, sent));
}

void MessagePrinter::onBeacon(const TelemetryRecord& record) {
  if (alarms_ != nullptr) alarms_->addBeacon(++beacons_, checkedValues(record));
}

bool MessagePrinter::onFrameDone() {
  return !interrupted();
}

bool MessagePrinter::onBlockDone() {
  if (print_) output_.flush();
  return !interrupted();
}

bool MessagePrinter::finish() {
  if (!print_) return true;
  if (!output_.flush()) printError(output_.failureText());
  return !output_.failed();
}

}  // namespace kwel
