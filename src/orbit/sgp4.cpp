// SPDX-License-Identifier: GPL-3.0-or-later
// SGP4: the report's initialisation (Kozai to Brouwer mean motion, drag and
// secular coefficients) and its propagation (secular and drag terms, the
// deep-space terms, long-period periodics, Kepler's equation, short-period
// periodics, position and velocity).
#include "orbit/sgp4.h"

#include <cmath>

#include "orbit/sgp4_constants.h"

namespace kwel {
namespace {

using namespace sgp4_constants;

constexpr double kDegree = kPi / 180.0;
constexpr double kMinutesPerDay = 1440.0;
constexpr double kJ3OverJ2 = kJ3 / kJ2;

// The Julian dates of 1949-12-31 00:00 (the report's epoch origin) and of
// 1970-01-01 00:00 (Unix time's).
constexpr double kJulianDay1950 = 2433281.5;
constexpr double kJulianDayUnix = 2440587.5;

// Greenwich mean sidereal angle (radians) at a UT1 Julian date (IAU 1982).
double siderealAngle(double julianDay) {
  const double tut1 = (julianDay - 2451545.0) / 36525.0;
  double seconds = -6.2e-6 * tut1 * tut1 * tut1 + 0.093104 * tut1 * tut1 +
                   (876600.0 * 3600 + 8640184.812866) * tut1 + 67310.54841;
  double angle = std::fmod(seconds * kDegree / 240.0, kTwoPi);
  if (angle < 0.0) angle += kTwoPi;
  return angle;
}

bool allFinite(const OrbitalElements& e) {
  for (double v : {e.epochJulianDay, e.epochJulianDayFraction, e.meanMotionRevPerDay,
                   e.eccentricity, e.inclinationDeg, e.raanDeg, e.argumentOfPerigeeDeg,
                   e.meanAnomalyDeg, e.bstarPerEarthRadius}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

const char* sgp4ErrorText(Sgp4Error error) {
  switch (error) {
    case Sgp4Error::None: return "no error";
    case Sgp4Error::MeanEccentricity: return "mean eccentricity out of range";
    case Sgp4Error::MeanMotion: return "mean motion below zero";
    case Sgp4Error::PerturbedEccentricity: return "perturbed eccentricity out of range";
    case Sgp4Error::SemiLatusRectum: return "semi-latus rectum below zero";
    case Sgp4Error::Decayed: return "the satellite has decayed";
    case Sgp4Error::NotFinite: return "elements or time are not finite numbers";
    case Sgp4Error::TooFarFromEpoch: return "time too far from the epoch of the elements";
  }
  return "unknown error";
}

std::variant<Sgp4Propagator, Sgp4Error> Sgp4Propagator::create(const OrbitalElements& elements) {
  Sgp4Propagator propagator;
  const Sgp4Error error = propagator.initialise(elements);
  if (error != Sgp4Error::None) return error;
  return propagator;
}

double Sgp4Propagator::minutesSinceEpoch(std::int64_t unixMs) const {
  // In doubles: exact for any time of the years 0 to 9999, and no overflow
  // for the others.
  return (static_cast<double>(unixMs) - static_cast<double>(epochDayUnixMs_)) / 60000.0 -
         epochMinutesIntoDay_;
}

std::int64_t Sgp4Propagator::epochUnixMs() const {
  return epochDayUnixMs_ + std::llround(epochMinutesIntoDay_ * 60000.0);
}

Sgp4Error Sgp4Propagator::initialise(const OrbitalElements& elements) {
  if (!allFinite(elements)) return Sgp4Error::NotFinite;
  if (elements.eccentricity < 0.0 || elements.eccentricity >= 1.0) {
    return Sgp4Error::MeanEccentricity;
  }
  if (elements.meanMotionRevPerDay <= 0.0) return Sgp4Error::MeanMotion;
  // A Julian date beyond the year 9999 or before the calendar's start is no
  // epoch of an element set.
  if (elements.epochJulianDay < 0.0 || elements.epochJulianDay > 5373484.5 ||
      std::fabs(elements.epochJulianDayFraction) > 1e6) {
    return Sgp4Error::NotFinite;
  }

  // The epoch split for times in milliseconds.
  const double daysSinceUnix = elements.epochJulianDay - kJulianDayUnix;
  const double wholeDays = std::floor(daysSinceUnix);
  epochDayUnixMs_ = static_cast<std::int64_t>(wholeDays) * 86400000;
  epochMinutesIntoDay_ =
      (daysSinceUnix - wholeDays + elements.epochJulianDayFraction) * kMinutesPerDay;
  // Summed as the reference implementation sums it: the lunar-solar terms
  // are sensitive to the rounding of the whole Julian date.
  const double epoch = (elements.epochJulianDay + elements.epochJulianDayFraction) - kJulianDay1950;

  const double kozaiMeanMotion = elements.meanMotionRevPerDay / (kMinutesPerDay / kTwoPi);
  epoch_.eccentricity = elements.eccentricity;
  epoch_.inclination = elements.inclinationDeg * kDegree;
  epoch_.raan = elements.raanDeg * kDegree;
  epoch_.argumentOfPerigee = elements.argumentOfPerigeeDeg * kDegree;
  epoch_.meanAnomaly = elements.meanAnomalyDeg * kDegree;
  bstar_ = elements.bstarPerEarthRadius;

  // Brouwer mean motion and semi-major axis from the Kozai mean motion.
  const double eccsq = epoch_.eccentricity * epoch_.eccentricity;
  const double omeosq = 1.0 - eccsq;
  const double rteosq = std::sqrt(omeosq);
  const double cosio = std::cos(epoch_.inclination);
  const double cosio2 = cosio * cosio;
  const double ak = std::pow(kXke / kozaiMeanMotion, kTwoThirds);
  const double d1 = 0.75 * kJ2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
  double del = d1 / (ak * ak);
  const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
  del = d1 / (adel * adel);
  epoch_.meanMotion = kozaiMeanMotion / (1.0 + del);
  const double ao = std::pow(kXke / epoch_.meanMotion, kTwoThirds);
  const double sinio = std::sin(epoch_.inclination);
  const double po = ao * omeosq;
  const double con42 = 1.0 - 5.0 * cosio2;
  con41_ = -con42 - cosio2 - cosio2;
  const double posq = po * po;
  const double rp = ao * (1.0 - epoch_.eccentricity);
  if (!std::isfinite(epoch_.meanMotion) || epoch_.meanMotion <= 0.0) return Sgp4Error::MeanMotion;

  // Drag: perigees below 220 km take the simplified form; the density
  // function's parameter s moves down with perigees below 156 km.
  simplifiedDrag_ = rp < 220.0 / kEarthRadiusKm + 1.0;
  double sfour = 78.0 / kEarthRadiusKm + 1.0;
  double qzms24 = std::pow((120.0 - 78.0) / kEarthRadiusKm, 4.0);
  const double perigeeKm = (rp - 1.0) * kEarthRadiusKm;
  if (perigeeKm < 156.0) {
    sfour = perigeeKm - 78.0;
    if (perigeeKm < 98.0) sfour = 20.0;
    qzms24 = std::pow((120.0 - sfour) / kEarthRadiusKm, 4.0);
    sfour = sfour / kEarthRadiusKm + 1.0;
  }
  const double pinvsq = 1.0 / posq;
  const double tsi = 1.0 / (ao - sfour);
  eta_ = ao * epoch_.eccentricity * tsi;
  const double etasq = eta_ * eta_;
  const double eeta = epoch_.eccentricity * eta_;
  const double psisq = std::fabs(1.0 - etasq);
  const double coef = qzms24 * std::pow(tsi, 4.0);
  const double coef1 = coef / std::pow(psisq, 3.5);
  const double cc2 = coef1 * epoch_.meanMotion *
                     (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                      0.375 * kJ2 * tsi / psisq * con41_ * (8.0 + 3.0 * etasq * (8.0 + etasq)));
  cc1_ = bstar_ * cc2;
  double cc3 = 0.0;
  if (epoch_.eccentricity > 1.0e-4) {
    cc3 = -2.0 * coef * tsi * kJ3OverJ2 * epoch_.meanMotion * sinio / epoch_.eccentricity;
  }
  x1mth2_ = 1.0 - cosio2;
  cc4_ = 2.0 * epoch_.meanMotion * coef1 * ao * omeosq *
         (eta_ * (2.0 + 0.5 * etasq) + epoch_.eccentricity * (0.5 + 2.0 * etasq) -
          kJ2 * tsi / (ao * psisq) *
              (-3.0 * con41_ * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
               0.75 * x1mth2_ * (2.0 * etasq - eeta * (1.0 + etasq)) *
                   std::cos(2.0 * epoch_.argumentOfPerigee)));
  cc5_ = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

  // Secular rates of the zonal harmonics J2 and J4.
  const double cosio4 = cosio2 * cosio2;
  const double temp1 = 1.5 * kJ2 * pinvsq * epoch_.meanMotion;
  const double temp2 = 0.5 * temp1 * kJ2 * pinvsq;
  const double temp3 = -0.46875 * kJ4 * pinvsq * pinvsq * epoch_.meanMotion;
  meanAnomalyRate_ = epoch_.meanMotion + 0.5 * temp1 * rteosq * con41_ +
                     0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
  argumentOfPerigeeRate_ = -0.5 * temp1 * con42 +
                           0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                           temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
  const double xhdot1 = -temp1 * cosio;
  raanRate_ =
      xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
  omgcof_ = bstar_ * cc3 * std::cos(epoch_.argumentOfPerigee);
  xmcof_ = 0.0;
  if (epoch_.eccentricity > 1.0e-4) xmcof_ = -kTwoThirds * coef * bstar_ / eeta;
  nodecf_ = 3.5 * omeosq * xhdot1 * cc1_;
  t2cof_ = 1.5 * cc1_;
  // An inclination of 180 degrees would divide by zero.
  const double onePlusCos = std::fabs(cosio + 1.0) > 1.5e-12 ? 1.0 + cosio : 1.5e-12;
  xlcof_ = -0.25 * kJ3OverJ2 * sinio * (3.0 + 5.0 * cosio) / onePlusCos;
  aycof_ = -0.5 * kJ3OverJ2 * sinio;
  const double delmotemp = 1.0 + eta_ * std::cos(epoch_.meanAnomaly);
  delmo_ = delmotemp * delmotemp * delmotemp;
  sinmao_ = std::sin(epoch_.meanAnomaly);
  x7thm1_ = 7.0 * cosio2 - 1.0;

  deepSpace_ = kTwoPi / epoch_.meanMotion >= 225.0;
  if (deepSpace_) {
    simplifiedDrag_ = true;
    DeepSpaceEpoch start;
    start.daysSince1950 = epoch;
    start.siderealAngle = siderealAngle(epoch + kJulianDay1950);
    start.elements = epoch_;
    start.meanAnomalyRate = meanAnomalyRate_;
    start.argumentOfPerigeeRate = argumentOfPerigeeRate_;
    start.raanRate = raanRate_;
    deep_.initialise(start);
  }

  if (!simplifiedDrag_) {
    const double cc1sq = cc1_ * cc1_;
    d2_ = 4.0 * ao * tsi * cc1sq;
    const double temp = d2_ * tsi * cc1_ / 3.0;
    d3_ = (17.0 * ao + sfour) * temp;
    d4_ = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * cc1_;
    t3cof_ = d2_ + 2.0 * cc1sq;
    t4cof_ = 0.25 * (3.0 * d3_ + cc1_ * (12.0 * d2_ + 10.0 * cc1sq));
    t5cof_ = 0.2 *
             (3.0 * d4_ + 12.0 * cc1_ * d3_ + 6.0 * d2_ * d2_ + 15.0 * cc1sq * (2.0 * d2_ + cc1sq));
  }

  return at(0.0).error;
}

Sgp4Result Sgp4Propagator::at(double t) const {
  if (!std::isfinite(t)) return {{}, Sgp4Error::NotFinite};
  if (std::fabs(t) > kMaxMinutesFromEpoch) return {{}, Sgp4Error::TooFarFromEpoch};

  // Secular gravity and atmospheric drag.
  const double xmdf = epoch_.meanAnomaly + meanAnomalyRate_ * t;
  const double argpdf = epoch_.argumentOfPerigee + argumentOfPerigeeRate_ * t;
  const double nodedf = epoch_.raan + raanRate_ * t;
  const double t2 = t * t;
  MeanElements mean;
  mean.argumentOfPerigee = argpdf;
  mean.meanAnomaly = xmdf;
  mean.raan = nodedf + nodecf_ * t2;
  double tempa = 1.0 - cc1_ * t;
  double tempe = bstar_ * cc4_ * t;
  double templ = t2cof_ * t2;
  if (!simplifiedDrag_) {
    const double delomg = omgcof_ * t;
    const double delmtemp = 1.0 + eta_ * std::cos(xmdf);
    const double delm = xmcof_ * (delmtemp * delmtemp * delmtemp - delmo_);
    const double temp = delomg + delm;
    mean.meanAnomaly = xmdf + temp;
    mean.argumentOfPerigee = argpdf - temp;
    const double t3 = t2 * t;
    const double t4 = t3 * t;
    tempa = tempa - d2_ * t2 - d3_ * t3 - d4_ * t4;
    tempe = tempe + bstar_ * cc5_ * (std::sin(mean.meanAnomaly) - sinmao_);
    templ = templ + t3cof_ * t3 + t4 * (t4cof_ + t * t5cof_);
  }
  mean.meanMotion = epoch_.meanMotion;
  mean.eccentricity = epoch_.eccentricity;
  mean.inclination = epoch_.inclination;
  if (deepSpace_) deep_.applySecular(t, mean, resonanceSteps_);

  if (mean.meanMotion <= 0.0) return {{}, Sgp4Error::MeanMotion};
  const double am = std::pow(kXke / mean.meanMotion, kTwoThirds) * tempa * tempa;
  const double nm = kXke / std::pow(am, 1.5);
  mean.eccentricity -= tempe;
  if (mean.eccentricity >= 1.0 || mean.eccentricity < -0.001) {
    return {{}, Sgp4Error::MeanEccentricity};
  }
  // Keeps the divisions by the eccentricity below finite.
  if (mean.eccentricity < 1.0e-6) mean.eccentricity = 1.0e-6;
  mean.meanAnomaly += epoch_.meanMotion * templ;
  double xlm = mean.meanAnomaly + mean.argumentOfPerigee + mean.raan;
  mean.raan = std::fmod(mean.raan, kTwoPi);
  mean.argumentOfPerigee = std::fmod(mean.argumentOfPerigee, kTwoPi);
  xlm = std::fmod(xlm, kTwoPi);
  mean.meanAnomaly = std::fmod(xlm - mean.argumentOfPerigee - mean.raan, kTwoPi);

  // Lunar-solar periodics.
  MeanElements p = mean;
  double aycof = aycof_;
  double xlcof = xlcof_;
  double con41 = con41_, x1mth2 = x1mth2_, x7thm1 = x7thm1_;
  if (deepSpace_) {
    deep_.applyPeriodics(t, p);
    if (p.inclination < 0.0) {
      p.inclination = -p.inclination;
      p.raan += kPi;
      p.argumentOfPerigee -= kPi;
    }
    if (p.eccentricity < 0.0 || p.eccentricity > 1.0) {
      return {{}, Sgp4Error::PerturbedEccentricity};
    }
  }
  const double sinip = std::sin(p.inclination);
  const double cosip = std::cos(p.inclination);
  if (deepSpace_) {
    aycof = -0.5 * kJ3OverJ2 * sinip;
    const double onePlusCos = std::fabs(cosip + 1.0) > 1.5e-12 ? 1.0 + cosip : 1.5e-12;
    xlcof = -0.25 * kJ3OverJ2 * sinip * (3.0 + 5.0 * cosip) / onePlusCos;
    const double cosisq = cosip * cosip;
    con41 = 3.0 * cosisq - 1.0;
    x1mth2 = 1.0 - cosisq;
    x7thm1 = 7.0 * cosisq - 1.0;
  }

  // Long-period periodics.
  const double axnl = p.eccentricity * std::cos(p.argumentOfPerigee);
  double temp = 1.0 / (am * (1.0 - p.eccentricity * p.eccentricity));
  const double aynl = p.eccentricity * std::sin(p.argumentOfPerigee) + temp * aycof;
  const double xl = p.meanAnomaly + p.argumentOfPerigee + p.raan + temp * xlcof * axnl;

  // Kepler's equation for the eccentric longitude, with the Newton step
  // bounded so that it converges for high eccentricities too.
  const double u = std::fmod(xl - p.raan, kTwoPi);
  double eo1 = u;
  double sineo1 = 0, coseo1 = 0;
  double tem5 = 9999.9;
  for (int i = 0; i < 10 && std::fabs(tem5) >= 1.0e-12; ++i) {
    sineo1 = std::sin(eo1);
    coseo1 = std::cos(eo1);
    tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
    tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
    if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
    eo1 = eo1 + tem5;
  }

  // Short-period periodics.
  const double ecose = axnl * coseo1 + aynl * sineo1;
  const double esine = axnl * sineo1 - aynl * coseo1;
  const double el2 = axnl * axnl + aynl * aynl;
  const double pl = am * (1.0 - el2);
  if (pl < 0.0) return {{}, Sgp4Error::SemiLatusRectum};
  const double rl = am * (1.0 - ecose);
  const double rdotl = std::sqrt(am) * esine / rl;
  const double rvdotl = std::sqrt(pl) / rl;
  const double betal = std::sqrt(1.0 - el2);
  temp = esine / (1.0 + betal);
  const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
  const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
  double su = std::atan2(sinu, cosu);
  const double sin2u = (cosu + cosu) * sinu;
  const double cos2u = 1.0 - 2.0 * sinu * sinu;
  temp = 1.0 / pl;
  const double temp1 = 0.5 * kJ2 * temp;
  const double temp2 = temp1 * temp;
  const double mrt = rl * (1.0 - 1.5 * temp2 * betal * con41) + 0.5 * temp1 * x1mth2 * cos2u;
  su = su - 0.25 * temp2 * x7thm1 * sin2u;
  const double xnode = p.raan + 1.5 * temp2 * cosip * sin2u;
  const double xinc = p.inclination + 1.5 * temp2 * cosip * sinip * cos2u;
  const double mvt = rdotl - nm * temp1 * x1mth2 * sin2u / kXke;
  const double rvdot = rvdotl + nm * temp1 * (x1mth2 * cos2u + 1.5 * con41) / kXke;

  // Orientation: u points to the satellite, v along its motion.
  const double sinsu = std::sin(su), cossu = std::cos(su);
  const double snod = std::sin(xnode), cnod = std::cos(xnode);
  const double sini = std::sin(xinc), cosi = std::cos(xinc);
  const double xmx = -snod * cosi;
  const double xmy = cnod * cosi;
  const Vector3 uvec{xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sini * sinsu};
  const Vector3 vvec{xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sini * cossu};

  const double kmPerSecond = kEarthRadiusKm * kXke / 60.0;
  Sgp4Result result;
  result.state.positionKm = {mrt * uvec.x * kEarthRadiusKm, mrt * uvec.y * kEarthRadiusKm,
                             mrt * uvec.z * kEarthRadiusKm};
  result.state.velocityKmPerSecond = {(mvt * uvec.x + rvdot * vvec.x) * kmPerSecond,
                                      (mvt * uvec.y + rvdot * vvec.y) * kmPerSecond,
                                      (mvt * uvec.z + rvdot * vvec.z) * kmPerSecond};
  if (mrt < 1.0) return {{}, Sgp4Error::Decayed};
  const TemeState& s = result.state;
  if (!std::isfinite(s.positionKm.x + s.positionKm.y + s.positionKm.z + s.velocityKmPerSecond.x +
                     s.velocityKmPerSecond.y + s.velocityKmPerSecond.z)) {
    return {{}, Sgp4Error::NotFinite};
  }
  return result;
}

}  // namespace kwel
