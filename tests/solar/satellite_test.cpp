#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "astro/calendar.h"
#include "astro/satellite.h"
#include "solar_fixture.h"
#include "test_util.h"

namespace zib {
namespace {

// An "Asat.elm" line: name, epoch, M₀, n, e, ω, Ω, i.
std::string AsatLine(const char* name, int y, int m, double d, double M0, double n, double e, double w, double node,
                     double inc) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-24s%4d %02d %011.8f  %8.4f  %11.8f  %.7f  %8.4f  %8.4f  %8.4f\r\n", name, y, m, d,
                M0, n, e, w, node, inc);
  return buf;
}

TEST(Satellite, ParsesTheLineAndTheSemiMajorAxis) {
  SatelliteElements s;
  ASSERT_TRUE(ParseSatelliteLine(AsatLine("ONE REV A DAY", 2004, 1, 5.5, 10, 1.0, 0.001, 20, 30, 40), s));
  EXPECT_EQ(s.name, "ONE REV A DAY");
  EXPECT_NEAR(s.a, 42241.09773, 1e-9);
  EXPECT_NEAR(s.epochJd, CalendarToJd(2004, 1, 5.5), 1e-9);
  EXPECT_NEAR(s.M0, 10 * kDegToRad, 1e-12);
  // Skipped: short, comment, missing fields, no orbit.
  EXPECT_FALSE(ParseSatelliteLine("SHORT 2004 01 05.5 1 2 3", s));
  EXPECT_FALSE(ParseSatelliteLine(";" + AsatLine("X", 2004, 1, 5.5, 10, 1.0, 0.001, 20, 30, 40).substr(1), s));
  EXPECT_FALSE(ParseSatelliteLine(std::string(24, 'N') + "2004 01 05.5 abc" + std::string(60, ' '), s));
  EXPECT_FALSE(ParseSatelliteLine(AsatLine("HYPER", 2004, 1, 5.5, 10, 1.0, 1.5, 20, 30, 40), s));
  EXPECT_FALSE(ParseSatelliteLine(AsatLine("STILL", 2004, 1, 5.5, 10, 0.0, 0.1, 20, 30, 40), s));
}

TEST(Satellite, GeostationaryOverTheSiteMeridian) {
  // A geostationary satellite (n = 1.00273791 rev/day) at the epoch sits at
  // its mean anomaly M₀: with ω = Ω = i = e = 0 that is its right ascension.
  // Put it over the site's meridian: seen from geocentric latitude φ′ at
  // distance ρ from the centre it is due south at elevation
  // atan((cos φ′ − ρ/r)/sin φ′) and range √(r² + ρ² − 2rρ cos φ′) (about
  // 49.5° and 37100 km at 35° N). One sidereal day later it is there again.
  TAaContext ctx;
  ctx.gLat = 35.0;
  ctx.tLong = 135.0;
  ctx.Hobs = 0;
  ctx.InitSite();
  ctx.SetTime(false, CalendarToJd(2026, 4, 1.25));
  const double theta = SiderealSeconds(ctx, 0.0, ctx.JdUT) * kDegToRad / 240.0;
  const double M0 = std::fmod(theta * kRadToDeg + ctx.tLong, 360.0);
  const CalendarDate d = JdToCalendar(ctx.JdUT);
  SatelliteElements s;
  ASSERT_TRUE(ParseSatelliteLine(AsatLine("GEO", d.year, d.month, d.day, M0, 1.00273791, 0, 0, 0, 0), s));
  const SatelliteView v = SatelliteHorizontal(ctx, s, ctx.JdUT, theta);
  const double phi = ctx.GeocLat * kDegToRad;
  const double rho = std::hypot(ctx.ObserverKm[0], ctx.ObserverKm[1], ctx.ObserverKm[2]);
  EXPECT_NEAR(v.altitude, std::atan((std::cos(phi) - rho / s.a) / std::sin(phi)), 1e-6);
  EXPECT_NEAR(v.azimuth * kRadToDeg, 180.0, 1e-4);
  EXPECT_NEAR(v.rangeKm, std::sqrt(s.a * s.a + rho * rho - 2 * s.a * rho * std::cos(phi)), 1e-3);
  ctx.SetTime(false, ctx.JdUT + 0.99726957);
  const double theta2 = SiderealSeconds(ctx, 0.0, ctx.JdUT) * kDegToRad / 240.0;
  const SatelliteView w = SatelliteHorizontal(ctx, s, ctx.JdUT, theta2);
  EXPECT_NEAR(w.altitude, v.altitude, 0.01 * kDegToRad);
  EXPECT_NEAR(w.azimuth, v.azimuth, 0.01 * kDegToRad);
}

