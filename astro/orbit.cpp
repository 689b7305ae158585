// Two-body positions of comets and asteroids, their element records and
// the lookups in the element files.
#include "astro/orbit.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "astro/calendar.h"
#include "common/binio.h"
#include "common/sjis.h"

namespace zib {
namespace {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string FromSjis(std::string_view s) { return IsAscii(s) ? std::string(s) : SjisToUtf8(s); }

std::string StripLineEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

bool AllFinite(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Real root of s³ + 3s − 3w = 0 (Barker's equation with s = tan(v/2)).
double BarkerRoot(double w) {
  if (w < 0) return -BarkerRoot(-w);
  const double Y = 1.5 * w;
  const double u = std::cbrt(Y + std::sqrt(Y * Y + 1.0));
  return u - 1.0 / u;
}

// The near-parabolic series holds while |A| stays below this; beyond it the
// orbit is solved exactly. (Below |A| = 0.1 the series agrees with the exact
// solution to about 1e-11 of the radius; at 0.25 only to 2e-8.)
constexpr double kSeriesLimit = 0.1;

OrbitPlane EllipseFromQ(const OrbitConstants& k, double q, double e, double dt) {
  const double a = q / (1.0 - e);
  const double E = SolveKepler(k.k * dt / (a * std::sqrt(a)), e, k.tolerance);
  return {a * (std::cos(E) - e), a * std::sqrt((1.0 - e) * (1.0 + e)) * std::sin(E)};
}

// e sinh H − H = M, solved by Newton's method kept inside a bracket.
OrbitPlane Hyperbola(const OrbitConstants& k, double q, double e, double dt) {
  const double a = q / (e - 1.0);
  const double M = k.k * dt / (a * std::sqrt(a));
  const double m = std::fabs(M);
  double lo = 0, hi = std::asinh(m / (e - 1.0));  // (e − 1) sinh H ≥ m there
  double H = std::fmin(hi, std::log(2.0 * m / e + 1.8));
  for (int it = 0; it < 2 * kSolverIterations; ++it) {
    const double f = e * std::sinh(H) - H - m;
    if (f > 0) hi = H; else lo = H;
    double next = H - f / (e * std::cosh(H) - 1.0);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    const bool done = std::fabs(next - H) < k.tolerance * std::fmax(1.0, H);
    H = next;
    if (done || hi - lo < 1e-15 * std::fmax(1.0, hi)) break;
  }
  if (M < 0) H = -H;
  return {a * (e - std::cosh(H)), a * std::sqrt((e - 1.0) * (e + 1.0)) * std::sinh(H)};
}

}  // namespace

void WriteOrbitRecord(const OrbitElements& el, unsigned char* out) {
  std::memset(out, 0, kOrbitRecordBytes);
  PutText(out, 16, IsAscii(el.Name) ? el.Name : Utf8ToSjis(el.Name));
  PutLE<uint16_t>(out + 16, el.Kind);
  PutLE<uint16_t>(out + 18, el.Unnumbered);
  PutLE<double>(out + 24, el.PeriJd);
  PutLE<double>(out + 32, el.Ecc);
  PutLE<double>(out + 40, el.AxisOrQ);
  for (int i = 0; i < 3; ++i) {
    PutLE<double>(out + 48 + 8 * i, el.VecP[i]);
    PutLE<double>(out + 72 + 8 * i, el.VecQ[i]);
  }
  PutLE<double>(out + 96, el.Mag1);
  PutLE<double>(out + 104, el.Mag2);
}

OrbitElements ReadOrbitRecord(const unsigned char* in) {
  OrbitElements el;
  el.Name = FromSjis(GetText(in, 16));
  el.Kind = GetU16(in + 16);
  el.Unnumbered = GetU16(in + 18);
  el.PeriJd = GetF64(in + 24);
  el.Ecc = GetF64(in + 32);
  el.AxisOrQ = GetF64(in + 40);
  for (int i = 0; i < 3; ++i) {
    el.VecP[i] = GetF64(in + 48 + 8 * i);
    el.VecQ[i] = GetF64(in + 72 + 8 * i);
  }
  el.Mag1 = GetF64(in + 96);
  el.Mag2 = GetF64(in + 104);
  return el;
}

double SolveKepler(double M, double e, double tolerance) {
  // Only E modulo 2π matters: solve for M in [0, π] and restore the sign.
  double m = std::remainder(M, kTwoPi);
  const double sign = m < 0 ? -1.0 : 1.0;
  m = std::fabs(m);
  double lo = 0, hi = kPi;
  double E = m;
  for (int it = 0; it < kSolverIterations; ++it) {
    const double f = E - e * std::sin(E) - m;
    if (f > 0) hi = E; else lo = E;
    double next = E - f / (1.0 - e * std::cos(E));
    if (!(next >= lo && next <= hi)) next = 0.5 * (lo + hi);
    const bool done = std::fabs(next - E) < tolerance;
    E = next;
    if (done) break;
  }
  return sign * E;
}

void OrientationVectors(double omega, double node, double inc, Vec3& P, Vec3& Q) {
  const double cw = std::cos(omega), sw = std::sin(omega);
  const double cn = std::cos(node), sn = std::sin(node);
  const double ci = std::cos(inc), si = std::sin(inc);
  const Vec3 p = {cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si};
  const Vec3 q = {-sw * cn - cw * sn * ci, -sw * sn + cw * cn * ci, cw * si};
  const double ce = std::cos(kOrbitConstants.epsilon2000), se = std::sin(kOrbitConstants.epsilon2000);
  P = {p[0], p[1] * ce - p[2] * se, p[1] * se + p[2] * ce};
  Q = {q[0], q[1] * ce - q[2] * se, q[1] * se + q[2] * ce};
}

bool CometRecordFromText(std::string_view text, OrbitElements& out) {
  const std::string line = StripLineEnd(std::string(text));
  if (line.size() <= 16 || line[0] == ' ') return false;
  std::string name = line.substr(0, 16);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  int year = 0, month = 0;
  double day = 0, q = 0, e = 0, w = 0, node = 0, inc = 0, g = 0, kappa = 0;
  if (std::sscanf(line.c_str() + 16, "%d %d %lf %lf %lf %lf %lf %lf %lf %lf", &year, &month, &day, &q, &e, &w, &node,
                  &inc, &g, &kappa) != 10)
    return false;
  if (!AllFinite({day, q, e, w, node, inc, g, kappa}) || month < 1 || month > 12 || day < 0 || day >= 32 ||
      year < -4000 || year > 10000 || !(q > 0) || !(e >= 0) || e > 1e6)
    return false;
  OrbitElements el;
  el.Name = FromSjis(name);
  el.Kind = 0;
  el.Unnumbered = (line[0] >= '0' && line[0] <= '9') ? 0 : 1;
  el.PeriJd = CalendarToJd(year, month, day);
  el.Ecc = e;
  el.AxisOrQ = e >= 0.95 ? q : q / (1.0 - e);
  OrientationVectors(w * kDegToRad, node * kDegToRad, inc * kDegToRad, el.VecP, el.VecQ);
  el.Mag1 = g;
  el.Mag2 = kappa;
  // q / (1 − e) can overflow for an enormous q: such a line gives no orbit.
  if (!OrbitIsValid(el)) return false;
  out = std::move(el);
  return true;
}

bool AsteroidRecordFromText(const AsteroidText& t, OrbitElements& out) {
  if (!AllFinite({t.epochJd, t.M, t.a, t.e, t.omega, t.node, t.inc, t.H, t.G}) || !(t.a > 0) || !(t.e >= 0) ||
      !(t.e < 1))
    return false;
  OrbitElements el;
  el.Name = t.name;
  el.Kind = 1;
  el.Unnumbered = (!t.name.empty() && t.name[0] >= '0' && t.name[0] <= '9') ? 0 : 1;
  const double n = kOrbitConstants.k / (t.a * std::sqrt(t.a));  // radians per day
  double M = std::fmod(t.M, kTwoPi);
  if (M < 0) M += kTwoPi;
  // The perihelion passage nearest the epoch.
  el.PeriJd = M < kPi ? t.epochJd - M / n : t.epochJd + (kTwoPi - M) / n;
  el.Ecc = t.e;
  // The few asteroids with e ≥ 0.95 go through the near-parabolic method,
  // which takes the perihelion distance.
  el.AxisOrQ = t.e >= 0.95 ? t.a * (1.0 - t.e) : t.a;
  OrientationVectors(t.omega, t.node, t.inc, el.VecP, el.VecQ);
  el.Mag1 = t.H;
  el.Mag2 = t.G;
  out = std::move(el);
  return true;
}

namespace {

size_t KeyLength(std::string_view key) {
  if (key.empty()) return 0;
  return (key[0] >= '0' && key[0] <= '9') ? 6 : 7;
}

}  // namespace

bool FindAsteroidInText(std::string_view key, const std::string& path, OrbitElements& out) {
  const size_t n = KeyLength(key);
  if (n == 0 || key.size() < n) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string raw;
  while (std::getline(in, raw)) {
    std::string line = StripLineEnd(raw);
    if (line.size() > 127) line.resize(127);
    if (line.size() < 80 || line[0] == ';' || line.compare(0, n, key.substr(0, n)) != 0) continue;
    int year = 0, month = 0;
    double day = 0, M = 0, a = 0, e = 0, w = 0, node = 0, inc = 0, H = 0, G = 0;
    if (std::sscanf(line.c_str() + 11, "%d %d %lf %lf %lf %lf %lf %lf %lf %lf %lf", &year, &month, &day, &M, &a, &e, &w,
                    &node, &inc, &H, &G) != 11)
      continue;
    if (month < 1 || month > 12 || !std::isfinite(day) || year < -4000 || year > 10000) continue;
    AsteroidText t;
    t.name = FromSjis(line.substr(0, line.find(' ')));
    t.epochJd = CalendarToJd(year, month, day);
    t.M = M * kDegToRad;
    t.a = a;
    t.e = e;
    t.omega = w * kDegToRad;
    t.node = node * kDegToRad;
    t.inc = inc * kDegToRad;
    t.H = H;
    t.G = G;
    if (AsteroidRecordFromText(t, out)) return true;
  }
  return false;
}

bool FindAsteroidInRecords(std::string_view key, const std::string& path, OrbitElements& out) {
  const size_t n = KeyLength(key);
  if (n == 0 || key.size() < n) return false;
  bool found = false;
  ForEachOrbitRecord(path, [&](const OrbitElements& el) {
    if (el.Name.compare(0, n, key.substr(0, n)) != 0 || el.Name.size() < n) return true;
    out = el;
    found = true;
    return false;
  });
  return found;
}

bool ForEachOrbitRecord(const std::string& path, const std::function<bool(const OrbitElements&)>& fn) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  constexpr size_t kChunk = 1024;
  std::vector<unsigned char> buf(kChunk * kOrbitRecordBytes);
  size_t have = 0;  // bytes of a record carried over from the last read
  for (;;) {
    in.read(reinterpret_cast<char*>(buf.data() + have), static_cast<std::streamsize>(buf.size() - have));
    const size_t total = have + static_cast<size_t>(in.gcount());
    const size_t whole = total / kOrbitRecordBytes;
    for (size_t i = 0; i < whole; ++i)
      if (!fn(ReadOrbitRecord(buf.data() + i * kOrbitRecordBytes))) return true;
    have = total - whole * kOrbitRecordBytes;
    if (!in) break;  // end of file: a trailing partial record is ignored
    std::memmove(buf.data(), buf.data() + whole * kOrbitRecordBytes, have);
  }
  return true;
}

OrbitPlane EllipticPosition(const OrbitConstants& k, const OrbitElements& el, double jd) {
  const double a = el.AxisOrQ, e = el.Ecc;
  const double E = SolveKepler(k.k * (jd - el.PeriJd) / (a * std::sqrt(a)), e, k.tolerance);
  return {a * (std::cos(E) - e), a * std::sqrt(1.0 - e * e) * std::sin(E)};
}

OrbitPlane NearParabolicPosition(const OrbitConstants& k, const OrbitElements& el, double jd) {
  const double q = el.AxisOrQ, e = el.Ecc, dt = jd - el.PeriJd;
  // Landgraf's series in A = (1 − e)/(1 + 9e)·5·s², around the parabola.
  const double c1 = 9.0 * e + 1.0;
  const double c2 = std::sqrt(0.1 * c1);
  const double b = 5.0 * (1.0 - e) / c1;
  const double c = std::sqrt(5.0 * (1.0 + e) / c1);
  const double W = c2 * k.k * dt / (std::sqrt(2.0) * q * std::sqrt(q));
  double F = 1, A = 0, Aprev = 0, s = 0;
  bool converged = false;
  for (int it = 0; it < kSolverIterations; ++it) {
    s = BarkerRoot(F * W);
    A = b * s * s;
    if (!(std::fabs(A) < kSeriesLimit)) break;
    const double A2 = A * A;
    F = 1 - A2 * (0.017142857 + A * (0.003809524 + A * (0.001104267 + A * (0.000367358 + A * (0.000131675 +
                                                                                                A * 4.9577e-05)))));
    if (std::fabs(A - Aprev) < k.tolerance) {
      converged = true;
      break;
    }
    Aprev = A;
  }
  if (converged) {
    const double B = 1 + A * (0.4 + A * (0.21714286 + A * (0.12495238 + A * (0.07339814 + A * (0.0435161 +
                                                                         A * (0.02592289 + A * 0.01548368))))));
    const double C = 1 + A * (-1 + A * (0.2 + A * (0.00571429 + A * (0.00495238 + A * (0.00132888 +
                                                                         A * (0.00048295 + A * 0.00017652))))));
    const double tau = c * B * s;
    return {q * C * (1 - tau * tau), 2 * q * C * tau};
  }
  // Far from perihelion: the exact solution of the conic.
  if (e < 1.0) return EllipseFromQ(k, q, e, dt);
  if (e > 1.0) return Hyperbola(k, q, e, dt);
  const double sp = BarkerRoot(k.k * dt / (std::sqrt(2.0) * q * std::sqrt(q)));
  return {q * (1 - sp * sp), 2 * q * sp};
}

bool OrbitIsValid(const OrbitElements& el) {
  if (!AllFinite({el.PeriJd, el.Ecc, el.AxisOrQ, el.VecP[0], el.VecP[1], el.VecP[2], el.VecQ[0], el.VecQ[1],
                  el.VecQ[2]}))
    return false;
  if (!(el.Ecc >= 0) || !(el.AxisOrQ > 0) || el.Ecc > 1e6) return false;
  const double np = el.VecP[0] * el.VecP[0] + el.VecP[1] * el.VecP[1] + el.VecP[2] * el.VecP[2];
  const double nq = el.VecQ[0] * el.VecQ[0] + el.VecQ[1] * el.VecQ[1] + el.VecQ[2] * el.VecQ[2];
  return std::fabs(np - 1) < 1e-6 && std::fabs(nq - 1) < 1e-6;
}

bool OrbitHeliocentric(const TAaContext& ctx, const OrbitElements& el, double jd, Vec3& v, EquPos& ecliptic) {
  if (!OrbitIsValid(el) || !std::isfinite(jd)) return false;
  const OrbitPlane xy =
      el.Ecc < 0.95 ? EllipticPosition(kOrbitConstants, el, jd) : NearParabolicPosition(kOrbitConstants, el, jd);
  const Vec3 out = {xy.x * el.VecP[0] + xy.y * el.VecQ[0], xy.x * el.VecP[1] + xy.y * el.VecQ[1],
                    xy.x * el.VecP[2] + xy.y * el.VecQ[2]};
  const double r = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (!std::isfinite(r) || !(r > 0)) return false;
  v = out;
  const double c0 = ctx.CosEpsilon2000, s0 = ctx.SinEpsilon2000;
  ecliptic = {Atan2Positive(v[1] * c0 + v[2] * s0, v[0]), std::asin((-v[1] * s0 + v[2] * c0) / r), r};
  return true;
}

double CometMagnitude(double g, double kappa, double r, double delta) {
  return g + 5.0 * std::log10(delta) + kappa * std::log10(r);
}

double AsteroidMagnitude(double H, double G, double r, double delta, double phase) {
  const double t = std::tan(0.5 * std::fabs(phase));
  const double phi1 = std::exp(-3.33 * std::pow(t, 0.63));
  const double phi2 = std::exp(-1.87 * std::pow(t, 1.22));
  const double f = std::fmax((1.0 - G) * phi1 + G * phi2, 1e-30);
  return H + 5.0 * std::log10(r * delta) - 2.5 * std::log10(f);
}

}  // namespace zib
