// SPDX-License-Identifier: GPL-3.0-or-later
// The SGP4 propagator for near-Earth orbits and its deep-space form (SDP4,
// periods of 225 minutes and more: lunar-solar perturbations and the 12 h
// and 24 h resonances), as the revised Spacetrack Report #3 publishes them,
// with the WGS-72 constants and the "improved" operation mode.
#pragma once

#include <cstdint>
#include <variant>

#include "orbit/orbit_types.h"
#include "orbit/sgp4_deep_space.h"

namespace kwel {

// The report's error codes, and two of this program's own.
enum class Sgp4Error : int {
  None = 0,
  MeanEccentricity = 1,       // mean eccentricity not in [0, 1)
  MeanMotion = 2,             // mean motion below zero
  PerturbedEccentricity = 3,  // eccentricity after lunar-solar periodics not in [0, 1]
  SemiLatusRectum = 4,        // semi-latus rectum below zero
  Decayed = 6,                // the satellite is inside the Earth
  NotFinite = 100,            // elements or time not finite, or a state that is not
  TooFarFromEpoch = 101,      // more than kMaxMinutesFromEpoch away
};

// A short text for the error, e.g. "the satellite has decayed".
const char* sgp4ErrorText(Sgp4Error error);

struct Sgp4Result {
  TemeState state;
  Sgp4Error error = Sgp4Error::None;
  bool ok() const { return error == Sgp4Error::None; }
};

class Sgp4Propagator {
 public:
  // A century either side of the epoch: the deep-space resonance integrates
  // from the epoch in steps of 12 hours, so the bound also bounds each call
  // that cannot go on from the steps kept.
  static constexpr double kMaxMinutesFromEpoch = 100 * 365.25 * 1440;

  // The propagator, or the error of elements it cannot start from (those
  // that fail already at the epoch included).
  static std::variant<Sgp4Propagator, Sgp4Error> create(const OrbitalElements& elements);

  // The state at a time relative to the epoch; no allocation. A resonant
  // deep-space orbit keeps its integration's last steps (ResonanceSteps)
  // from one call to the next: the answer is the same whatever was asked
  // before, but a propagator is not for two threads at once. A copy keeps
  // its own steps, so each thread takes one.
  Sgp4Result at(double minutesSinceEpoch) const;
  // The state at a UTC time in milliseconds since 1970.
  Sgp4Result atUnixMs(std::int64_t unixMs) const { return at(minutesSinceEpoch(unixMs)); }
  double minutesSinceEpoch(std::int64_t unixMs) const;
  // The elements' epoch, UTC milliseconds since 1970, rounded.
  std::int64_t epochUnixMs() const;
  // Whole steps of the resonance integrated, all calls together.
  std::int64_t resonanceStepsIntegrated() const { return resonanceSteps_.integrated(); }

 private:
  Sgp4Propagator() = default;
  Sgp4Error initialise(const OrbitalElements& elements);

  // The epoch as whole days since 1970 (in milliseconds) and the rest in
  // minutes, so that times near the epoch keep their milliseconds.
  std::int64_t epochDayUnixMs_ = 0;
  double epochMinutesIntoDay_ = 0;

  // Mean elements at the epoch, with the "un-Kozai'd" (Brouwer) mean motion.
  MeanElements epoch_;
  double bstar_ = 0;

  // Secular rates from the Earth's zonal harmonics.
  double meanAnomalyRate_ = 0;
  double argumentOfPerigeeRate_ = 0;
  double raanRate_ = 0;

  // Drag and short-period coefficients; the names are those of the report,
  // so that each formula can be checked against it.
  bool simplifiedDrag_ = false;  // perigee below 220 km, or deep space
  double cc1_ = 0, cc4_ = 0, cc5_ = 0;
  double d2_ = 0, d3_ = 0, d4_ = 0;
  double t2cof_ = 0, t3cof_ = 0, t4cof_ = 0, t5cof_ = 0;
  double eta_ = 0, delmo_ = 0, sinmao_ = 0;
  double omgcof_ = 0, xmcof_ = 0, nodecf_ = 0;
  double aycof_ = 0, xlcof_ = 0;
  double con41_ = 0, x1mth2_ = 0, x7thm1_ = 0;

  bool deepSpace_ = false;
  DeepSpaceTerms deep_;
  // Where the last call left the integration: what it costs, not what it
  // answers.
  mutable ResonanceSteps resonanceSteps_;
};

}  // namespace kwel
