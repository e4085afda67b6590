// SPDX-License-Identifier: GPL-3.0-or-later
// --check-limits: the limits file read with its bad lines said, and the
// alarms of the beacons printed one a line, tab-separated:
//
//   grid name, red|yellow, low|high, beacons, first beacon, last beacon, worst value
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QByteArray>

#include "cli/checked_output.h"
#include "cli/options.h"
#include "decode/telemetry_record.h"
#include "limits/alarm_list.h"

namespace kwel {

// The limits of --limits or, without it, of the default file; each bad
// line said on standard error (PATH:LINE: reason) with their count. The
// exit code when there are no limits to check with.
std::variant<LimitSet, int> readCheckedLimits(const Options& options);

// One line of the check, the worst value as the table file writes it.
QByteArray alarmLine(const AlarmRow& alarm);

// Every alarm's line, in the order of the parameter table, red before
// yellow, low before high.
QByteArray alarmLines(const AlarmList& alarms);

// 0 when no value was beyond a limit, kExitYellow or kExitRed for the worst.
int alarmExitCode(const AlarmList& alarms);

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
  CheckedOutput output_{stdout, QStringLiteral("standard output")};
};

}  // namespace kwel
