// SPDX-License-Identifier: GPL-3.0-or-later
// The deep-space terms, following the report's steps: the lunar-solar
// coefficients at the epoch, the secular rates and resonance coefficients
// from them, and per call the resonance integration and the periodics.
#include "orbit/sgp4_deep_space.h"

#include <cmath>

#include "orbit/sgp4_constants.h"

namespace kwel {
namespace {

using namespace sgp4_constants;

// The Sun's and the Moon's mean motions (radians per minute) and orbital
// eccentricities.
constexpr double kSolarMeanMotion = 1.19459e-5;
constexpr double kSolarEccentricity = 0.01675;
constexpr double kLunarMeanMotion = 1.5835218e-4;
constexpr double kLunarEccentricity = 0.05490;

// The Earth's rotation, radians per minute.
constexpr double kEarthRotation = 4.37526908801129966e-3;

// The resonance integrator's step (minutes) and half its square.
constexpr double kStep = 720.0;
constexpr double kHalfStepSquared = 259200.0;

// The body's orbit as seen from the satellite's: cosines and sines of its
// perigee, inclination and node, and the body's strength constant.
struct BodyOrbit {
  double cosPerigee, sinPerigee, cosInclination, sinInclination, cosNode, sinNode, strength;
};

DeepSpaceBodyTerms bodyTerms(const BodyOrbit& body, double sinI, double cosI, double sinArgp,
                             double cosArgp, double eccentricity, double meanMotion) {
  const double emsq = eccentricity * eccentricity;
  const double betasq = 1.0 - emsq;
  const double rtemsq = std::sqrt(betasq);
  const double zcosg = body.cosPerigee, zsing = body.sinPerigee;
  const double zcosi = body.cosInclination, zsini = body.sinInclination;
  const double zcosh = body.cosNode, zsinh = body.sinNode;

  const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
  const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
  const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
  const double a8 = zsing * zsini;
  const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
  const double a10 = zcosg * zsini;
  const double a2 = cosI * a7 + sinI * a8;
  const double a4 = cosI * a9 + sinI * a10;
  const double a5 = -sinI * a7 + cosI * a8;
  const double a6 = -sinI * a9 + cosI * a10;

  const double x1 = a1 * cosArgp + a2 * sinArgp;
  const double x2 = a3 * cosArgp + a4 * sinArgp;
  const double x3 = -a1 * sinArgp + a2 * cosArgp;
  const double x4 = -a3 * sinArgp + a4 * cosArgp;
  const double x5 = a5 * sinArgp;
  const double x6 = a6 * sinArgp;
  const double x7 = a5 * cosArgp;
  const double x8 = a6 * cosArgp;

  DeepSpaceBodyTerms t{};
  t.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
  t.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
  t.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
  t.z1 = 3.0 * (a1 * a1 + a2 * a2) + t.z31 * emsq;
  t.z2 = 6.0 * (a1 * a3 + a2 * a4) + t.z32 * emsq;
  t.z3 = 3.0 * (a3 * a3 + a4 * a4) + t.z33 * emsq;
  t.z11 = -6.0 * a1 * a5 + emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
  t.z12 =
      -6.0 * (a1 * a6 + a3 * a5) + emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
  t.z13 = -6.0 * a3 * a6 + emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
  t.z21 = 6.0 * a2 * a5 + emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
  t.z22 =
      6.0 * (a4 * a5 + a2 * a6) + emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
  t.z23 = 6.0 * a4 * a6 + emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
  t.z1 = t.z1 + t.z1 + betasq * t.z31;
  t.z2 = t.z2 + t.z2 + betasq * t.z32;
  t.z3 = t.z3 + t.z3 + betasq * t.z33;
  t.s3 = body.strength / meanMotion;
  t.s2 = -0.5 * t.s3 / rtemsq;
  t.s4 = t.s3 * rtemsq;
  t.s1 = -15.0 * eccentricity * t.s4;
  t.s5 = x1 * x3 + x2 * x4;
  t.s6 = x2 * x3 + x1 * x4;
  t.s7 = x2 * x4 - x1 * x3;
  return t;
}

// Inclinations within 3 degrees of 0 or 180 get no lunar-solar node rate.
bool nearlyEquatorial(double inclination) {
  constexpr double kLimit = 5.2359877e-2;
  return inclination < kLimit || inclination > kPi - kLimit;
}

}  // namespace

DeepSpaceTerms::BodyCoefficients DeepSpaceTerms::periodicCoefficients(const DeepSpaceBodyTerms& b,
                                                                      double emsq,
                                                                      double bodyEccentricity) {
  BodyCoefficients c;
  c.e2 = 2.0 * b.s1 * b.s6;
  c.e3 = 2.0 * b.s1 * b.s7;
  c.i2 = 2.0 * b.s2 * b.z12;
  c.i3 = 2.0 * b.s2 * (b.z13 - b.z11);
  c.l2 = -2.0 * b.s3 * b.z2;
  c.l3 = -2.0 * b.s3 * (b.z3 - b.z1);
  c.l4 = -2.0 * b.s3 * (-21.0 - 9.0 * emsq) * bodyEccentricity;
  c.gh2 = 2.0 * b.s4 * b.z32;
  c.gh3 = 2.0 * b.s4 * (b.z33 - b.z31);
  c.gh4 = -18.0 * b.s4 * bodyEccentricity;
  c.h2 = -2.0 * b.s2 * b.z22;
  c.h3 = -2.0 * b.s2 * (b.z23 - b.z21);
  return c;
}

void DeepSpaceTerms::initialise(const DeepSpaceEpoch& epoch) {
  const MeanElements& el = epoch.elements;
  const double sinNode = std::sin(el.raan), cosNode = std::cos(el.raan);
  const double sinArgp = std::sin(el.argumentOfPerigee);
  const double cosArgp = std::cos(el.argumentOfPerigee);
  const double sinI = std::sin(el.inclination), cosI = std::cos(el.inclination);
  const double emsq = el.eccentricity * el.eccentricity;

  // The Moon's orbit at the epoch.
  const double day = epoch.daysSince1950 + 18261.5;
  const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, kTwoPi);
  const double stem = std::sin(xnodce), ctem = std::cos(xnodce);
  const double zcosil = 0.91375164 - 0.03568096 * ctem;
  const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
  const double zsinhl = 0.089683511 * stem / zsinil;
  const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
  const double gam = 5.8351514 + 0.0019443680 * day;
  double zx = 0.39785416 * stem / zsinil;
  const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
  zx = std::atan2(zx, zy);
  zx = gam + zx - xnodce;