TEST(Satellite, StraightOverhead) {
  // Site on the equator at longitude 0, satellite in the equator above it:
  // altitude π/2, range the orbit radius less the Earth's.
  TAaContext ctx;
  ctx.gLat = 0;
  ctx.tLong = 0;
  ctx.Hobs = 0;
  ctx.InitSite();
  SatelliteElements s;
  ASSERT_TRUE(ParseSatelliteLine(AsatLine("ZENITH", 2026, 1, 1.0, 0, 1.00273791, 0, 0, 0, 0), s));
  const SatelliteView v = SatelliteHorizontal(ctx, s, s.epochJd, 0.0);
  EXPECT_DOUBLE_EQ(v.altitude, kPi / 2);
  EXPECT_GE(v.azimuth, 0.0);
  EXPECT_LT(v.azimuth, kTwoPi);
  EXPECT_NEAR(v.rangeKm, s.a - 6378.137, 1e-6);
}

TEST(Satellite, AzimuthCountsFromNorthThroughEast) {
  // Site on the equator at longitude 0 with θ = 0, so the Earth-fixed x axis
  // points at its zenith, y to its east and z to its north. A circular orbit
  // puts the satellite at mean anomaly M₀ along it at the epoch: in the
  // equator (i = 0) east or west of the site, in the meridian (i = 90°) north
  // or south of it. Its altitude follows from the triangle centre–site–
  // satellite: tan h = (cos M₀ − ρ/a) / sin M₀.
  struct Case { const char* where; double M0, inc, azimuthDeg; } cases[] = {
      {"east", 30, 0, 90}, {"north", 30, 90, 0}, {"west", 330, 0, 270}, {"south", 330, 90, 180},
      {"east, low", 60, 0, 90}, {"west, low", 300, 0, 270},
  };
  TAaContext ctx;
  ctx.gLat = 0;
  ctx.tLong = 0;
  ctx.Hobs = 0;
  ctx.InitSite();
  for (const auto& c : cases) {
    SatelliteElements s;
    ASSERT_TRUE(ParseSatelliteLine(AsatLine("SAT", 2026, 1, 1.0, c.M0, 2.0, 0, 0, 0, c.inc), s));
    const SatelliteView v = SatelliteHorizontal(ctx, s, s.epochJd, 0.0);
    double dA = std::remainder(v.azimuth * kRadToDeg - c.azimuthDeg, 360.0);
    EXPECT_NEAR(dA, 0.0, 1e-9) << c.where;
    EXPECT_GE(v.azimuth, 0.0) << c.where;
    EXPECT_LT(v.azimuth, kTwoPi) << c.where;
    const double m = c.M0 * kDegToRad;
    const double rho = 6378.137;
    EXPECT_NEAR(v.altitude, std::atan((std::cos(m) - rho / s.a) / std::fabs(std::sin(m))), 1e-9) << c.where;
  }
}

