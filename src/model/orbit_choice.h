// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit a user chose: an element file, the set in it and the station,
// read into the context the beacons and the passes are worked out with, and
// what went wrong, worded once for the window and the command line alike.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "orbit/orbit_context.h"
#include "orbit/station.h"

namespace kwel {

struct OrbitChoice {
  QString elementPath;  // TLE or OMM JSON, told apart by content
  QString satellite;    // name or catalogue number; empty: the file's first set
  QString stationText;  // "LAT,LON[,ALT_M]" or a Maidenhead locator
};

// The context, or the error that kept it from being made. A bad station
// text and a bad element file are told apart: a command line takes the one
// for a usage error.
struct OrbitReading {
  std::optional<OrbitContext> context;
  QStringList warnings;  // "<path>: line 3: wrong checksum 3 (the line gives 7)"
  QString stationError;  // "station '95,10': ..."
  QString elementError;  // "<path>: line 4, column 9: inclination is not a number"
  bool ok() const { return context.has_value(); }
};

// The station alone, or its error as OrbitReading words it.
std::optional<Station> readStationText(const QString& text, QString* error);

// The station is read first: without one the element file is not read.
OrbitReading readOrbitChoice(const OrbitChoice& choice);

// A time the orbit is told about as "2024-05-01 12:34:56 UTC", to the second
// before it, or "beyond the year 9999" (or "before the year 0000").
QString orbitTimeText(std::int64_t unixMs);
// The elements' epoch so.
QString epochText(const OrbitContext& context);

}  // namespace kwel
