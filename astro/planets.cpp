// The major planets from the truncated VSOP87D series of "Vsop.trm", the
// light-time step and the apparent-place chain shared with comets and
// asteroids.
#include "astro/planets.h"

#include <cmath>

#include "astro/orbit.h"
#include "astro/sun.h"
#include "common/binio.h"

namespace zib {

// Semidiameters at 1 AU and magnitude constants (Astronomical Almanac).
// Mercury's semidiameter is 3.36″ (a radius of 2440 km).
const PlanetConstants kPlanetConstants[kPlanetCount] = {
    {3.36, -0.42}, {8.34, -4.4}, {4.68, -1.52}, {98.44, -9.4}, {82.73, -8.88}, {35.02, -7.19}, {33.5, -6.87},
};

bool TAaContext::OpenPlanetTerms(const std::string& path) {
  PlanetTermFile& f = PlanetTerms;
  f.file.close();
  f.file.clear();
  f.opened = false;
  f.loaded = -1;
  f.terms.clear();
  f.directory = {};
  f.file.open(path, std::ios::binary);
  if (!f.file) return false;
  unsigned char dir[kTermDirectoryBytes];
  if (!f.file.read(reinterpret_cast<char*>(dir), kTermDirectoryBytes)) {
    f.file.close();
    return false;
  }
  size_t largest = 0;
  for (int p = 0; p < kPlanetCount; ++p) {
    f.directory[p].offset = GetU32(dir + 8 * p);
    f.directory[p].size = GetU16(dir + 8 * p + 4);
    if (f.directory[p].size > largest) largest = f.directory[p].size;
  }
  const size_t termCount = largest > kTermCountBytes ? (largest - kTermCountBytes) / kTermBytes : 0;
  f.terms.assign(3 * termCount, 0.0);
  f.opened = true;
  return true;
}

namespace {

// Reads a planet's block into the buffer; on any failure the buffer and the
// loaded index stay as they were.
bool LoadBlock(PlanetTermFile& f, int planet) {
  const PlanetTermFile::DirEntry& d = f.directory[planet];
  if (d.size < kTermCountBytes) return false;
  const size_t termCount = (d.size - kTermCountBytes) / kTermBytes;
  if (3 * termCount > f.terms.size()) return false;
  f.file.clear();
  f.file.seekg(d.offset);
  unsigned char head[kTermCountBytes];
  if (!f.file || !f.file.read(reinterpret_cast<char*>(head), kTermCountBytes)) return false;
  std::array<uint16_t, kTermSeries> counts{};
  size_t sum = 0;
  for (int s = 0; s < kTermSeries; ++s) {
    counts[s] = GetU16(head + 4 * s + 2);
    sum += counts[s];
  }
  if (sum > termCount) return false;  // counts that overrun the block
  std::vector<unsigned char> raw(sum * kTermBytes);
  if (!raw.empty() && !f.file.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size())))
    return false;
  for (size_t i = 0; i < 3 * sum; ++i) f.terms[i] = GetF64(raw.data() + 8 * i);
  f.counts = counts;
  f.loaded = planet;
  ++f.blockReads;
  return true;
}

}  // namespace

bool PlanetHeliocentric(TAaContext& ctx, int planet, double jdTT) {
  PlanetTermFile& f = ctx.PlanetTerms;
  if (!f.opened || planet < 0 || planet >= kPlanetCount) return false;
  if (f.loaded != planet && !LoadBlock(f, planet)) return false;

  const double tau = (jdTT - kJ2000) / 365250.0;
  double coord[3];
  const double* t = f.terms.data();
  for (int c = 0; c < 3; ++c) {
    double sums[6];
    for (int a = 0; a < 6; ++a) {
      double s = 0;
      for (uint16_t k = 0; k < f.counts[c * 6 + a]; ++k, t += 3) s += t[0] * std::cos(t[1] + t[2] * tau);
      sums[a] = s;
    }
    double v = 0;
    for (int a = 5; a >= 0; --a) v = v * tau + sums[a];
    coord[c] = v;
  }
  const double L = coord[0] - kTwoPi * std::floor(coord[0] / kTwoPi);
  const double B = coord[1], R = coord[2];
  // Ecliptic and equinox of date → mean equator of date → J2000.
  const double cb = std::cos(B);
  const double x = R * cb * std::cos(L), y = R * cb * std::sin(L), z = R * std::sin(B);
  const double eps = MeanObliquityAt(jdTT);
  const double ce = std::cos(eps), se = std::sin(eps);
  Vec3 v = {x, y * ce - z * se, y * se + z * ce};
  ctx.Precess(v, +1, jdTT);
  ctx.PlanetHelio = v;
  const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double c0 = ctx.CosEpsilon2000, s0 = ctx.SinEpsilon2000;
  ctx.PlanetPolar = {Atan2Positive(v[1] * c0 + v[2] * s0, v[0]), std::asin((-v[1] * s0 + v[2] * c0) / r), r};
  return true;
}

