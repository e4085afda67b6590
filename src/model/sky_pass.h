// SPDX-License-Identifier: GPL-3.0-or-later
// What the Passes window lists and the sky view draws: the passes from now
// or of a load with the beacons heard in each, a pass's track across the sky
// and the beacons of the store at their look angles.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "decode/record_store.h"
#include "orbit/orbit_context.h"

namespace kwel {

struct ListedPass {
  Pass pass;
  int beacons = 0;  // of the store, received between AOS and LOS
};

// The passes whose LOS comes after nowMs and whose AOS lies within days of
// it (one in progress is listed whole, from its AOS), in halves so that the
// search may run on another thread: the search, then what is listed of the
// passes it found.
PassSearch upcomingPassSearch(std::int64_t nowMs, double days, double minElevationDeg);
std::vector<ListedPass> upcomingListed(const std::vector<Pass>& passes, const RecordStore& store,
                                       std::int64_t nowMs);

struct SkyPoint {
  double azimuthDeg = 0;
  double elevationDeg = 0;
};

struct SkyBeacon {
  int number = 0;  // its slot in the store
  SkyPoint at;
  QString stamp;          // as the panel shows it
  bool computed = false;  // from the orbit, not a station frame
};

struct SkyPass {
  std::vector<SkyPoint> track;  // AOS to LOS, evenly in time
  std::vector<SkyBeacon> beacons;
  // Where the satellite stands now, during a live pass.
  bool hasNow = false;
  SkyPoint now;
};

// The track every trackStepMs (and at LOS), down to the horizon at its ends.
std::vector<SkyPoint> passTrack(const OrbitContext& context, const Pass& pass,
                                std::int64_t trackStepMs = 5000);
// The beacons received between AOS and LOS that have station values (from a
// station frame or the orbit), in store order.
std::vector<SkyBeacon> passBeacons(const RecordStore& store, const Pass& pass);

}  // namespace kwel
