// SPDX-License-Identifier: GPL-3.0-or-later
// --check-limits: the limits file read with its bad lines said, and the
// alarms of the beacons printed one a line, tab-separated:
//
//   grid name, red|yellow, low|high, beacons, first beacon, last beacon, worst value
#pragma once

#include <variant>

#include <QByteArray>

#include "cli/options.h"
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

}  // namespace kwel
