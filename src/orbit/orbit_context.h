// SPDX-License-Identifier: GPL-3.0-or-later
// One satellite seen from one station: an element set and a station put
// together once, then asked where the satellite stands in the sky at a time,
// how much Sun it sees, and when it passes.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "orbit/earth_frames.h"
#include "orbit/orbit_types.h"
#include "orbit/passes.h"
#include "orbit/sgp4.h"
#include "orbit/station.h"

namespace kwel {

// What the station sees at one time.
struct SkyPosition {
  double azimuthDeg = 0;
  double elevationDeg = 0;
  double illuminationPct = 0;
  double rangeKm = 0;
};

// The position, or the propagator's reason for having none (decayed, or an
// orbit that is no orbit at that time).
struct SkyAnswer {
  SkyPosition position;
  Sgp4Error error = Sgp4Error::None;
  bool ok() const { return error == Sgp4Error::None; }
};

// The times a search asked the orbit for and found none at, for one reason.
struct NoOrbitTimes {
  Sgp4Error error = Sgp4Error::None;
  int count = 0;
  std::int64_t firstMs = 0;
  std::int64_t lastMs = 0;
};

// What a search found, and what it met on the way.
struct PassSearchOutcome {
  std::vector<Pass> passes;
  // Stopped before its end: the passes found until then.
  bool stopped = false;
  // The times the elements gave a state at, and those they gave none at,
  // by reason in the order met.
  int orbitTimes = 0;
  std::vector<NoOrbitTimes> noOrbit;

  // The elements gave no state at any time the search asked for.
  bool noOrbitAtAll() const { return orbitTimes == 0 && !noOrbit.empty(); }
};

class OrbitContext {
 public:
  // The context, or the error of elements the propagator cannot start from.
  static std::variant<OrbitContext, Sgp4Error> create(const OrbitalElements& elements,
                                                      const Station& station);

  // No allocation; times are UTC milliseconds since 1970. Like the
  // propagator's, not for two threads at once: each takes its own copy.
  SkyAnswer at(std::int64_t unixMs) const;

  // The propagator as the pass finder takes it; it holds its own copy, so it
  // may outlive this context.
  SatelliteTrack track() const;
  std::vector<Pass> passes(const PassSearch& search) const;
  // The passes, and the times the orbit had no answer for; ended by `stop`.
  PassSearchOutcome searchPasses(const PassSearch& search, const PassSearchStop& stop = {}) const;
  std::optional<Pass> currentOrNextPass(std::int64_t nowMs, double minElevationDeg,
                                        double lookAheadHours = 48) const;

  const OrbitalElements& elements() const { return elements_; }
  const Station& station() const { return frame_.station(); }
  std::int64_t epochUnixMs() const { return propagator_.epochUnixMs(); }

 private:
  OrbitContext(const OrbitalElements& elements, const Sgp4Propagator& propagator,
               const Station& station)
      : elements_(elements), propagator_(propagator), frame_(station) {}

  OrbitalElements elements_;
  Sgp4Propagator propagator_;
  StationFrame frame_;
};

}  // namespace kwel
