// Site, obliquity, nutation, precession and the small corrections of the
// apparent-place chain.
#include <cmath>
#include <cstdint>

#include "astro/context.h"
#include "astro/sun.h"

namespace zib {
namespace {

// IAU 1980 nutation series: multipliers of l, l′, F, D, Ω; longitude
// coefficient (0.0001″) and its rate (0.00001″/century); obliquity
// coefficient (0.0001″) and its rate. The leading Ω term is applied apart.
constexpr int16_t kNutationTerms[][9] = {
#include "astro/nutation_terms.inc"
};
static_assert(sizeof kNutationTerms / sizeof kNutationTerms[0] == 105, "IAU 1980: 106 terms in all");

// Rotation about z: (x, y) → (x cos a + y sin a, −x sin a + y cos a).
Mat3 RotZ(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}
// Rotation about x: (y, z) → (y cos a + z sin a, −y sin a + z cos a).
Mat3 RotX(double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}

double Horner(const double* coef, int n, double x) {
  double v = 0;
  for (int i = 0; i < n; ++i) v = v * x + coef[i];
  return v;
}

// J2000 → date: IAU 1976 within two centuries of J2000, otherwise the
// long-term ecliptic model (precession in longitude, node and inclination of
// the moving ecliptic).
Mat3 PrecessionFromJ2000(double jd) {
  const double T = (jd - kJ2000) / kDaysPerCentury;
  if (std::fabs(T) <= 2.0) {
    const double zeta = ((0.017998 * T + 0.30188) * T + 2306.2181) * T * kArcsecToRad;
    const double z = ((0.018203 * T + 1.09468) * T + 2306.2181) * T * kArcsecToRad;
    const double theta = ((-0.041833 * T - 0.42665) * T + 2004.3109) * T * kArcsecToRad;
    const double cz = std::cos(zeta), sz = std::sin(zeta);
    const double cZ = std::cos(z), sZ = std::sin(z);
    const double ct = std::cos(theta), st = std::sin(theta);
    return {{{cz * ct * cZ - sz * sZ, -sz * ct * cZ - cz * sZ, -st * cZ},
             {cz * ct * sZ + sz * cZ, -sz * ct * sZ + cz * cZ, -st * sZ},
             {cz * st, -sz * st, ct}}};
  }
  static constexpr double kP[] = {-8.66e-10, -4.759e-08, 2.424e-07, 1.3095e-05, 0.00017451,
                                  -0.0018055, -0.235316, 0.07732, 111.1971, 50290.966};
  static constexpr double kW[] = {6.6402e-16, -2.69151e-15, -1.547021e-12, 7.521313e-12, 6.3190131e-10,
                                  -3.48388152e-09, -1.813065896e-07, 2.75036225e-08, 7.4394531426e-05,
                                  -0.042078604317, 3.052112654975};
  static constexpr double kI[] = {1.2147e-16, 7.3759e-17, -8.26287e-14, 2.50341e-13, 2.4650839e-11,
                                  -5.4000441e-11, 1.32115526e-09, -5.998737027e-07, -1.6242797091e-05,
                                  0.002278495537, 0.0};
  const double t = T / 10.0;
  const double pA = t * Horner(kP, 10, t) * kArcsecToRad;
  const double W = Horner(kW, 11, t);
  const double inc = Horner(kI, 11, t);
  const double eps0 = MeanObliquityAt(kJ2000);
  const double epsA = MeanObliquityAt(jd);
  // equator J2000 → ecliptic J2000 → ecliptic of date → equator of date
  Mat3 m = RotX(eps0);
  m = Product(RotZ(W), m);
  m = Product(RotX(inc), m);
  m = Product(RotZ(-W - pA), m);
  m = Product(RotX(-epsA), m);
  return m;
}

}  // namespace

double MeanObliquityAt(double jdTT) {
  const double T = (jdTT - kJ2000) / kDaysPerCentury;
  double e;
  if (std::fabs(T) < 2.0) {
    e = ((0.001813 * T - 0.00059) * T - 46.815) * T + 84381.448;
  } else {
    // Laskar's polynomial, valid over ten millennia.
    const double U = T / 10.0;
    static constexpr double kL[] = {2.45e-10, 5.79e-9, 2.787e-7, 7.12e-7, -3.905e-5, -0.0024967,
                                    -0.005138, 1.99925, -0.0155, -468.093, 84381.448};
    e = Horner(kL, 11, U);
  }
  return e * kArcsecToRad;
}

TAaContext::TAaContext()
    : CosEpsilon2000(std::cos(23.43929111 * kDegToRad)), SinEpsilon2000(std::sin(23.43929111 * kDegToRad)) {
  InitSite();
}

void TAaContext::InitSite() {
  const double phi = gLat * kDegToRad;
  const double lam = tLong * kDegToRad;
  const double f = 1.0 / FlatteningInv;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double C = 1.0 / std::sqrt(cp * cp + (1 - f) * (1 - f) * sp * sp);
  const double S = (1 - f) * (1 - f) * C;
  const double u = EquatorRadiusM * C + Hobs;
  const double w = EquatorRadiusM * S + Hobs;
  const double rho = std::sqrt(u * u * cp * cp + w * w * sp * sp);
  double gc = std::acos(std::fmin(1.0, u * cp / rho)) * kRadToDeg;
  GeocLat = gLat < 0 ? -gc : gc;
  Rho = rho / EquatorRadiusM;
  const double N = EquatorRadiusKm / std::sqrt(1 - Ecc2 * sp * sp);
  const double hk = 0.001 * Hobs;
  ObserverKm = {(N + hk) * cp * std::cos(lam) + 0.001 * ObserverOffsetM[0],
                (N + hk) * cp * std::sin(lam) + 0.001 * ObserverOffsetM[1],
                ((1 - Ecc2) * N + hk) * sp + 0.001 * ObserverOffsetM[2]};
}

void TAaContext::MeanObliquity(double jdTT) {
  if (jdTT == ObliquityJd) return;
  Obliquity = MeanObliquityAt(jdTT);
  CosObliquity = std::cos(Obliquity);
  SinObliquity = std::sin(Obliquity);
  ObliquityJd = jdTT;
}

void TAaContext::Nutation(double jdTT) {
  if (jdTT == NutationJd) return;
  const double T = (jdTT - kJ2000) / kDaysPerCentury;
  auto arg = [](double deg) { return Mod360(deg) * kDegToRad; };
  const double om = arg(((2.22e-6 * T + 0.00207833) * T - 1934.1362608) * T + 125.0445222);
  const double lp = arg(((-3.33e-6 * T - 0.0001603) * T + 35999.05034) * T + 357.5277233);
  const double l = arg(((1.778e-5 * T + 0.0086972) * T + 477198.8673981) * T + 134.9629814);
  const double F = arg(((3.056e-6 * T - 0.0036825) * T + 483202.0175381) * T + 93.2719103);
  const double D = arg(((5.278e-6 * T - 0.0019142) * T + 445267.11148) * T + 297.8503631);
  // Multiples k·A (k = 1..n) by the angle-addition recurrence.
  const double base[5] = {l, lp, F, D, om};
  const int maxK[5] = {3, 2, 4, 4, 2};
  for (int a = 0; a < 5; ++a) {
    const double s1 = std::sin(base[a]), c1 = std::cos(base[a]);
    NutSin[a][0] = 0;
    NutCos[a][0] = 1;
    NutSin[a][1] = s1;
    NutCos[a][1] = c1;
    for (int k = 2; k <= maxK[a]; ++k) {
      NutSin[a][k] = NutSin[a][k - 1] * c1 + NutCos[a][k - 1] * s1;
      NutCos[a][k] = NutCos[a][k - 1] * c1 - NutSin[a][k - 1] * s1;
    }
  }
  double dpsi = (-17.1996 - 0.01742 * T) * NutSin[4][1];
  double deps = (9.2025 + 0.00089 * T) * NutCos[4][1];
  for (const auto& row : kNutationTerms) {
    double s = 0, c = 1;
    for (int a = 0; a < 5; ++a) {
      const int m = row[a];
      if (m == 0) continue;
      const int k = m < 0 ? -m : m;
      const double sa = m < 0 ? -NutSin[a][k] : NutSin[a][k];
      const double ca = NutCos[a][k];
      const double ns = s * ca + c * sa;
      c = c * ca - s * sa;
      s = ns;
    }
    dpsi += (row[5] * 0.0001 + row[6] * 0.00001 * T) * s;
    deps += (row[7] * 0.0001 + row[8] * 0.00001 * T) * c;
  }
  NutDpsi = dpsi / 3600.0 * kDegToRad;
  NutDeps = deps / 3600.0 * kDegToRad;
  NutationJd = jdTT;
}

const Mat3& TAaContext::NutationMatrix(double jdTT) {
  if (jdTT != nutMatrixJd_) {
    const double eps = MeanObliquityAt(jdTT);
    Nutation(jdTT);
    const double epsT = eps + NutDeps;
    const double ce = std::cos(eps), se = std::sin(eps);
    const double cT = std::cos(epsT), sT = std::sin(epsT);
    const double cp = std::cos(NutDpsi), sp = std::sin(NutDpsi);
    nutMatrix_ = {{{cp, -sp * ce, -sp * se},
                   {sp * cT, cp * ce * cT + se * sT, cp * se * cT - ce * sT},
                   {sp * sT, cp * ce * sT - se * cT, cp * se * sT + ce * cT}}};
    nutMatrixJd_ = jdTT;
  }
  return nutMatrix_;
}

const Mat3& TAaContext::PrecessionMatrix(double jdTT) {
  if (jdTT != precessJd_) {
    precessMatrix_ = PrecessionFromJ2000(jdTT);
    precessJd_ = jdTT;
  }
  return precessMatrix_;
}

const Mat3& TAaContext::PrecessionNutationMatrix(double jdTT) {
  if (jdTT != pnMatrixJd_) {
    const Mat3 p = PrecessionMatrix(jdTT);
    pnMatrix_ = Product(NutationMatrix(jdTT), p);
    pnMatrixJd_ = jdTT;
  }
  return pnMatrix_;
}

const TAaContext::SiteTrig& TAaContext::CurrentSiteTrig() {
  if (gLat != trigLat_ || GeocLat != trigGeocLat_ || Rho != trigRho_) {
    trig_.sinLat = std::sin(gLat * kDegToRad);
    trig_.cosLat = std::cos(gLat * kDegToRad);
    trig_.diurnalK = 1.5472e-6 * Rho * std::cos(GeocLat * kDegToRad);
    trigLat_ = gLat;
    trigGeocLat_ = GeocLat;
    trigRho_ = Rho;
  }
  if (LocalSidereal != trigLst_) {
    trig_.sinLst = std::sin(LocalSidereal);
    trig_.cosLst = std::cos(LocalSidereal);
    trigLst_ = LocalSidereal;
  }
  return trig_;
}

void TAaContext::ApplyNutation(Vec3& v, double jdTT) { v = Mul(NutationMatrix(jdTT), v); }

void TAaContext::Precess(Vec3& v, int direction, double jdTT) {
  if (jdTT == kJ2000) return;
  const Mat3& m = PrecessionMatrix(jdTT);
  // The matrix is a rotation: its transpose takes the date back to J2000.
  v = direction < 0 ? Mul(m, v) : MulTransposed(m, v);
}

void TAaContext::Geometry(const Vec3& p, const Vec3& q, const Vec3& e) {
  auto dot = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  DistEO = std::sqrt(dot(p, p));
  DistSO = std::sqrt(dot(q, q));
  DistSE = std::sqrt(dot(e, e));
  CosPQ = dot(p, q) / (DistEO * DistSO);
  CosEP = dot(e, p) / (DistSE * DistEO);
  CosQE = dot(q, e) / (DistSO * DistSE);
}

void TAaContext::LightDeflection(Vec3& p, const Vec3& q, const Vec3& e) const {
  // 2GM/c² of the Sun is 1.974e-8 AU.
  const double C = 1.974e-8 / ((1 + CosQE) * DistSE);
  for (int i = 0; i < 3; ++i) p[i] += C * (CosPQ * e[i] / DistSE - CosEP * q[i] / DistSO);
}

void TAaContext::EarthVelocity(double jdTT) {
  if (jdTT == VelocityJd) return;
  // E(JD) is the Earth position already held for the context's instant.
  Vec3 now = EarthHelio;
  if (jdTT != JdTT) {
    const Vec3 s = GeocentricSun(*this, jdTT);
    now = {-s[0], -s[1], -s[2]};
  }
  const Vec3 before = GeocentricSun(*this, jdTT - 0.005);  // minus E(JD − 0.005)
  for (int i = 0; i < 3; ++i) EarthVelocityAuDay[i] = (now[i] + before[i]) / 0.005;
  VelocityJd = jdTT;
}

void TAaContext::AnnualAberration(Vec3& p) const {
  const double c = 173.1446327;  // speed of light, AU/day
  const Vec3 V = {EarthVelocityAuDay[0] / c, EarthVelocityAuDay[1] / c, EarthVelocityAuDay[2] / c};
  const double beta = std::sqrt(1 - (V[0] * V[0] + V[1] * V[1] + V[2] * V[2]));
  const double pV = p[0] * V[0] + p[1] * V[1] + p[2] * V[2];
  const double f1 = beta / (1 + pV);
  const double f2 = (1 + pV / (1 + beta)) / (1 + pV);
  for (int i = 0; i < 3; ++i) p[i] = p[i] * f1 + V[i] * f2;
}

void TAaContext::RemoveAnnualAberration(Vec3& p) const {
  // The same formula with the velocity reversed undoes it to second order
  // in v/c (below a milliarcsecond).
  const double c = -173.1446327;
  const Vec3 V = {EarthVelocityAuDay[0] / c, EarthVelocityAuDay[1] / c, EarthVelocityAuDay[2] / c};
  const double beta = std::sqrt(1 - (V[0] * V[0] + V[1] * V[1] + V[2] * V[2]));
  const double pV = p[0] * V[0] + p[1] * V[1] + p[2] * V[2];
  const double f1 = beta / (1 + pV);
  const double f2 = (1 + pV / (1 + beta)) / (1 + pV);
  for (int i = 0; i < 3; ++i) p[i] = p[i] * f1 + V[i] * f2;
}

int TAaContext::DiurnalParallax(double& ra, double& dec, double r, double lst) const {
  if (r > 1758.8) return -1;
  const double D = 23454.78 * r;  // Earth radii
  const double gc = GeocLat * kDegToRad;
  const double cd = std::cos(dec);
  const double x = D * cd * std::cos(ra) - Rho * std::cos(gc) * std::cos(lst);
  const double y = D * cd * std::sin(ra) - Rho * std::cos(gc) * std::sin(lst);
  const double z = D * std::sin(dec) - Rho * std::sin(gc);
  const double n = std::sqrt(x * x + y * y + z * z);
  if (n == 0) return -1;
  ra = Atan2Positive(y, x);
  dec = std::asin(z / n);
  return 0;
}

int TAaContext::DiurnalParallaxJ2000(double& ra, double& dec, double r, double lst, double jdTT) {
  if (r > 1758.8) return -1;
  const double D = 23454.78 * r;  // Earth radii
  const double gc = GeocLat * kDegToRad;
  // The site stands in the true equator of date (lst is apparent sidereal
  // time): bring its vector back to J2000 before taking it off the object's.
  const Vec3 site = MulTransposed(PrecessionNutationMatrix(jdTT),
                                  {Rho * std::cos(gc) * std::cos(lst), Rho * std::cos(gc) * std::sin(lst),
                                   Rho * std::sin(gc)});
  const double cd = std::cos(dec);
  const double x = D * cd * std::cos(ra) - site[0];
  const double y = D * cd * std::sin(ra) - site[1];
  const double z = D * std::sin(dec) - site[2];
  const double n = std::sqrt(x * x + y * y + z * z);
  if (n == 0) return -1;
  ra = Atan2Positive(y, x);
  dec = std::asin(z / n);
  return 0;
}

void TAaContext::DiurnalAberration(double& ra, double& dec, double lst) const {
  const double gc = GeocLat * kDegToRad;
  const double H = lst - ra;
  const double k = 1.5472e-6 * Rho * std::cos(gc);
  const double cd = std::cos(dec);
  // At the pole itself (cos δ is 6e-17 there, not 0) α gets no correction.
  if (std::fabs(cd) > 1e-12) ra += k * std::cos(H) / cd;
  dec += k * std::sin(H) * std::sin(dec);
}

double TAaContext::Refraction(double h) const {
  if (h < -2.0 || h >= 90.0) return 0.0;
  const double P = AtPress, t = AtTemp;
  if (h > 15.0) return 0.00452 * P / ((273.0 + t) * std::tan(h * kDegToRad));
  // Invert the low-altitude formula (apparent → correction) by secant steps.
  const double Pp = (P - 80.0) / 930.0;
  const double Q = 0.0048 * (t - 10.0);
  auto R = [&](double y) {
    const double N = 1.0 / std::tan((y + 7.31 / (y + 4.4)) * kDegToRad);
    return N * Pp / (60.0 + Q * (N + 39.0));
  };
  double y = h, D = 0, y0 = h, D0 = 0;
  for (int step = 0; step < 4; ++step) {
    D = R(y);
    const double n = y - y0;
    const double d = D - D0 - n;
    const double next = (n != 0 && d != 0) ? y - n * (h + D - y) / d : h + D;
    y0 = y;
    D0 = D;
    y = next;
  }
  return D;
}

double Atan2Positive(double y, double x) {
  if (x == 0) {
    if (y > 0) return kPi / 2;
    if (y < 0) return 3 * kPi / 2;
    return 0;
  }
  if (y == 0) return x < 0 ? kPi : 0;
  double a = std::atan2(y, x);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

double Mod360(double x) {
  // fmod is exact, so even enormous arguments end in range without loops.
  x = std::fmod(x, 360.0);
  if (x < 0) x += 360.0;
  if (x >= 360.0) x -= 360.0;
  return x;
}

EquPos VectorToPolar(const Vec3& v) {
  EquPos p;
  p.r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  p.ra = Atan2Positive(v[1], v[0]);
  p.dec = p.r > 0 ? std::asin(std::fmax(-1.0, std::fmin(1.0, v[2] / p.r))) : 0.0;
  return p;
}

Vec3 PolarToVector(double ra, double dec, double r) {
  const double cd = std::cos(dec);
  return {r * cd * std::cos(ra), r * cd * std::sin(ra), r * std::sin(dec)};
}

SeparationPa SeparationAndPa(double raA, double decA, double raB, double decB) {
  SeparationPa out;
  if (raA == raB && decA == decB) return out;
  const double dra = raA - raB;
  double cd = std::sin(decA) * std::sin(decB) + std::cos(decA) * std::cos(decB) * std::cos(dra);
  cd = std::fmax(-1.0, std::fmin(1.0, cd));
  const double d = std::acos(cd);
  double pa = 0;
  if (d > 4e-7) {
    const double sd = std::sin(d);
    double c = (std::sin(decA) * std::cos(decB) - std::cos(decA) * std::sin(decB) * std::cos(dra)) / sd;
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    pa = std::acos(c) * kRadToDeg;
    if (std::sin(dra) * std::cos(decA) / sd < 0) pa = 360.0 - pa;
  }
  if (std::fabs(decB - kPi / 2) < 4e-7) pa = 180.0;
  if (std::fabs(decB + kPi / 2) < 4e-7) pa = 0.0;
  out.separationArcmin = d * kRadToDeg * 60.0;
  out.positionAngleDeg = pa;
  return out;
}

}  // namespace zib
