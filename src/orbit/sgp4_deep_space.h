// SPDX-License-Identifier: GPL-3.0-or-later
// The deep-space terms of the propagator (periods of 225 minutes and more):
// the Sun's and the Moon's secular and long-period effects and the
// resonances of 12 h and 24 h orbits with the Earth's gravity field.
#pragma once

#include <array>
#include <cstdint>

namespace kwel {

// Mean elements in radians and radians per minute, as the propagator
// carries them through one call.
struct MeanElements {
  double eccentricity = 0;
  double inclination = 0;
  double raan = 0;
  double argumentOfPerigee = 0;
  double meanAnomaly = 0;
  double meanMotion = 0;
};

// What the deep-space terms start from at the epoch.
struct DeepSpaceEpoch {
  double daysSince1950 = 0;    // epoch, days since 1949-12-31 00:00 UTC
  double siderealAngle = 0;    // Greenwich sidereal angle at the epoch, radians
  MeanElements elements;       // with the Brouwer mean motion
  double meanAnomalyRate = 0;  // secular rates of the zonal harmonics
  double argumentOfPerigeeRate = 0;
  double raanRate = 0;
};

// One body's (the Sun's or the Moon's) geometry terms at the epoch: the
// report's s1..s7 and z1..z33.
struct DeepSpaceBodyTerms {
  double s1, s2, s3, s4, s5, s6, s7;
  double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

// The resonance's integration as far as it went: its last whole steps from
// the epoch, kept from one time asked to the next so that a later time goes
// on from there and an earlier one from the step before it, and the epoch is
// gone back to only for a time before the steps kept. A step is the same
// however it was reached, so what is kept changes the cost of a time, never
// its answer. Not for two threads at once: each keeps its own.
class ResonanceSteps {
 public:
  // Whole steps integrated, all times together: what the times asked cost
  // beyond their fixed part.
  std::int64_t integrated() const { return integrated_; }

 private:
  friend class DeepSpaceTerms;
  struct Step {
    double atime = 0;  // minutes from the epoch, a whole number of steps
    double xli = 0;    // resonant mean longitude
    double xni = 0;    // resonant mean motion
  };
  // The step after the last one kept, or else the first of a new run.
  void keep(const Step& step, double delt);

  // Four days back: further than the pass finder goes back, but for a pass
  // it follows for days, whose AOS it then starts again from the epoch for.
  static constexpr int kKept = 8;
  std::array<Step, kKept> kept_{};
  // The steps kept, in the order reached, end at last_ (an index into
  // kept_); all lie on one side of the epoch.
  int count_ = 0;
  int last_ = 0;
  std::int64_t integrated_ = 0;
};

// The terms, computed once; then const. The names of the coefficients are
// those of the report, so that each formula can be checked against it.
class DeepSpaceTerms {
 public:
  void initialise(const DeepSpaceEpoch& epoch);

  // Secular lunar-solar rates and the resonance's integration to
  // minutesSinceEpoch: changes the mean elements in place. The integration
  // goes on from the nearest step kept on the way from the epoch, so the
  // result depends on the time alone.
  void applySecular(double minutesSinceEpoch, MeanElements& mean, ResonanceSteps& steps) const;

  // Long-period lunar-solar periodics, added to the elements in place.
  void applyPeriodics(double minutesSinceEpoch, MeanElements& elements) const;

 private:
  // Lunar-solar periodics at a time: the five sums of the report (pe, pinc,
  // pl, pgh, ph).
  struct Periodics {
    double eccentricity, inclination, meanLongitude, perigee, node;
  };
  Periodics periodicsAt(double minutesSinceEpoch) const;

  enum class Resonance : std::uint8_t { None, Synchronous, HalfDay };

  // One body's (the Sun's or the Moon's) periodic coefficients: the
  // report's se2..sh3 for the Sun, ee2, e3, xi2..xh3 for the Moon.
  struct BodyCoefficients {
    double e2 = 0, e3 = 0, i2 = 0, i3 = 0, l2 = 0, l3 = 0, l4 = 0;
    double gh2 = 0, gh3 = 0, gh4 = 0, h2 = 0, h3 = 0;
    Periodics at(double meanAnomaly, double bodyEccentricity) const;
  };
  static BodyCoefficients periodicCoefficients(const DeepSpaceBodyTerms& terms, double emsq,
                                               double bodyEccentricity);
  BodyCoefficients sun_;
  BodyCoefficients moon_;
  double zmol_ = 0, zmos_ = 0;  // the Moon's and the Sun's mean anomalies at the epoch

  // Secular lunar-solar rates.
  double dedt_ = 0, didt_ = 0, dmdt_ = 0, dnodt_ = 0, domdt_ = 0;

  // Resonance.
  Resonance resonance_ = Resonance::None;
  double siderealAngle_ = 0;
  double meanMotion_ = 0;
  double argumentOfPerigee_ = 0;
  double argumentOfPerigeeRate_ = 0;
  double d2201_ = 0, d2211_ = 0, d3210_ = 0, d3222_ = 0, d4410_ = 0;
  double d4422_ = 0, d5220_ = 0, d5232_ = 0, d5421_ = 0, d5433_ = 0;
  double del1_ = 0, del2_ = 0, del3_ = 0;
  double xfact_ = 0, xlamo_ = 0;
};

}  // namespace kwel