  const BodyOrbit sun{0.1945905, -0.98088458, 0.91744867,  0.39785416,
                      cosNode,   sinNode,     2.9864797e-6};
  const BodyOrbit moon{std::cos(zx),
                       std::sin(zx),
                       zcosil,
                       zsinil,
                       zcoshl * cosNode + zsinhl * sinNode,
                       sinNode * zcoshl - cosNode * zsinhl,
                       4.7968065e-7};
  const DeepSpaceBodyTerms s =
      bodyTerms(sun, sinI, cosI, sinArgp, cosArgp, el.eccentricity, el.meanMotion);
  const DeepSpaceBodyTerms m =
      bodyTerms(moon, sinI, cosI, sinArgp, cosArgp, el.eccentricity, el.meanMotion);

  zmol_ = std::fmod(4.7199672 + 0.22997150 * day - gam, kTwoPi);
  zmos_ = std::fmod(6.2565837 + 0.017201977 * day, kTwoPi);

  sun_ = periodicCoefficients(s, emsq, kSolarEccentricity);
  moon_ = periodicCoefficients(m, emsq, kLunarEccentricity);

  // Secular rates: the Sun's, then the Moon's added.
  const double ses = s.s1 * kSolarMeanMotion * s.s5;
  const double sis = s.s2 * kSolarMeanMotion * (s.z11 + s.z13);
  const double sls = -kSolarMeanMotion * s.s3 * (s.z1 + s.z3 - 14.0 - 6.0 * emsq);
  const double sghs = s.s4 * kSolarMeanMotion * (s.z31 + s.z33 - 6.0);
  double shs = -kSolarMeanMotion * s.s2 * (s.z21 + s.z23);
  if (nearlyEquatorial(el.inclination)) shs = 0.0;
  if (sinI != 0.0) shs = shs / sinI;
  const double sgs = sghs - cosI * shs;

