// SPDX-License-Identifier: GPL-3.0-or-later
// The listener of a live session: each beacon's CSV line, its InfluxDB point,
// its new alarms and each text message, written as they are decoded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include <QByteArray>
#include <QString>

#include "cli/checked_output.h"
#include "cli/limits_check.h"
#include "decode/decode_listener.h"
#include "decode/record_store.h"
#include "sinks/influx_sender.h"

namespace kwel {

// Where the live outputs go: a file or standard output, flushed after every
// line so that a reader sees each beacon as it arrives. A failed write is
// said once and ends that output; the session goes on.
class LiveOutput {
 public:
  // No file: nothing is written.
  LiveOutput(std::FILE* file, const QString& name) : file_(file), output_(file, name) {}
  void write(const QByteArray& bytes);
  bool failed() const { return output_.failed(); }

 private:
  std::FILE* file_;
  CheckedOutput output_;
};

// A live session's check: each alarm's line printed, and flushed, when its
// first beacon arrives.
class LiveLimitCheck {
 public:
  explicit LiveLimitCheck(const LimitSet& limits) : alarms_(limits) {}
  void addBeacon(std::int64_t number, const TelemetryRecord& record);
  bool failed() const { return output_.failed(); }
  const AlarmList& alarms() const { return alarms_; }

 private:
  AlarmList alarms_;
  LiveOutput output_{stdout, QStringLiteral("standard output")};
};

// Lines already written need no record: a full store starts again.
class LivePrinter : public DecodeListener {
 public:
  LivePrinter(RecordStore& store, LiveOutput* csv, LiveOutput* messages, char decimalSeparator)
      : store_(store), csv_(csv), messages_(messages), decimalSeparator_(decimalSeparator) {}
  // Each beacon's point goes there too; it sends at least once a second.
  void sendPointsTo(InfluxSender* influx) { influx_ = influx; }
  // Each beacon is checked against limits there too, numbered from 1 by arrival.
  void checkLimitsWith(LiveLimitCheck* check) { limits_ = check; }
  std::int64_t beaconsWritten() const { return beacons_; }
  void onTextMessage(std::string_view text, std::string_view stampText,
                     std::string_view sent) override;
  bool onFrameDone() override;
  bool onBlockDone() override;

 private:
  RecordStore& store_;
  LiveOutput* csv_;
  LiveOutput* messages_;
  InfluxSender* influx_ = nullptr;
  LiveLimitCheck* limits_ = nullptr;
  char decimalSeparator_;
  int written_ = 0;
  std::int64_t beacons_ = 0;
};

}  // namespace kwel