TEST(Satellite, AzimuthAgreesWithTheHourAngleFormula) {
  // The ISS of 2004 Jan 5 (elements from the two-line set of that day, as in
  // the tracer test below) seen from Tokyo over the following hours. Its
  // direction from the site is formed here independently: the orbit
  // position turned into the equator of date by the classical rotation
  // R₃(−Ω) R₁(−i) R₃(−ω), less the site's geocentric vector turned by the
  // local sidereal time; then the topocentric right ascension and
  // declination give the azimuth (from north through east) by the textbook
  // hour-angle formula (Meeus 13.5, shifted from south to north) for the
  // latitude the site's vector stands on. Both have to agree closely
  // wherever the satellite is, above or below the horizon.
  TAaContext ctx;
  ctx.gLat = 35.7;
  ctx.tLong = 139.7;
  ctx.Hobs = 40;
  ctx.InitSite();
  SatelliteElements s;
  ASSERT_TRUE(ParseSatelliteLine(
      AsatLine("ISS", 2004, 1, 5.51955591, 119.5204, 15.66405366, 0.0006431, 344.6528, 78.4979, 51.6297), s));
  const double w = 344.6528 * kDegToRad, node = 78.4979 * kDegToRad, inc = 51.6297 * kDegToRad;
  int above = 0;
  for (int k = 0; k < 24 * 60; k += 7) {
    const double jd = s.epochJd + k / 1440.0;
    ctx.SetTime(false, jd);
    const double theta = SiderealSeconds(ctx, 0.0, jd) * kDegToRad / 240.0;
    const SatelliteView v = SatelliteHorizontal(ctx, s, jd, theta);
    // Orbit position.
    const double u = (jd - s.epochJd) * s.n;
    const double M = std::fmod(kTwoPi * (u - std::floor(u)) + s.M0, kTwoPi);
    double E = M;
    for (int i = 0; i < 50; ++i) E = M + s.e * std::sin(E);
    const double px = s.a * (std::cos(E) - s.e), py = s.a * std::sqrt(1 - s.e * s.e) * std::sin(E);
    // R₃(−ω): rotate by ω in the orbit plane, R₁(−i) tilt, R₃(−Ω) to the node.
    const double x1 = px * std::cos(w) - py * std::sin(w), y1 = px * std::sin(w) + py * std::cos(w);
    const double x2 = x1, y2 = y1 * std::cos(inc), z2 = y1 * std::sin(inc);
    const double X = x2 * std::cos(node) - y2 * std::sin(node), Y = x2 * std::sin(node) + y2 * std::cos(node);
    const double Z = z2;
    // The site in the equator of date: its geocentric vector by the local
    // sidereal time.
    const double lst = theta + ctx.tLong * kDegToRad;
    const double rxy = std::hypot(ctx.ObserverKm[0], ctx.ObserverKm[1]);
    const double dx = X - rxy * std::cos(lst), dy = Y - rxy * std::sin(lst), dz = Z - ctx.ObserverKm[2];
    const double ra = std::atan2(dy, dx), dec = std::atan2(dz, std::hypot(dx, dy));
    const double H = lst - ra;
    const double phi = std::atan2(ctx.ObserverKm[2], rxy);
    const double fromSouth = std::atan2(std::sin(H), std::cos(H) * std::sin(phi) - std::tan(dec) * std::cos(phi));
    const double want = std::fmod(fromSouth + kPi + kTwoPi, kTwoPi);
    EXPECT_NEAR(std::remainder(v.azimuth - want, kTwoPi), 0.0, 1e-7) << k;
    const double alt = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(H));
    EXPECT_NEAR(v.altitude, alt, 1e-7) << k;
    if (v.altitude > 0) ++above;
  }
  EXPECT_GT(above, 0);  // the day's samples include passes over the site
}

TEST(Satellite, TracerReadsEverySatelliteAndRewinds) {
  test::TempFolder dir;
  TAaContext ctx;
  ctx.SetTime(false, CalendarToJd(2004, 1, 5.6));
  SatelliteTracer tracer;
  std::string status;
  std::vector<std::string> names;
  auto fn = [&](double A, double h, const std::string& name) {
    EXPECT_TRUE(A >= 0 && A < kTwoPi);
    EXPECT_TRUE(h >= -kPi / 2 && h <= kPi / 2);
    names.push_back(name);
  };
  EXPECT_FALSE(tracer.Trace(ctx, dir.str(), fn, status));
  EXPECT_EQ(status, "衛星データのオープンに失敗！！");
  // ISS and Progress M-48 from the two-line sets of 2004 Jan 5 (Debian xplanet iss.tle).
  dir.write("Asat.elm", AsatLine("ISS", 2004, 1, 5.51955591, 119.5204, 15.66405366, 0.0006431, 344.6528, 78.4979,
                                 51.6297) +
                            "; a comment line that is long enough to be read as a satellite if it were not skipped\r\n" +
                            "SHORT\r\n" +
                            AsatLine("PROGRESS-M 48", 2004, 1, 4.825, 161.9609, 15.66375652, 0.0006742, 342.9757,
                                     82.0291, 51.6298));
  status.clear();
  ASSERT_TRUE(tracer.Trace(ctx, dir.str(), fn, status));
  EXPECT_EQ(names, (std::vector<std::string>{"ISS", "PROGRESS-M 48"}));
  names.clear();
  ASSERT_TRUE(tracer.Trace(ctx, dir.str(), fn, status));  // rewound, read again
  EXPECT_EQ(names.size(), 2u);
  EXPECT_TRUE(status.empty());
}

}  // namespace
}  // namespace zib
