// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's sky from orbital elements and a station: SGP4, the
// station's look angles, the Sun past the Earth's limb and the pass finder of
// src/orbit.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orbit/earth_frames.h"
#include "orbit/sgp4.h"
#include "orbit/station.h"
#include "sky_track.h"

namespace kwel::generator {

class ElementSky : public SkyTrack {
 public:
  ElementSky(const Sgp4Propagator& propagator, const Station& station);

  std::vector<SkyPass> passes(std::int64_t fromMs, double hours,
                              double minElevation) const override;
  SkySighting at(std::int64_t unixMs) const override;

 private:
  Sgp4Propagator propagator_;
  Station station_;
  StationFrame frame_;
};

// The sky of one element set of a file, or an error naming what is wrong.
struct ElementSkyLoading {
  std::unique_ptr<ElementSky> sky;
  std::string satellite;  // its name, or its catalogue number when it has none
  std::vector<std::string> warnings;
  std::string error;
};

// satellite: a name or catalogue number, or empty for the file's first set.
ElementSkyLoading loadElementSky(const std::filesystem::path& elementFile,
                                 std::string_view satellite, const Station& station);

}  // namespace kwel::generator