  dedt_ = ses + m.s1 * kLunarMeanMotion * m.s5;
  didt_ = sis + m.s2 * kLunarMeanMotion * (m.z11 + m.z13);
  dmdt_ = sls - kLunarMeanMotion * m.s3 * (m.z1 + m.z3 - 14.0 - 6.0 * emsq);
  const double sghl = m.s4 * kLunarMeanMotion * (m.z31 + m.z33 - 6.0);
  double shll = -kLunarMeanMotion * m.s2 * (m.z21 + m.z23);
  if (nearlyEquatorial(el.inclination)) shll = 0.0;
  domdt_ = sgs + sghl;
  dnodt_ = shs;
  if (sinI != 0.0) {
    domdt_ = domdt_ - cosI / sinI * shll;
    dnodt_ = dnodt_ + shll / sinI;
  }

  // Resonance: 24 h orbits (periods of 20 to 30 hours), and 12 h orbits of
  // eccentricity 0.5 and more (periods of 680 to 760 minutes).
  const double nm = el.meanMotion;
  const double em = el.eccentricity;
  resonance_ = Resonance::None;
  if (nm < 0.0052359877 && nm > 0.0034906585) resonance_ = Resonance::Synchronous;
  if (nm >= 8.26e-3 && nm <= 9.24e-3 && em >= 0.5) resonance_ = Resonance::HalfDay;
  if (resonance_ == Resonance::None) return;

  siderealAngle_ = epoch.siderealAngle;
  meanMotion_ = nm;
  argumentOfPerigee_ = el.argumentOfPerigee;
  argumentOfPerigeeRate_ = epoch.argumentOfPerigeeRate;
  const double theta = std::fmod(epoch.siderealAngle, kTwoPi);
  const double aonv = std::pow(nm / kXke, kTwoThirds);

