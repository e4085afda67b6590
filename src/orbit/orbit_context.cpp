// SPDX-License-Identifier: GPL-3.0-or-later
// One satellite seen from one station.
#include "orbit/orbit_context.h"

#include <algorithm>

#include "decode/vector_state.h"
#include "orbit/sun.h"

namespace kwel {

std::variant<OrbitContext, Sgp4Error> OrbitContext::create(const OrbitalElements& elements,
                                                           const Station& station) {
  std::variant<Sgp4Propagator, Sgp4Error> made = Sgp4Propagator::create(elements);
  if (const Sgp4Error* error = std::get_if<Sgp4Error>(&made)) return *error;
  return OrbitContext(elements, std::get<Sgp4Propagator>(made), station);
}

// Each entry clears the vector registers' upper halves first: its callers
// come from Qt's event loop and the command line, which may leave them dirty.
SkyAnswer OrbitContext::at(std::int64_t unixMs) const {
  clearVectorUpperState();
  const Sgp4Result result = propagator_.atUnixMs(unixMs);
  if (!result.ok()) return {{}, result.error};
  const LookAngles look = frame_.lookAt(result.state, unixMs);
  const double sunlit = sunlitPercent(result.state.positionKm, sunPositionTemeKm(unixMs));
  return {{look.azimuthDeg, look.elevationDeg, sunlit, look.rangeKm}, Sgp4Error::None};
}

SatelliteTrack OrbitContext::track() const {
  return [propagator = propagator_](std::int64_t unixMs) -> std::optional<TemeState> {
    const Sgp4Result result = propagator.atUnixMs(unixMs);
    if (!result.ok()) return std::nullopt;
    return result.state;
  };
}

std::vector<Pass> OrbitContext::passes(const PassSearch& search) const {
  clearVectorUpperState();
  return findPasses(track(), station(), search);
}

PassSearchOutcome OrbitContext::searchPasses(const PassSearch& search,
                                             const PassSearchStop& stop) const {
  clearVectorUpperState();
  PassSearchOutcome outcome;
  const SatelliteTrack counted = [this, &outcome](std::int64_t unixMs) -> std::optional<TemeState> {
    const Sgp4Result result = propagator_.atUnixMs(unixMs);
    if (result.ok()) {
      ++outcome.orbitTimes;
      return result.state;
    }
    auto times =
        std::find_if(outcome.noOrbit.begin(), outcome.noOrbit.end(),
                     [&](const NoOrbitTimes& entry) { return entry.error == result.error; });
    if (times == outcome.noOrbit.end())
      times = outcome.noOrbit.insert(times, {result.error, 0, unixMs, unixMs});
    ++times->count;
    times->firstMs = std::min(times->firstMs, unixMs);
    times->lastMs = std::max(times->lastMs, unixMs);
    return std::nullopt;
  };
  const PassSearchStop stopped = [&stop, &outcome] {
    if (stop && stop()) outcome.stopped = true;
    return outcome.stopped;
  };
  outcome.passes = findPasses(counted, station(), search, stopped);
  return outcome;
}

std::optional<Pass> OrbitContext::currentOrNextPass(std::int64_t nowMs, double minElevationDeg,
                                                    double lookAheadHours) const {
  clearVectorUpperState();
  return kwel::currentOrNextPass(track(), station(), nowMs, minElevationDeg, lookAheadHours);
}

}  // namespace kwel
