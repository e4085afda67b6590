// SPDX-License-Identifier: GPL-3.0-or-later
// The live outputs, a line at a time.
#include "cli/live_printer.h"

#include "cli/console.h"
#include "model/csv_export.h"
#include "model/line_protocol.h"
#include "model/message_log.h"

namespace kwel {

void LiveOutput::write(const QByteArray& bytes) {
  if (file_ == nullptr || output_.failed()) return;
  if (!output_.writeAndFlush(bytes)) printError(output_.failureText());
}

void LiveLimitCheck::addBeacon(std::int64_t number, const TelemetryRecord& record) {
  alarms_.addBeacon(number, checkedValues(record),
                    [this](const AlarmRow& alarm) { output_.write(alarmLine(alarm)); });
}

void LivePrinter::onTextMessage(std::string_view /*text*/, std::string_view stampText,
                                std::string_view sent) {
  if (messages_ != nullptr) messages_->write(messageLine(stampText, sent));
}

bool LivePrinter::onFrameDone() {
  for (; written_ < store_.recordCount(); ++written_) {
    const TelemetryRecord& record = *store_.recordAt(written_ + 1);
    ++beacons_;
    if (csv_ != nullptr) csv_->write(csvLine(record, decimalSeparator_));
    if (influx_ != nullptr) {
      QByteArray point;
      appendInfluxPoint(point, record);
      influx_->add(point);
    }
    if (limits_ != nullptr) limits_->addBeacon(beacons_, record);
  }
  if (store_.recordCount() == RecordStore::kCapacity) {
    store_.resetRecords();
    written_ = 0;
  }
  // Ctrl+C is heard here too: a flood may keep the session from its timer.
  return !interrupted();
}

bool LivePrinter::onBlockDone() {
  return !interrupted();
}

}  // namespace kwel