  if (resonance_ == Resonance::HalfDay) {
    const double cosisq = cosI * cosI;
    const double eoc = em * emsq;
    const double g201 = -0.306 - (em - 0.64) * 0.440;
    double g211, g310, g322, g410, g422, g520;
    if (em <= 0.65) {
      g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
      g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
      g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
      g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
      g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
      g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
    } else {
      g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
      g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
      g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
      g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
      g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
      if (em > 0.715) {
        g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
      } else {
        g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
      }
    }
    double g533, g521, g532;
    if (em < 0.7) {
      g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
      g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
      g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
    } else {
      g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
      g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
      g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
    }
    const double sini2 = sinI * sinI;
    const double f220 = 0.75 * (1.0 + 2.0 * cosI + cosisq);
    const double f221 = 1.5 * sini2;
    const double f321 = 1.875 * sinI * (1.0 - 2.0 * cosI - 3.0 * cosisq);
    const double f322 = -1.875 * sinI * (1.0 + 2.0 * cosI - 3.0 * cosisq);
    const double f441 = 35.0 * sini2 * f220;
    const double f442 = 39.3750 * sini2 * sini2;
    const double f522 = 9.84375 * sinI *
                        (sini2 * (1.0 - 2.0 * cosI - 5.0 * cosisq) +
                         0.33333333 * (-2.0 + 4.0 * cosI + 6.0 * cosisq));
    const double f523 = sinI * (4.92187512 * sini2 * (-2.0 - 4.0 * cosI + 10.0 * cosisq) +
                                6.56250012 * (1.0 + 2.0 * cosI - 3.0 * cosisq));
    const double f542 =
        29.53125 * sinI * (2.0 - 8.0 * cosI + cosisq * (-12.0 + 8.0 * cosI + 10.0 * cosisq));
    const double f543 =
        29.53125 * sinI * (-2.0 - 8.0 * cosI + cosisq * (12.0 + 8.0 * cosI - 10.0 * cosisq));
    constexpr double kRoot22 = 1.7891679e-6, kRoot32 = 3.7393792e-7, kRoot44 = 7.3636953e-9;
    constexpr double kRoot52 = 1.1428639e-7, kRoot54 = 2.1765803e-9;
    double temp1 = 3.0 * nm * nm * aonv * aonv;
    double temp = temp1 * kRoot22;
    d2201_ = temp * f220 * g201;
    d2211_ = temp * f221 * g211;
    temp1 = temp1 * aonv;
    temp = temp1 * kRoot32;
    d3210_ = temp * f321 * g310;
    d3222_ = temp * f322 * g322;
    temp1 = temp1 * aonv;
    temp = 2.0 * temp1 * kRoot44;
    d4410_ = temp * f441 * g410;
    d4422_ = temp * f442 * g422;
    temp1 = temp1 * aonv;
    temp = temp1 * kRoot52;
    d5220_ = temp * f522 * g520;
    d5232_ = temp * f523 * g532;
    temp = 2.0 * temp1 * kRoot54;
    d5421_ = temp * f542 * g521;
    d5433_ = temp * f543 * g533;
    xlamo_ = std::fmod(el.meanAnomaly + el.raan + el.raan - theta - theta, kTwoPi);
    xfact_ = epoch.meanAnomalyRate + dmdt_ + 2.0 * (epoch.raanRate + dnodt_ - kEarthRotation) - nm;
  } else {
    constexpr double kQ22 = 1.7891679e-6, kQ31 = 2.1460748e-6, kQ33 = 2.2123015e-7;
    const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
    const double g310 = 1.0 + 2.0 * emsq;
    const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
    const double f220 = 0.75 * (1.0 + cosI) * (1.0 + cosI);
    const double f311 = 0.9375 * sinI * sinI * (1.0 + 3.0 * cosI) - 0.75 * (1.0 + cosI);
    double f330 = 1.0 + cosI;
    f330 = 1.875 * f330 * f330 * f330;
    const double del1 = 3.0 * nm * nm * aonv * aonv;
    del2_ = 2.0 * del1 * f220 * g200 * kQ22;
    del3_ = 3.0 * del1 * f330 * g300 * kQ33 * aonv;
    del1_ = del1 * f311 * g310 * kQ31 * aonv;
    xlamo_ = std::fmod(el.meanAnomaly + el.raan + el.argumentOfPerigee - theta, kTwoPi);
    xfact_ = epoch.meanAnomalyRate + (epoch.argumentOfPerigeeRate + epoch.raanRate) -
             kEarthRotation + dmdt_ + domdt_ + dnodt_ - nm;
  }
}

void ResonanceSteps::keep(const Step& step, double delt) {
  ++integrated_;
  if (count_ == 0 || step.atime != kept_[static_cast<std::size_t>(last_)].atime + delt) count_ = 0;
  last_ = (last_ + 1) % kKept;
  kept_[static_cast<std::size_t>(last_)] = step;
  if (count_ < kKept) ++count_;
}