namespace {

double Norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The body's heliocentric vector at jdTT; false leaves q as it was.
bool BodyAt(TAaContext& ctx, int object, double jdTT, Vec3& q) {
  if (object >= 0) {
    if (!PlanetHeliocentric(ctx, object, jdTT)) return false;
    q = ctx.PlanetHelio;
    return true;
  }
  if (!ctx.CurrentElements) return false;
  Vec3 v;
  EquPos ecl;
  if (!OrbitHeliocentric(ctx, *ctx.CurrentElements, jdTT, v, ecl)) return false;
  q = v;
  return true;
}

}  // namespace

double LightTime(TAaContext& ctx, int object, Vec3& q, const Vec3& e) {
  const Vec3 p0 = {q[0] - e[0], q[1] - e[1], q[2] - e[2]};
  const double E = Norm(e);
  double tau = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const Vec3 p = {q[0] - e[0], q[1] - e[1], q[2] - e[2]};
    const double P = Norm(p), Q = Norm(q);
    // Light time with the Sun's gravitational delay (2GM/c² = 1.97e-8 AU).
    const double den = E - P + Q;
    const double delay = den > 0 ? 1.97e-8 * std::log((E + P + Q) / den) : 0.0;
    tau = (P + delay) * TAaContext::LightTimeAu;
    BodyAt(ctx, object, ctx.JdTT - tau, q);
  }
  if (!(tau > 0)) {
    ctx.RaRate = ctx.DecRate = 0;
    return tau;
  }
  ctx.EarthVelocity(ctx.JdTT);
  const Vec3 p = {q[0] - e[0] + tau * ctx.EarthVelocityAuDay[0], q[1] - e[1] + tau * ctx.EarthVelocityAuDay[1],
                  q[2] - e[2] + tau * ctx.EarthVelocityAuDay[2]};
  const RaDecChange d = DeltaRaDec(p, p0);
  ctx.RaRate = d.dRa / tau;
  ctx.DecRate = d.dDec / tau;
  return tau;
}

SaturnRingGeometry SaturnRing(TAaContext& ctx, const Vec3& p, const Vec3& q, double jdTT) {
  // Both vectors to the ecliptic and equinox of date.
  const double eps = MeanObliquityAt(jdTT);
  const double ce = std::cos(eps), se = std::sin(eps);
  auto toEcliptic = [&](Vec3 v) {
    ctx.Precess(v, -1, jdTT);
    return Vec3{v[0], v[1] * ce + v[2] * se, -v[1] * se + v[2] * ce};
  };
  const Vec3 g = toEcliptic(p), h = toEcliptic(q);
  const double lambda = std::atan2(g[1], g[0]), beta = std::asin(g[2] / Norm(g));
  const double r = Norm(h);
  const double l = std::atan2(h[1], h[0]), b = std::asin(h[2] / r);

  const double T = (jdTT - kJ2000) / kDaysPerCentury;
  const double i = (28.075216 - 0.012998 * T + 0.000004 * T * T) * kDegToRad;
  const double node = (169.50847 + 1.394681 * T + 0.000412 * T * T) * kDegToRad;
  const double N = (113.6655 + 0.8771 * T) * kDegToRad;
  // Aberration of the Sun as seen from Saturn.
  const double l2 = l - 0.0003070034154258026 / r;
  const double b2 = b - 1.3334315485236678e-05 * std::cos(l - N) / r;

  const double si = std::sin(i), ci = std::cos(i);
  SaturnRingGeometry out;
  out.B = std::asin(si * std::cos(beta) * std::sin(lambda - node) - ci * std::sin(beta));
  const double U1 = Atan2Positive(si * std::sin(b2) + ci * std::cos(b2) * std::sin(l2 - node),
                                  std::cos(b2) * std::cos(l2 - node));
  const double U2 = Atan2Positive(si * std::sin(beta) + ci * std::cos(beta) * std::sin(lambda - node),
                                  std::cos(beta) * std::cos(lambda - node));
  double dU = U1 - U2;
  if (dU > kPi) dU -= kTwoPi;
  if (dU < -kPi) dU += kTwoPi;
  out.dU = dU;
  return out;
}

