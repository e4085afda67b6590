// SPDX-License-Identifier: GPL-3.0-or-later
// InfluxDB line protocol: one point per beacon, for a time-series database.
//
//   kwel,source=QB7TRW-1 daughter_aTmp=12.5,...,-Z\ SolarVolt=4.21875,
//       Call1="QZ4M",... 1390128855123
//
// Measurement kwel, one tag, the 103 parameters as fields under their own
// names (blanks, commas and "=" escaped with "\"): numbers as floats,
// callsigns as strings without their padding. Row 52, "time", is sent as
// onboardTime: a field named time is silently dropped by InfluxDB 1.x. The
// timestamp is in milliseconds (precision=ms).
#pragma once

#include <cstdint>

#include <QByteArray>

#include "decode/record_store.h"

namespace kwel {

// The reception stamp when it reads as a time, otherwise the beacon's own
// time parameter (seconds since 1970).
std::int64_t pointTimeMs(const TelemetryRecord& record);

// Appends the point of one record, ending in "\n".
void appendInfluxPoint(QByteArray& out, const TelemetryRecord& record);

// The points of records first..last (1-based, inclusive).
QByteArray influxLines(const RecordStore& store, int first, int last);
inline QByteArray influxLines(const RecordStore& store) {
  return influxLines(store, 1, store.recordCount());
}

}  // namespace kwel