void DeepSpaceTerms::applySecular(double t, MeanElements& mean, ResonanceSteps& steps) const {
  mean.eccentricity += dedt_ * t;
  mean.inclination += didt_ * t;
  mean.argumentOfPerigee += domdt_ * t;
  mean.raan += dnodt_ * t;
  mean.meanAnomaly += dmdt_ * t;
  if (resonance_ == Resonance::None) return;

  // Euler-Maclaurin integration of the resonant mean longitude (xli) and
  // mean motion (xni) in whole steps from the epoch towards t, then a
  // Taylor step over the rest.
  constexpr double kFasx2 = 0.13130908, kFasx4 = 2.8843198, kFasx6 = 0.37448087;
  constexpr double kG22 = 5.7686396, kG32 = 0.95240898, kG44 = 1.8014998;
  constexpr double kG52 = 1.0508330, kG54 = 4.4108898;
  const double theta = std::fmod(siderealAngle_ + t * kEarthRotation, kTwoPi);
  const double delt = t > 0.0 ? kStep : -kStep;
  // The integration from the epoch passes a step when t lies kStep or more
  // beyond the step before it: the furthest step kept that it passes is
  // where it goes on from, with the same numbers it would have reached.
  ResonanceSteps::Step step{0.0, xlamo_, meanMotion_};
  for (int k = 0; k < steps.count_; ++k) {
    const ResonanceSteps::Step& kept = steps.kept_[static_cast<std::size_t>(
        (steps.last_ - k + ResonanceSteps::kKept) % ResonanceSteps::kKept)];
    const double before = kept.atime - delt;
    if ((kept.atime > 0.0) == (delt > 0.0) && (delt > 0.0 ? t - before : before - t) >= kStep) {
      step = kept;
      break;
    }
  }
  double xndt = 0, xldot = 0, xnddt = 0;
  double ft = 0.0;
  for (;;) {
    const double atime = step.atime;
    const double xli = step.xli;
    const double xni = step.xni;
    if (resonance_ == Resonance::Synchronous) {
      xndt = del1_ * std::sin(xli - kFasx2) + del2_ * std::sin(2.0 * (xli - kFasx4)) +
             del3_ * std::sin(3.0 * (xli - kFasx6));
      xldot = xni + xfact_;
      xnddt = del1_ * std::cos(xli - kFasx2) + 2.0 * del2_ * std::cos(2.0 * (xli - kFasx4)) +
              3.0 * del3_ * std::cos(3.0 * (xli - kFasx6));
      xnddt = xnddt * xldot;
    } else {
      const double xomi = argumentOfPerigee_ + argumentOfPerigeeRate_ * atime;
      const double x2omi = xomi + xomi;
      const double x2li = xli + xli;
      xndt = d2201_ * std::sin(x2omi + xli - kG22) + d2211_ * std::sin(xli - kG22) +
             d3210_ * std::sin(xomi + xli - kG32) + d3222_ * std::sin(-xomi + xli - kG32) +
             d4410_ * std::sin(x2omi + x2li - kG44) + d4422_ * std::sin(x2li - kG44) +
             d5220_ * std::sin(xomi + xli - kG52) + d5232_ * std::sin(-xomi + xli - kG52) +
             d5421_ * std::sin(xomi + x2li - kG54) + d5433_ * std::sin(-xomi + x2li - kG54);
      xldot = xni + xfact_;
      xnddt =
          d2201_ * std::cos(x2omi + xli - kG22) + d2211_ * std::cos(xli - kG22) +
          d3210_ * std::cos(xomi + xli - kG32) + d3222_ * std::cos(-xomi + xli - kG32) +
          d5220_ * std::cos(xomi + xli - kG52) + d5232_ * std::cos(-xomi + xli - kG52) +
          2.0 * (d4410_ * std::cos(x2omi + x2li - kG44) + d4422_ * std::cos(x2li - kG44) +
                 d5421_ * std::cos(xomi + x2li - kG54) + d5433_ * std::cos(-xomi + x2li - kG54));
      xnddt = xnddt * xldot;
    }
    if (std::fabs(t - atime) < kStep) {
      ft = t - atime;
      break;
    }
    step.xli = xli + xldot * delt + xndt * kHalfStepSquared;
    step.xni = xni + xndt * delt + xnddt * kHalfStepSquared;
    step.atime = atime + delt;
    steps.keep(step, delt);
  }
  const double xli = step.xli;
  const double xni = step.xni;

  const double nm = xni + xndt * ft + xnddt * ft * ft * 0.5;
  const double xl = xli + xldot * ft + xndt * ft * ft * 0.5;
  if (resonance_ == Resonance::HalfDay) {
    mean.meanAnomaly = xl - 2.0 * mean.raan + 2.0 * theta;
  } else {
    mean.meanAnomaly = xl - mean.raan - mean.argumentOfPerigee + theta;
  }
  mean.meanMotion = meanMotion_ + (nm - meanMotion_);
}