double PlanetMagnitude(int planet, double r, double delta, double i, const SaturnRingGeometry& ring) {
  const double m0 = 5.0 * std::log10(r * delta);
  const double k = planet >= 0 && planet < kPlanetCount ? kPlanetConstants[planet].magnitude : 0.0;
  switch (planet) {
    case kPlanetMercury:
      return k + m0 + 0.038 * i - 0.000273 * i * i + 2e-6 * i * i * i;
    case kPlanetVenus:
      return k + m0 + 0.0009 * i + 0.000239 * i * i - 6.5e-7 * i * i * i;
    case kPlanetMars:
      return k + m0 + 0.016 * i;
    case kPlanetJupiter:
      return k + m0 + 0.005 * i;
    case kPlanetSaturn: {
      const double sB = std::sin(std::fabs(ring.B));
      return k + m0 + 0.044 * std::fabs(ring.dU) * kRadToDeg - 2.6 * sB + 1.25 * sB * sB;
    }
    default:
      return k + m0 - 2.5 * std::log10((1.01 + 0.99 * std::cos(i * kDegToRad)) / 2.0);
  }
}

void ApparentPlanet(TAaContext& ctx, EquPos& pos, int object, bool keepTarget, int precMode, int epochMode,
                    int outputMode, const Vec3& e, Vec3& q) {
  ctx.ObjectType = kObjectPlanet;
  LightTime(ctx, object, q, e);
  Vec3 p = {q[0] - e[0], q[1] - e[1], q[2] - e[2]};
  ctx.Geometry(p, q, e);
  const double r = ctx.DistSO, delta = ctx.DistEO;
  const double phase = std::acos(std::fmax(-1.0, std::fmin(1.0, ctx.CosPQ))) * kRadToDeg;
  if (object >= 0 && object < kPlanetCount) {
    ctx.ApparentDiam = 2.0 * kPlanetConstants[object].semidiameter / delta;
    SaturnRingGeometry ring;
    if (object == kPlanetSaturn) ring = SaturnRing(ctx, p, q, ctx.JdTT);
    ctx.Magnitude = PlanetMagnitude(object, r, delta, phase, ring);
  } else if (ctx.CurrentElements) {
    ctx.ApparentDiam = 0;
    const OrbitElements& el = *ctx.CurrentElements;
    ctx.Magnitude = el.Kind == 0 ? CometMagnitude(el.Mag1, el.Mag2, r, delta)
                                 : AsteroidMagnitude(el.Mag1, el.Mag2, r, delta, phase * kDegToRad);
  }
  if ((outputMode == kOutputEquatorial && epochMode == 0 && !keepTarget) || keepTarget) {
    EquPos j2000 = VectorToPolar(p);
    ctx.DiurnalParallaxJ2000(j2000.ra, j2000.dec, j2000.r, ctx.LocalSidereal, ctx.JdTT);
    if (!keepTarget) {
      pos = j2000;
      return;
    }
    ctx.TargetJ2000 = j2000;
  }
  for (double& c : p) c /= delta;
  if (precMode == 1) {
    ctx.LightDeflection(p, q, e);
    ctx.AnnualAberration(p);
  }
  ctx.Precess(p, -1, ctx.JdTT);
  if (precMode == 1) ctx.ApplyNutation(p, ctx.JdTT);
  const EquPos app = VectorToPolar(p);
  ToHorizontal(ctx, pos, {app.ra, app.dec, delta}, keepTarget, precMode, epochMode, outputMode, ctx.JdUT);
}

}  // namespace zib
