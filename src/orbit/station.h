// SPDX-License-Identifier: GPL-3.0-or-later
// The ground station: where on the Earth the antenna is, read from the text a
// user types ("52.52,13.40,35" or a Maidenhead locator such as "JO62qm").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kwel {

// Geodetic (WGS-84) position: north and east positive, altitude above the
// ellipsoid.
struct Station {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeM = 0;
};

// The station, or a sentence saying what is wrong with the text.
struct StationReading {
  std::optional<Station> station;
  std::string error;
};

// The altitudes a station is believed at: a little below the lowest shore,
// up to an aircraft's cruise.
inline constexpr double kLowestStationAltitudeM = -500;
inline constexpr double kHighestStationAltitudeM = 10000;

// "LAT,LON[,ALT_M]" in degrees and metres, or a Maidenhead locator of 4, 6 or
// 8 characters (any case; the centre of its square) with an optional ",ALT_M".
// Spaces around the parts are allowed.
StationReading readStation(std::string_view text);

}  // namespace kwel