DeepSpaceTerms::Periodics DeepSpaceTerms::periodicsAt(double t) const {
  const Periodics sun = sun_.at(zmos_ + kSolarMeanMotion * t, kSolarEccentricity);
  const Periodics moon = moon_.at(zmol_ + kLunarMeanMotion * t, kLunarEccentricity);
  return {sun.eccentricity + moon.eccentricity, sun.inclination + moon.inclination,
          sun.meanLongitude + moon.meanLongitude, sun.perigee + moon.perigee, sun.node + moon.node};
}

DeepSpaceTerms::Periodics DeepSpaceTerms::BodyCoefficients::at(double meanAnomaly,
                                                               double bodyEccentricity) const {
  const double zf = meanAnomaly + 2.0 * bodyEccentricity * std::sin(meanAnomaly);
  const double sinzf = std::sin(zf);
  const double f2 = 0.5 * sinzf * sinzf - 0.25;
  const double f3 = -0.5 * sinzf * std::cos(zf);
  return {e2 * f2 + e3 * f3, i2 * f2 + i3 * f3, l2 * f2 + l3 * f3 + l4 * sinzf,
          gh2 * f2 + gh3 * f3 + gh4 * sinzf, h2 * f2 + h3 * f3};
}

void DeepSpaceTerms::applyPeriodics(double t, MeanElements& el) const {
  const Periodics now = periodicsAt(t);
  const double pe = now.eccentricity;
  const double pinc = now.inclination;
  const double pl = now.meanLongitude;
  double pgh = now.perigee;
  double ph = now.node;

  el.inclination += pinc;
  el.eccentricity += pe;
  const double sinip = std::sin(el.inclination);
  const double cosip = std::cos(el.inclination);
  if (el.inclination >= 0.2) {
    ph = ph / sinip;
    pgh = pgh - cosip * ph;
    el.argumentOfPerigee += pgh;
    el.raan += ph;
    el.meanAnomaly += pl;
    return;
  }
  // Low inclinations: Lyddane's form, free of the division by sin(i).
  const double sinop = std::sin(el.raan);
  const double cosop = std::cos(el.raan);
  double alfdp = sinip * sinop;
  double betdp = sinip * cosop;
  const double dalf = ph * cosop + pinc * cosip * sinop;
  const double dbet = -ph * sinop + pinc * cosip * cosop;
  alfdp = alfdp + dalf;
  betdp = betdp + dbet;
  double nodep = std::fmod(el.raan, kTwoPi);
  double xls = el.meanAnomaly + el.argumentOfPerigee + cosip * nodep;
  const double dls = pl + pgh - pinc * nodep * sinip;
  xls = xls + dls;
  const double xnoh = nodep;
  nodep = std::atan2(alfdp, betdp);
  if (std::fabs(xnoh - nodep) > kPi) {
    nodep = nodep < xnoh ? nodep + kTwoPi : nodep - kTwoPi;
  }
  el.raan = nodep;
  el.meanAnomaly += pl;
  el.argumentOfPerigee = xls - el.meanAnomaly - cosip * nodep;
}

}  // namespace kwel
