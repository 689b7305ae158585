#include "astro/moon.h"

#include <cmath>
#include <cstdint>

#include "astro/sun.h"

namespace zib {
namespace {

// Meeus, Astronomical Algorithms (2nd ed.), tables 47.A and 47.B.
#include "astro/moon_terms.inc"

double Rad2Pi(double deg) {
  double a = std::fmod(deg * kDegToRad, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// Into (−π, π]; fmod-based so that no input can make it loop.
double WrapPi(double a) {
  a = std::remainder(a, kTwoPi);
  if (a <= -kPi) a += kTwoPi;
  return a;
}

}  // namespace

MoonEclipticPlace MoonEcliptic(double jd) {
  const double T = (jd - kJ2000) / kDaysPerCentury;
  const double Lp = Rad2Pi((((1.53388e-08 * T + 1.855835e-06) * T - 0.0013268) * T + 481267.88134236) * T + 218.3164591);
  const double D = Rad2Pi((((8.84447e-06 * T + 1.831945e-06) * T - 0.00163) * T + 445267.1115168) * T + 297.8502042);
  const double M = Rad2Pi(((4.083299e-08 * T - 0.0001536) * T + 35999.0502909) * T + 357.5291092);
  const double Mp = Rad2Pi((((6.79717e-08 * T + 1.434741e-05) * T + 0.008997) * T + 477198.8676313) * T + 134.9634114);
  const double F = Rad2Pi((((1.15833e-09 * T + 2.836075e-07) * T - 0.0034029) * T + 483202.0175273) * T + 93.2720993);
  const double E = 1 - 0.002516 * T - 7.4e-6 * T * T;
  const double E2 = E * E;
  const double A1 = (119.75 + 131.849 * T) * kDegToRad;
  const double A2 = (53.09 + 479264.29 * T) * kDegToRad;
  const double A3 = (313.45 + 481266.484 * T) * kDegToRad;

  auto eccentricity = [&](int m) { return m == 0 ? 1.0 : (m == 1 || m == -1) ? E : E2; };
  double sl = 0, sr = 0, sb = 0;
  for (const auto& t : kMoonLrTerms) {
    const double arg = t.d * D + t.m * M + t.mp * Mp + t.f * F;
    const double e = eccentricity(t.m);
    sl += e * t.sl * std::sin(arg);
    sr += e * t.sr * std::cos(arg);
  }
  for (const auto& t : kMoonBTerms) {
    const double arg = t.d * D + t.m * M + t.mp * Mp + t.f * F;
    sb += eccentricity(t.m) * t.sb * std::sin(arg);
  }
  sl += 3958 * std::sin(A1) + 1962 * std::sin(Lp - F) + 318 * std::sin(A2);
  sb += -2235 * std::sin(Lp) + 382 * std::sin(A3) + 350 * std::sin(A1) * std::cos(F) +
        127 * std::sin(Lp - Mp) - 115 * std::sin(Lp + Mp);
  MoonEclipticPlace out;
  out.lambda = Lp + sl * 1e-6 * kDegToRad;
  out.beta = sb * 1e-6 * kDegToRad;
  out.distKm = 385000.56 + sr * 0.001;
  return out;
}

void ApparentMoon(TAaContext& ctx, EquPos& pos, int outputMode, bool keepTarget, int precMode, int epochMode) {
  ctx.ObjectType = kObjectMoon;
  ctx.MeanObliquity(ctx.JdTT);
  const double ce = ctx.CosObliquity, se = ctx.SinObliquity;
  double ra[2] = {0, 0}, dec[2] = {0, 0}, lam[2] = {0, 0};
  for (int pass = 0; pass < 2; ++pass) {
    const double t = pass == 0 ? ctx.JdTT - 0.001 : ctx.JdTT;
    const MoonEclipticPlace m = MoonEcliptic(t);
    const double sinPar = 6378.14 / m.distKm;
    ctx.MoonParallax = std::asin(sinPar);
    ctx.MoonDistAu = m.distKm / 149597870.0;
    ctx.MoonLambda = m.lambda - 0.0118 * kDegToRad * sinPar;  // light time
    ctx.MoonBeta = m.beta;
    const double cb = std::cos(m.beta);
    Vec3 v = {cb * std::cos(ctx.MoonLambda), cb * std::sin(ctx.MoonLambda), std::sin(m.beta)};
    v = {v[0], v[1] * ce - v[2] * se, v[1] * se + v[2] * ce};
    ctx.ApplyNutation(v, ctx.JdTT);
    const EquPos p = VectorToPolar(v);
    ra[pass] = p.ra;
    dec[pass] = p.dec;
    lam[pass] = ctx.MoonLambda;
  }
  if (keepTarget) {
    ctx.RaRate = WrapPi(ra[1] - ra[0]) * 1000.0;
    ctx.DecRate = (dec[1] - dec[0]) * 1000.0;
  }
  ctx.MoonMotion = WrapPi(lam[1] - lam[0]) * 57295.77951308232;

  const double distAu = 4.263523e-05 / std::sin(ctx.MoonParallax);
  if ((outputMode == kOutputEquatorial && epochMode == 0) || keepTarget) {
    const double cb = std::cos(ctx.MoonBeta);
    Vec3 v = {distAu * cb * std::cos(ctx.MoonLambda), distAu * cb * std::sin(ctx.MoonLambda),
              distAu * std::sin(ctx.MoonBeta)};
    v = {v[0], v[1] * ce - v[2] * se, v[1] * se + v[2] * ce};
    ctx.Precess(v, +1, ctx.JdTT);
    // The lunar theory gives the place as seen from the moving Earth, which
    // carries the annual aberration; the J2000 place is astrometric, like the
    // stars' and the planets'.
    for (double& c : v) c /= distAu;
    ctx.EarthVelocity(ctx.JdTT);
    ctx.RemoveAnnualAberration(v);
    EquPos j2000 = VectorToPolar(v);
    j2000.r = distAu;
    ctx.DiurnalParallaxJ2000(j2000.ra, j2000.dec, j2000.r, ctx.LocalSidereal, ctx.JdTT);
    if (keepTarget) {
      ctx.TargetJ2000 = j2000;
    } else {
      pos = j2000;
      return;
    }
  }
  ctx.MoonAge = MoonAgeDays(ctx);
  ToHorizontal(ctx, pos, {ra[1], dec[1], distAu}, keepTarget, precMode, epochMode, outputMode, ctx.JdUT);
}

namespace {

// Apparent geocentric elongation in longitude of the Moon from the Sun
// (λ☾ − λ☉, radians, not reduced) at a JD in TT. Nutation in longitude is
// common to both and left out. The Moon: the lunar theory with its light
// time; the Sun: the analytic theory turned to the J2000 ecliptic, carried to
// the equinox of date by the general precession in longitude, less the
// annual aberration.
double MoonSunElongation(double jdTT) {
  const MoonEclipticPlace m = MoonEcliptic(jdTT);
  const double moon = m.lambda - 0.0118 * kDegToRad * (6378.14 / m.distKm);
  const Vec3 s = AnalyticGeocentricSun(jdTT);
  constexpr double kEps2000 = 23.43929111 * kDegToRad;
  const double ce = std::cos(kEps2000), se = std::sin(kEps2000);
  const double x = s[0], y = s[1] * ce + s[2] * se;
  const double R = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  const double T = (jdTT - kJ2000) / kDaysPerCentury;
  const double precession = (5028.796195 + 1.1054348 * T) * T;  // arcseconds
  const double sun = std::atan2(y, x) + (precession - 20.496 / R) * kArcsecToRad;
  return moon - sun;
}

}  // namespace

double MoonAgeDays(const TAaContext& ctx) {
  const double jd = ctx.JdTT;
  double e = std::fmod(MoonSunElongation(jd), kTwoPi);
  if (!std::isfinite(e)) return 0.0;
  if (e < 0) e += kTwoPi;
  // Mean-motion estimate of the preceding new moon, then Newton steps on the
  // elongation (its rate from a difference over an hour) until they are
  // below a second.
  const double mean = e / kTwoPi * kSynodicMonth;
  double t = jd - mean;
  bool converged = false;
  for (int i = 0; i < 12 && !converged; ++i) {
    const double f = std::remainder(MoonSunElongation(t), kTwoPi);
    const double rate =
        std::remainder(MoonSunElongation(t + 1.0 / 48) - MoonSunElongation(t - 1.0 / 48), kTwoPi) * 24.0;
    if (!std::isfinite(f) || !std::isfinite(rate) || !(rate > 0)) break;
    const double step = f / rate;
    t -= step;
    converged = std::fabs(step) < 1e-5;
  }
  const double age = jd - t;
  // Far outside the theories' range the iteration need not settle: keep the
  // mean-motion estimate there.
  if (!converged || !(age > -0.01) || !(age < kSynodicMonth + 1.0)) return mean;
  return std::fmax(age, 0.0);
}

void RiseTransitSet(TAaContext& ctx, double dec, double hourAngle, double jdUT) {
  ctx.TransitTime = ctx.RiseTime = ctx.SettingTime = -1;
  const double phi = ctx.gLat * kDegToRad;
  const double f = (jdUT - std::floor(jdUT - 0.5) - 0.5) * kTwoPi;
  const double H = WrapPi(hourAngle);
  const double r = 1.00273790934 - ctx.RaRate / kTwoPi;
  const double zone = kTwoPi * ctx.TimeZone / 24.0;
  ctx.TransitTime = f - H / r + zone;
  if (ctx.TransitTime < 0) ctx.TransitTime += kTwoPi;
  const double cphi = std::cos(phi), cdec = std::cos(dec);
  if (cphi == 0 || cdec == 0) return;
  double s0;
  switch (ctx.ObjectType) {
    case kObjectSun: s0 = -0.014543897651582658; break;  // −50′
    case kObjectMoon: s0 = std::sin(0.7274924 * ctx.MoonParallax - 0.009890199094634533 - 3.874e-07); break;
    default: s0 = -0.009890037858741148; break;  // −34′
  }
  const double sphi = std::sin(phi), sdec = std::sin(dec);
  const double cosH0 = (s0 - sphi * sdec) / (cphi * cdec);
  if (!(cosH0 > -1.0 && cosH0 < 1.0)) return;
  // First-order correction for the declination's motion during the day.
  const double y = -ctx.DecRate * (-0.009890037858741148 * sdec + sphi) / (kTwoPi * cphi * cdec * cdec);
  const double D = y / std::sqrt(1 - cosH0 * cosH0);
  const double H0 = std::acos(cosH0);
  ctx.RiseTime = f - (H + H0) * (1 + D) / r + zone;
  ctx.SettingTime = f - (H - H0) * (1 - D) / r + zone;
  if (ctx.RiseTime < 0) ctx.RiseTime += kTwoPi;
  if (ctx.SettingTime < 0) ctx.SettingTime += kTwoPi;
}

}  // namespace zib
