#include "astro/sun.h"

#include <cmath>
#include <cstdint>

namespace zib {
namespace {

#include "astro/sun_terms.inc"

double Deg(double d) { return d * kDegToRad; }

double Reduce2Pi(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// Precession matrix (start epoch → end epoch) from the three equatorial
// angles ζ, z, θ in radians.
Mat3 PrecessionMatrix(double zeta, double z, double theta) {
  const double cz = std::cos(zeta), sz = std::sin(zeta);
  const double cZ = std::cos(z), sZ = std::sin(z);
  const double ct = std::cos(theta), st = std::sin(theta);
  return {{{cz * ct * cZ - sz * sZ, -sz * ct * cZ - cz * sZ, -st * cZ},
           {cz * ct * sZ + sz * cZ, -sz * ct * sZ + cz * cZ, -st * sZ},
           {cz * st, -sz * st, ct}}};
}

// B1950.0 (FK4 axes) → J2000.0.
constexpr Mat3 kB1950ToJ2000 = {{{0.9999257180268403, -0.0111782838886141, -0.0048584357372842},
                                 {0.0111782838782385, 0.9999375206641666, -2.71576311202e-5},
                                 {0.0048584357611567, -2.71533600777e-5, 0.9999881973626737}}};

}  // namespace

// Newcomb-type theory of the Sun: geometric ecliptic place of date from the
// mean elements, the equation of the centre, planetary, lunar and long-period
// perturbations, then precessed to B1950.0 and rotated to J2000.0.
Vec3 AnalyticGeocentricSun(double jd) {
  const double T = (jd - 2415020.0) / 36525.0;
  const double T2 = T * T, T3 = T2 * T;
  const double d = jd - 2415020.0;

  double L = 279.696677778 + 36000.768925 * T + 0.0003025 * T2 +
             (9.22528e-5 - 1.47194e-5 * T + 1.09972e-5 * T2);
  L = Mod360(L);

  double A = (1.882 - 0.016 * T) * std::sin(Deg(57.24 + 150.27 * T)) + 6.4 * std::sin(Deg(231.19 + 20.2 * T)) +
             0.266 * std::sin(Deg(31.8 + 119.0 * T));
  const double gDeg = 358.475833333 + 35999.04975 * T - 0.00015 * T2 - 3.3333e-6 * T3 + A / 3600.0 + 0.00148833 +
                      0.0015963889 * T + 0.000143333 * T2;
  A += 0.202 * std::sin(Deg(315.6 + 893.3 * T));
  const double g = Reduce2Pi(Deg(gDeg));

  // Mean anomalies of the planets, indexed by planet code.
  const double Y = (jd - 2396758.0) / 365.25;
  double gp[7] = {0, 0, 0, 0, 0, 0, 0};
  gp[1] = Reduce2Pi(Deg(248.07 + 1494.7235 * Y));
  gp[2] = Reduce2Pi(Deg(114.5 + 585.17493 * Y));
  gp[4] = Reduce2Pi(Deg(109.856 + 191.39977 * Y));
  gp[5] = Reduce2Pi(Deg(148.031 + 30.34583 * Y));
  gp[6] = Reduce2Pi(Deg(284.716 + 12.21794 * Y));

  const double s1 = std::sin(g), s2 = std::sin(2 * g), s3 = std::sin(3 * g), s4 = std::sin(4 * g);
  const double c1 = std::cos(g), c2 = std::cos(2 * g), c3 = std::cos(3 * g), c4 = std::cos(4 * g);
  const double centre = (6909.794 - 17.274 * T - 0.021 * T2) * s1 + (72.334 - 0.362 * T) * s2 +
                        (1.05 - 0.008 * T) * s3 + 0.017 * s4;
  const double radius = (3059.4 - 15.2 * T) + (-727384.1 + 1818.2 * T + 2.2 * T2) * c1 +
                        (-9137.4 + 45.7 * T) * c2 + (-144.6 + 1.1 * T) * c3 - 2.5 * c4;

  double dL = 0, dLogR = 0;
  for (const auto& row : kSunPerturbations) {
    const double a = row.j * gp[row.planet] + row.i * g;
    dL += static_cast<double>(row.lonAmp) * std::cos(Deg(static_cast<double>(row.lonPhase)) - a);
    dLogR += static_cast<double>(row.logRAmp) * std::cos(Deg(static_cast<double>(row.logRPhase)) - a);
  }

  const double D = Deg(350.7374861 + 12.19074919142 * d - 0.001436111 * T2 + 1.889e-6 * T3);
  const double l = Deg(296.1046083 + 13.0649924465 * d + 0.009191667 * T2 + 1.4389e-5 * T3);
  const double F = Deg(11.2508889 + 13.22935044901 * d - 0.003211111 * T2 - 3.33e-7 * T3);
  const double u = Deg(20.5134028 + 1.038601257586 * d - 0.001775278 * T2 - 2.222e-6 * T3);
  const double lunarL = 6.466 * std::sin(D) + 0.013 * std::sin(3 * D) + 0.177 * std::sin(D + l) -
                        0.425 * std::sin(D - l) + 0.039 * std::sin(3 * D - l) - 0.064 * std::sin(D + g) +
                        0.172 * std::sin(D - g) - 0.013 * std::sin(D - g - l) - 0.013 * std::sin(2 * u);
  const double lunarR = 13384 * std::cos(D) + 30 * std::cos(3 * D) + 370 * std::cos(D + l) -
                        1332 * std::cos(D - l) + 80 * std::cos(3 * D - l) - 140 * std::cos(D + g) +
                        360 * std::cos(D - g) - 30 * std::cos(D - g - l) + 30 * std::cos(2 * u);

  double dB = 0;
  for (const auto& row : kSunLatPerturbations) {
    dB += 0.01 * row.amp * std::cos(Deg(0.1 * row.phase) - row.j * gp[row.planet] - row.i * g);
  }
  const double lunarB = 0.577 * std::sin(F) + 0.016 * std::sin(F + l) - 0.047 * std::sin(F - l) +
                        0.021 * std::sin(F - 2 * u) + 0.005 * std::sin(F - 2 * u - l) + 0.005 * std::sin(g + F) +
                        0.005 * std::sin(g - F);

  const double lambda = Deg(L + (centre + dL + lunarL + A) / 3600.0);
  const double node = Deg(259.183275 - 1934.14200833 * T + 0.00207778 * T2 + 2.222e-6 * T3);
  double betaSec = lunarB - dB;
  betaSec += (-0.03903 + 0.0345 * T - 0.00077 * T2) * std::sin(lambda) +
             (0.03363 + 0.01058 * T + 0.00286 * T2) * std::cos(lambda) - 0.01914 * std::sin(lambda - node);
  const double beta = betaSec * kArcsecToRad;
  const double logR = 1e-8 * radius + 1e-9 * (dLogR + lunarR);
  double R = std::pow(10.0, logR);
  R += (0.01015 + 0.00035 * T + 0.00023 * T2) * kArcsecToRad * s1 -
       (-0.02652 - 2e-5 * T + 0.00054 * T2) * kArcsecToRad * c1;
  const double eps = Deg(23.45229444 - 0.0130125 * T - 1.6389e-6 * T2 + 5.0278e-7 * T3);

  const double cb = std::cos(beta), sb = std::sin(beta);
  const double cl = std::cos(lambda), sl = std::sin(lambda);
  const double ce = std::cos(eps), se = std::sin(eps);
  const Vec3 ofDate = {R * cb * cl, R * (cb * sl * ce - sb * se), R * (cb * sl * se + sb * ce)};

  // Newcomb precession from the date to B1950.0.
  constexpr double kB1950 = 2433282.42346;
  const double T0 = (jd - 2415020.31352) / 36524.2199;
  const double t = (kB1950 - jd) / 36524.2199;
  const double t2 = t * t, t3 = t2 * t;
  const double zeta = (2304.25 + 1.396 * T0) * t + 0.302 * t2 + 0.018 * t3;
  const double z = zeta + 0.791 * t2 + 0.001 * t3;
  const double theta = (2004.682 - 0.853 * T0) * t - 0.426 * t2 - 0.042 * t3;
  const Vec3 b1950 =
      Mul(PrecessionMatrix(zeta * kArcsecToRad, z * kArcsecToRad, theta * kArcsecToRad), ofDate);
  return Mul(kB1950ToJ2000, b1950);
}

Vec3 GeocentricSun(TAaContext& ctx, double jdTT) {
  Vec3 v;
  if (ctx.Sun.At(jdTT, v)) return v;
  return AnalyticGeocentricSun(jdTT);
}

void EarthPosition(TAaContext& ctx, double jdTT) {
  const Vec3 sun = GeocentricSun(ctx, jdTT);
  ctx.EarthHelio = {-sun[0], -sun[1], -sun[2]};
  const double x = ctx.EarthHelio[0];
  const double y = ctx.EarthHelio[1] * ctx.CosEpsilon2000 + ctx.EarthHelio[2] * ctx.SinEpsilon2000;
  const double z = -ctx.EarthHelio[1] * ctx.SinEpsilon2000 + ctx.EarthHelio[2] * ctx.CosEpsilon2000;
  ctx.EarthPolar = VectorToPolar({x, y, z});
}

RaDecChange DeltaRaDec(const Vec3& p0, const Vec3& p1) {
  const double n0 = std::sqrt(p0[0] * p0[0] + p0[1] * p0[1] + p0[2] * p0[2]);
  const double n1 = std::sqrt(p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2]);
  const Vec3 dp = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double dd = dp[0] * dp[0] + dp[1] * dp[1] + dp[2] * dp[2];
  RaDecChange out;
  if (n0 >= 1e-7 && n1 >= 1e-7 && dd / (n0 * n0 + n1 * n1) < 5e-7) {
    const double x0 = p0[0], y0 = p0[1];
    if (x0 == 0) {
      out.dRa = 1e38;
    } else {
      const double q = y0 / x0;
      out.dRa = (dp[1] - y0 * dp[0] / x0) / ((1 + q * q) * x0);
    }
    const double s0 = p0[2] / n0;
    out.dDec = (p1[2] / n1 - s0) / std::sqrt(1 - s0 * s0);
    return out;
  }
  const EquPos a = VectorToPolar(p0), b = VectorToPolar(p1);
  double dra = std::remainder(b.ra - a.ra, kTwoPi);
  if (dra <= -kPi) dra += kTwoPi;
  out.dRa = dra;
  out.dDec = b.dec - a.dec;
  return out;
}

void ApparentSun(TAaContext& ctx, EquPos& pos, int outputMode, bool keepTarget, int precMode, int epochMode) {
  ctx.ObjectType = kObjectSun;
  double R = ctx.EarthPolar.r;
  const Vec3 now = {-ctx.EarthHelio[0], -ctx.EarthHelio[1], -ctx.EarthHelio[2]};
  // Light time, two passes: the Sun is seen where the Earth was τ earlier
  // relative to it (this also gives the annual aberration of the Sun).
  double tau = 0;
  Vec3 sun = now;
  for (int pass = 0; pass < 2; ++pass) {
    tau = 0.005775518330577741 * R;
    sun = GeocentricSun(ctx, ctx.JdTT - tau);
    R = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  }
  if (keepTarget) {
    const RaDecChange ch = DeltaRaDec(sun, now);
    ctx.RaRate = ch.dRa / tau;
    ctx.DecRate = ch.dDec / tau;
  }
  if ((outputMode == kOutputEquatorial && epochMode == 0) || keepTarget) {
    // The J2000 place is astrometric, like the stars' and the planets': the
    // Sun where it is now, without the aberration the light-time pass gives.
    EquPos j2000 = VectorToPolar(now);
    ctx.DiurnalParallaxJ2000(j2000.ra, j2000.dec, j2000.r, ctx.LocalSidereal, ctx.JdTT);
    if (keepTarget) {
      ctx.TargetJ2000 = j2000;
    } else {
      pos = j2000;
      return;
    }
  }
  ctx.Precess(sun, -1, ctx.JdTT);
  if (precMode == 1) ctx.ApplyNutation(sun, ctx.JdTT);
  const EquPos app = VectorToPolar(sun);
  ToHorizontal(ctx, pos, app, keepTarget, precMode, epochMode, outputMode, ctx.JdUT);
}

}  // namespace zib
