// Two-body propagation of artificial satellites and the pass over "Asat.elm".
#include "astro/satellite.h"

#include <cmath>
#include <cstdio>

#include "astro/calendar.h"
#include "astro/orbit.h"
#include "common/sjis.h"

namespace zib {

bool ParseSatelliteLine(std::string_view text, SatelliteElements& out) {
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.size() < 80 || line[0] == ';') return false;
  std::string name = line.substr(0, 24);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  int year = 0, month = 0;
  double day = 0, M0 = 0, n = 0, e = 0, w = 0, node = 0, inc = 0;
  if (std::sscanf(line.c_str() + 24, "%d %d %lf %lf %lf %lf %lf %lf %lf", &year, &month, &day, &M0, &n, &e, &w, &node,
                  &inc) != 9)
    return false;
  for (double v : {day, M0, n, e, w, node, inc})
    if (!std::isfinite(v)) return false;
  if (month < 1 || month > 12 || year < 1900 || year > 2200 || !(n > 0) || !(e >= 0) || !(e < 1)) return false;
  bool ascii = true;
  for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  out.name = ascii ? name : SjisToUtf8(name);
  out.epochJd = CalendarToJd(year, month, day);
  out.M0 = M0 * kDegToRad;
  out.n = n;
  out.e = e;
  // a = (μ / n²)^(1/3) with μ = 398600.4418 km³/s² and n in revolutions per day.
  out.a = 42241.09773 / std::pow(n, 2.0 / 3.0);
  out.sinW = std::sin(w * kDegToRad);
  out.cosW = std::cos(w * kDegToRad);
  out.sinNode = std::sin(node * kDegToRad);
  out.cosNode = std::cos(node * kDegToRad);
  out.sinInc = std::sin(inc * kDegToRad);
  out.cosInc = std::cos(inc * kDegToRad);
  return true;
}

SatelliteView SatelliteHorizontal(const TAaContext& ctx, const SatelliteElements& s, double jdUT, double theta) {
  const double u = (jdUT - s.epochJd) * s.n;
  double M = kTwoPi * (u - std::floor(u)) + s.M0;
  if (M > kTwoPi) M -= kTwoPi;
  const double E = SolveKepler(M, s.e, 1e-8);
  const double x = s.a * (std::cos(E) - s.e);
  const double y = s.a * std::sqrt(1.0 - s.e * s.e) * std::sin(E);
  // Orbit plane → equator of date.
  const double X = (s.cosNode * s.cosW - s.sinNode * s.cosInc * s.sinW) * x -
                   (s.cosNode * s.sinW + s.sinNode * s.cosInc * s.cosW) * y;
  const double Y = (s.sinNode * s.cosW + s.cosNode * s.cosInc * s.sinW) * x -
                   (s.sinNode * s.sinW - s.cosNode * s.cosInc * s.cosW) * y;
  const double Z = s.sinInc * s.sinW * x + s.sinInc * s.cosW * y;
  // Earth-fixed, then relative to the site.
  const double ct = std::cos(theta), st = std::sin(theta);
  const double dx = X * ct + Y * st - ctx.ObserverKm[0];
  const double dy = -X * st + Y * ct - ctx.ObserverKm[1];
  const double dz = Z - ctx.ObserverKm[2];
  const double phi = ctx.GeocLat * kDegToRad, lam = ctx.tLong * kDegToRad;
  const double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lam), cl = std::cos(lam);
  const double S = cl * sp * dx + sl * sp * dy - cp * dz;
  const double Ea = -sl * dx + cl * dy;
  const double Ze = cl * cp * dx + sl * cp * dy + sp * dz;
  SatelliteView v;
  v.rangeKm = std::sqrt(S * S + Ea * Ea + Ze * Ze);
  // From north (−S) through east (E).
  v.azimuth = Atan2Positive(Ea, -S);
  v.altitude = v.rangeKm > 0 ? std::asin(std::fmax(-1.0, std::fmin(1.0, Ze / v.rangeKm))) : kPi / 2;
  return v;
}

bool SatelliteTracer::Trace(TAaContext& ctx, const std::string& folder, const Callback& fn, std::string& status) {
  if (!open_) {
    file_.clear();
    file_.open(folder + "/" + kSatelliteFileName, std::ios::binary);
    if (!file_) {
      status = kSatelliteOpenFailed;
      return false;
    }
    open_ = true;
  } else {
    file_.clear();
    file_.seekg(0);
  }
  const double theta = SiderealSeconds(ctx, 0.0, ctx.JdUT) * kDegToRad / 240.0;
  std::string line;
  SatelliteElements sat;
  while (std::getline(file_, line)) {
    if (!ParseSatelliteLine(line, sat)) continue;
    const SatelliteView v = SatelliteHorizontal(ctx, sat, ctx.JdUT, theta);
    fn(v.azimuth, v.altitude, sat.name);
  }
  return true;
}

void SatelliteTracer::Close() {
  file_.close();
  file_.clear();
  open_ = false;
}

}  // namespace zib
