#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "astro/calendar.h"
#include "astro/context.h"
#include "astro/moon.h"
#include "astro/sun.h"
#include "common/binio.h"
#include "test_util.h"

namespace zib {
namespace {

using test::AngleDiff;
using test::Dms;
using test::Hms;
using test::kArcsec;

TEST(ApparentStar, MeeusThetaPersei) {
  // Meeus example 23.a: θ Persei for 2028 Nov 13.19 TD: apparent
  // α = 2h46m14.390s, δ = +49°21′07.45″ (FK5 place, proper motion
  // +0.03425 s/yr, −0.0895″/yr; parallax and radial velocity ignored).
  TAaContext ctx;
  ctx.SetTime(true, 2462088.69);
  StarPlace star;
  star.ra = Hms(2, 44, 11.986);
  star.dec = Dms(49, 13, 42.48);
  star.pmRa = 3.425 * 15 * kArcsec;  // per Julian century
  star.pmDec = -8.95 * kArcsec;
  EquPos out;
  ApparentStar(ctx, &star, out, true, 1, 1, kOutputEquatorial);
  EXPECT_NEAR(AngleDiff(ctx.TargetApparent.ra, Hms(2, 46, 14.390)) * std::cos(ctx.TargetApparent.dec), 0,
              0.05 * kArcsec);
  EXPECT_NEAR(ctx.TargetApparent.dec, Dms(49, 21, 7.45), 0.05 * kArcsec);
  EXPECT_EQ(ctx.ObjectType, kObjectStar);
  EXPECT_EQ(ctx.RaRate, 0.0);
  // The J2000 target place is the catalogue place moved by proper motion.
  const double years = (ctx.JdTT - kJ2000) / 365.25;
  EXPECT_NEAR(AngleDiff(ctx.TargetJ2000.ra, Hms(2, 44, 11.986 + 0.03425 * years)), 0, 0.01 * kArcsec);
  EXPECT_NEAR(ctx.TargetJ2000.dec, Dms(49, 13, 42.48 - 0.0895 * years), 0.01 * kArcsec);
}

// Horizontal place by the textbook formulas (Meeus 13.5 and 13.6, azimuth
// turned to count from north through east).
EquPos TextbookHorizontal(double ra, double dec, double lst, double latDeg) {
  const double H = lst - ra, phi = latDeg * kDegToRad;
  const double fromSouth = std::atan2(std::sin(H), std::cos(H) * std::sin(phi) - std::tan(dec) * std::cos(phi));
  const double A = std::fmod(fromSouth + kPi + 2 * kTwoPi, kTwoPi);
  const double h = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(H));
  return {A, h, 0};
}

TEST(ApparentStar, SimpleJ2000ChartNeedsOnlySpaceMotionAndParallax) {
  // A nearby fast star (α Cen-like: μα cos δ = −3.6″/yr, μδ = +0.7″/yr,
  // π = 0.7687″) on 2026 June 1. Independent value: the star's unit vector
  // at J2000 moved along its tangential velocity for the elapsed years (no
  // radial velocity), at a distance of 1/π AU, seen from the Earth, whose
  // place comes from the low-precision solar coordinates of Meeus ch. 25
  // (good to 0.01°, which changes the 0.77″ parallax by under 0.001″).
  TAaContext ctx;
  const double jd = CalendarToJd(2026, 6, 1.0);
  ctx.SetTime(false, jd);
  const double ra0 = 1.0, dec0 = 0.5;
  const double muA = -3.6 * kArcsec, muD = 0.7 * kArcsec;  // per year
  const double par = 0.7687 * kArcsec;
  StarPlace star;
  star.ra = ra0;
  star.dec = dec0;
  star.pmRa = muA / std::cos(dec0) * 100;  // rate of α itself, per century
  star.pmDec = muD * 100;
  star.parallax = par;
  EquPos out;
  ApparentStar(ctx, &star, out, false, 0, 0, kOutputEquatorial);

  const double years = (ctx.JdTT - kJ2000) / 365.25;
  const Vec3 u = PolarToVector(ra0, dec0);
  const Vec3 ea = {-std::sin(ra0), std::cos(ra0), 0};
  const Vec3 ed = {-std::sin(dec0) * std::cos(ra0), -std::sin(dec0) * std::sin(ra0), std::cos(dec0)};
  const double dist = 1.0 / par;  // AU
  Vec3 p;
  for (int i = 0; i < 3; ++i) p[i] = dist * (u[i] + years * (muA * ea[i] + muD * ed[i]));
  // The Sun seen from the Earth, J2000 equatorial.
  const double T = (jd - kJ2000) / 36525;
  const double M = (357.52911 + 35999.05029 * T) * kDegToRad;
  const double C = (1.914602 - 0.004817 * T) * std::sin(M) + 0.019993 * std::sin(2 * M) + 0.000289 * std::sin(3 * M);
  const double lambda = (280.46646 + 36000.76983 * T + C - 0.01397 * (T * 100)) * kDegToRad;
  const double e = 0.016708634, R = 1.000001018 * (1 - e * e) / (1 + e * std::cos(M + C * kDegToRad));
  const double eps = 23.4392911 * kDegToRad;
  const Vec3 sun = {R * std::cos(lambda), R * std::sin(lambda) * std::cos(eps), R * std::sin(lambda) * std::sin(eps)};
  for (int i = 0; i < 3; ++i) p[i] += sun[i];  // star − Earth = star − (−Sun)
  const EquPos want = VectorToPolar(p);
  EXPECT_NEAR(AngleDiff(out.ra, want.ra) * std::cos(want.dec), 0, 0.01 * kArcsec);
  EXPECT_NEAR(out.dec, want.dec, 0.01 * kArcsec);
  // Proper motion alone would be off by the parallax, here about 0.16″.
  EquPos noParallax = VectorToPolar({p[0] - sun[0], p[1] - sun[1], p[2] - sun[2]});
  EXPECT_GT(std::hypot(AngleDiff(out.ra, noParallax.ra) * std::cos(want.dec), out.dec - noParallax.dec),
            0.1 * kArcsec);
  // Without a record the input place comes back unchanged.
  EquPos plain{1.0, 0.5, 0};
  ApparentStar(ctx, nullptr, plain, false, 0, 0, kOutputEquatorial);
  EXPECT_NEAR(plain.ra, 1.0, 1e-15);
  EXPECT_NEAR(plain.dec, 0.5, 1e-15);
}

TEST(ApparentStar, HorizontalPlaceAndItsInverse) {
  // Stars around the sky of the default site (135° E, 35° N) on 2026 Dec 12,
  // 12h UT, given by hour angle and declination of their apparent place. The
  // horizontal place is the textbook one from the apparent place and the
  // local sidereal time, lifted by the refraction R = 0.00452 P /
  // ((273 + T) tan h) degrees (above 15°); the topocentric place is the
  // refracted horizontal place turned back to the equator.
  struct Case { double haDeg, decDeg; } cases[] = {
      {0, 0}, {0, 60}, {-60, 10}, {45, -20}, {-100, 50}, {150, 80}, {30, 30},
  };
  TAaContext ctx;
  ctx.SetTime(false, CalendarToJd(2026, 12, 12.5));
  for (const auto& c : cases) {
    // With precMode 0 only precession runs: start from the apparent place
    // wanted and take the J2000 place back by the inverse precession.
    Vec3 v = PolarToVector(ctx.LocalSidereal - c.haDeg * kDegToRad, c.decDeg * kDegToRad);
    ctx.Precess(v, +1, ctx.JdTT);
    const EquPos j2000 = VectorToPolar(v);
    EquPos pos{j2000.ra, j2000.dec, 0};
    ApparentStar(ctx, nullptr, pos, true, 0, 1, kOutputHorizontal);
    EXPECT_NEAR(AngleDiff(ctx.TargetApparent.ra, ctx.LocalSidereal - c.haDeg * kDegToRad), 0, 1e-9) << c.haDeg;
    EXPECT_NEAR(ctx.TargetApparent.dec, c.decDeg * kDegToRad, 1e-9) << c.haDeg;
    const EquPos geo = TextbookHorizontal(ctx.TargetApparent.ra, ctx.TargetApparent.dec, ctx.LocalSidereal, ctx.gLat);
    double h = geo.dec;
    if (h * kRadToDeg > 15) {
      h += 0.00452 * ctx.AtPress / ((273 + ctx.AtTemp) * std::tan(h)) * kDegToRad;
    }
    const EquPos& got = ctx.TargetHorizontal;
    EXPECT_NEAR(AngleDiff(got.ra, geo.ra) * std::cos(h), 0, 0.01 * kArcsec) << c.haDeg << " " << c.decDeg;
    if (geo.dec * kRadToDeg > 15) {
      EXPECT_NEAR(got.dec, h, 0.01 * kArcsec) << c.haDeg << " " << c.decDeg;
    }
    EXPECT_NEAR(pos.ra, got.ra, 1e-15);  // horizontal output mode returns (A, h)
    EXPECT_NEAR(pos.dec, got.dec, 1e-15);
    // The inverse: the topocentric place, seen again at that sidereal time,
    // stands at the same azimuth and the refracted altitude.
    const EquPos back = TextbookHorizontal(ctx.TargetTopo.ra, ctx.TargetTopo.dec, ctx.LocalSidereal, ctx.gLat);
    EXPECT_NEAR(AngleDiff(back.ra, got.ra) * std::cos(got.dec), 0, 1e-9) << c.haDeg << " " << c.decDeg;
    EXPECT_NEAR(back.dec, got.dec, 1e-9) << c.haDeg << " " << c.decDeg;
  }
  // Named directions: due south on the meridian, due east on the equator.
  EquPos east{};
  Vec3 v = PolarToVector(ctx.LocalSidereal + kPi / 2, 0.0);
  ctx.Precess(v, +1, ctx.JdTT);
  const EquPos e2000 = VectorToPolar(v);
  east = {e2000.ra, e2000.dec, 0};
  ApparentStar(ctx, nullptr, east, false, 0, 1, kOutputHorizontal);
  EXPECT_NEAR(east.ra * kRadToDeg, 90.0, 1e-6);
}

TEST(Sun, MeeusExample25b) {
  // 1992 October 13.0 TD: apparent α = 13h13m30.749s, δ = −7°47′01.74″
  // (VSOP87, Meeus example 25.b); R = 0.99760852 AU by the full VSOP87 series
  // (the book's 0.99760775 comes from its shortened series).
  TAaContext ctx;
  ctx.SetTime(true, 2448908.5);
  EXPECT_NEAR(ctx.EarthPolar.r, 0.99760852, 2e-7);
  EquPos out;
  ApparentSun(ctx, out, kOutputEquatorial, true, 1, 1);
  EXPECT_EQ(ctx.ObjectType, kObjectSun);
  EXPECT_NEAR(AngleDiff(ctx.TargetApparent.ra, Hms(13, 13, 30.749)) * std::cos(ctx.TargetApparent.dec), 0,
              0.3 * kArcsec);
  EXPECT_NEAR(ctx.TargetApparent.dec, Dms(-7, 47, 1.74), 0.3 * kArcsec);
  // The Sun moves about 1°/day in longitude: in October about +3.7 min of
  // α and −23′ of δ per day.
  EXPECT_NEAR(ctx.RaRate * kRadToDeg * 4, 3.7, 0.2);
  EXPECT_NEAR(ctx.DecRate * kRadToDeg * 60, -23.0, 1.0);
}

TEST(Moon, MeeusExample47a) {
  // 1992 April 12, 0h TD: λ = 133.162655°, β = −3.229126°, Δ = 368409.7 km
  // (geometric, mean equinox of date); apparent α = 134.688470°,
  // δ = +13.768368°.
  // The fundamental arguments used here (Chapront et al. 1998) differ from
  // the book's in the last digits: 0.02″ in λ and β on that date.
  const MoonEclipticPlace m = MoonEcliptic(2448724.5);
  EXPECT_NEAR(m.lambda * kRadToDeg, 133.162655, 0.03 / 3600);
  EXPECT_NEAR(m.beta * kRadToDeg, -3.229126, 0.03 / 3600);
  EXPECT_NEAR(m.distKm, 368409.7, 0.1);

  TAaContext ctx;
  ctx.SetTime(true, 2448724.5);
  EquPos out;
  ApparentMoon(ctx, out, kOutputEquatorial, true, 1, 1);
  EXPECT_EQ(ctx.ObjectType, kObjectMoon);
  EXPECT_NEAR(ctx.MoonParallax * kRadToDeg, 0.991990, 1e-6);
  // The program also removes the Moon's light time (0.0118° sin π ≈ 0.7″).
  EXPECT_NEAR(AngleDiff(ctx.TargetApparent.ra, 134.688470 * kDegToRad) * std::cos(ctx.TargetApparent.dec), 0,
              1.5 * kArcsec);
  EXPECT_NEAR(ctx.TargetApparent.dec, 13.768368 * kDegToRad, 1.5 * kArcsec);
  EXPECT_NEAR(ctx.TargetApparent.r * 149597870.0, 368409.7, 5.0);
  // Near perigee that day: the motion in longitude matches the change of
  // the longitude over a day.
  const double perDay =
      (MoonEcliptic(2448724.5 + 0.5).lambda - MoonEcliptic(2448724.5 - 0.5).lambda) * kRadToDeg;
  EXPECT_NEAR(ctx.MoonMotion, perDay, 0.05);
  EXPECT_GT(ctx.MoonMotion, 13.2);
}

TEST(Moon, TopocentricJ2000PlaceAgreesWithAnIndependentReference) {
  // 2009 Jul 22 2h UT (the day of the total solar eclipse), site 139.7° E,
  // 35.7° N, 40 m: the topocentric astrometric place of the Moon from an
  // independent high-precision computation is α = 2.1168287157 rad,
  // δ = 0.3524951784 rad. Taking the parallax with the site's vector of date
  // against the Moon's J2000 vector, or keeping the annual aberration the
  // lunar theory's geocentric place carries, puts it 8″ to 27″ off; the
  // truncated lunar theory itself is good to a few arcseconds.
  for (bool keepTarget : {false, true}) {
    TAaContext ctx;
    ctx.tLong = 139.7;
    ctx.gLat = 35.7;
    ctx.Hobs = 40;
    ctx.InitSite();
    ctx.SetTime(false, CalendarToJd(2009, 7, 22 + 2 / 24.0));
    EquPos out;
    ApparentMoon(ctx, out, kOutputEquatorial, keepTarget, 1, 0);
    const EquPos j2000 = keepTarget ? ctx.TargetJ2000 : out;
    EXPECT_NEAR(AngleDiff(j2000.ra, 2.1168287157) * std::cos(j2000.dec), 0, 2.5 * kArcsec) << keepTarget;
    EXPECT_NEAR(j2000.dec, 0.3524951784, 2.5 * kArcsec) << keepTarget;
  }
}

// Published new moons: Meeus, Astronomical Algorithms (2nd ed.), example
// 49.a (1977 Feb 18, 3h37m42s TD), and Espenak's "Six Millennium Catalog of
// Phases of the Moon" (NASA), to the minute in UT. The age is the time since
// the preceding one, so a few hours after it the age is those hours, twenty
// days later twenty days, and a few hours before it the previous lunation is
// nearly over.
TEST(Moon, AgeCountsFromPublishedNewMoons) {
  struct Case { int y, m; double d; bool tt; } cases[] = {
      {1977, 2, 18 + (3 + 37 / 60.0 + 42 / 3600.0) / 24, true},
      {2000, 1, 6 + (18 + 14 / 60.0) / 24, false},
      {2009, 7, 22 + (2 + 35 / 60.0) / 24, false},   // total solar eclipse
      {2017, 8, 21 + (18 + 30 / 60.0) / 24, false},  // total solar eclipse
      {2020, 12, 14 + (16 + 17 / 60.0) / 24, false}, // total solar eclipse
      {2024, 4, 8 + (18 + 21 / 60.0) / 24, false},   // total solar eclipse
  };
  constexpr double kMinute = 1.0 / 1440;
  for (const auto& c : cases) {
    const double jdNew = CalendarToJd(c.y, c.m, c.d);
    for (double after : {0.25, 3.0, 20.0, 29.2}) {
      TAaContext ctx;
      ctx.SetTime(c.tt, jdNew + after);
      EquPos out;
      ApparentMoon(ctx, out, kOutputHorizontal, false, 1, 1);
      EXPECT_NEAR(ctx.MoonAge, after, 2 * kMinute) << c.y << "-" << c.m << " +" << after;
      EXPECT_NEAR(MoonAgeDays(ctx), after, 2 * kMinute) << c.y << "-" << c.m << " +" << after;
    }
    TAaContext ctx;
    ctx.SetTime(c.tt, jdNew - 0.25);
    const double before = MoonAgeDays(ctx);
    EXPECT_GT(before, 29.0) << c.y << "-" << c.m;
    EXPECT_LT(before, 30.0) << c.y << "-" << c.m;
  }
}

TEST(Moon, AgeGrowsWithTheClockThroughAMonth) {
  // Hour by hour through 2026 April: the age grows by exactly the hour every
  // time, except once, at the new moon of April 17, where it starts again
  // from zero after a whole lunation.
  TAaContext ctx;
  const double jd0 = CalendarToJd(2026, 4, 1.0);
  ctx.SetTime(false, jd0);
  double prev = MoonAgeDays(ctx);
  int restarts = 0;
  for (int h = 1; h <= 30 * 24; ++h) {
    ctx.SetTime(false, jd0 + h / 24.0);
    const double age = MoonAgeDays(ctx);
    if (age < prev) {
      ++restarts;
      EXPECT_GT(prev, 29.2) << h;
      EXPECT_LT(age, 1.0 / 24) << h;
      EXPECT_EQ(JdToCalendar(ctx.JdUT).month, 4);
      EXPECT_EQ(static_cast<int>(JdToCalendar(ctx.JdUT).day), 17) << h;
    } else {
      EXPECT_NEAR(age - prev, 1.0 / 24, 1e-6) << h;
    }
    prev = age;
  }
  EXPECT_EQ(restarts, 1);
}

TEST(RiseTransitSet, MeeusVenusAtBoston) {
  // Meeus example 15.a: Venus at Boston (71°05′ W, 42°20′ N), 1988 March 20,
  // α = 41.73129°, δ = +18.44092° at 0h; apparent sidereal time at
  // Greenwich 0h UT = 177.74208°. Rising 12h25m, transit 19h41m, setting
  // 2h55m UT.
  TAaContext ctx;
  ctx.tLong = -(71 + 5 / 60.0);
  ctx.gLat = 42 + 20 / 60.0;
  ctx.TimeZone = 0;
  ctx.ObjectType = kObjectPlanet;
  ctx.RaRate = (42.78204 - 40.68021) / 2 * kDegToRad;
  ctx.DecRate = (18.82742 - 18.04761) / 2 * kDegToRad;
  const double H = (177.74208 + ctx.tLong - 41.73129) * kDegToRad;
  RiseTransitSet(ctx, 18.44092 * kDegToRad, H, 2447240.5);
  const double toHours = 12.0 / kPi;
  EXPECT_NEAR(std::fmod(ctx.TransitTime * toHours, 24.0), 19 + 41 / 60.0, 2 / 60.0);
  EXPECT_NEAR(std::fmod(ctx.RiseTime * toHours, 24.0), 12 + 25 / 60.0, 2 / 60.0);
  EXPECT_NEAR(std::fmod(ctx.SettingTime * toHours, 24.0), 2 + 55 / 60.0, 2 / 60.0);
}

TEST(RiseTransitSet, SunriseAndSunsetPutTheSunOnTheHorizon) {
  // At the computed times the Sun's centre is 50′ below the horizon
  // (refraction plus semidiameter); the single evaluation from noon is good
  // to a minute or so.
  TAaContext ctx;
  const double noonUT = CalendarToJd(2026, 6, 21.0) + (12.0 - ctx.TimeZone) / 24.0;
  ctx.SetTime(false, noonUT);
  EquPos out;
  ApparentSun(ctx, out, kOutputHorizontal, true, 1, 1);
  const double rise = ctx.RiseTime, set = ctx.SettingTime;
  ASSERT_GT(rise, 0);
  ASSERT_GT(set, rise);
  for (double t : {rise, set}) {
    const double local = CalendarToJd(2026, 6, 21.0) + t / kTwoPi;
    ctx.SetTime(false, local - ctx.TimeZone / 24.0);
    ApparentSun(ctx, out, kOutputHorizontal, false, 1, 1);
    const double geometric = out.dec * kRadToDeg - ctx.Refraction(out.dec * kRadToDeg);
    EXPECT_NEAR(geometric * 60, -50.0, 8.0) << t;  // 8′ of altitude ≈ 1 minute of time
  }
  // Summer solstice at 35° N (δ = 23.44°, horizon −50′): 14 h 31 min of daylight.
  EXPECT_NEAR((set - rise) * 12 / kPi, 14.51, 0.03);
}

TEST(RiseTransitSet, CircumpolarAndNeverRising) {
  TAaContext ctx;  // 35° N
  ctx.ObjectType = kObjectStar;
  RiseTransitSet(ctx, 80 * kDegToRad, 0.3, 2460000.5);
  EXPECT_GE(ctx.TransitTime, 0);
  EXPECT_EQ(ctx.RiseTime, -1);
  EXPECT_EQ(ctx.SettingTime, -1);
  RiseTransitSet(ctx, -70 * kDegToRad, 0.3, 2460000.5);
  EXPECT_GE(ctx.TransitTime, 0);
  EXPECT_EQ(ctx.RiseTime, -1);
  // At the pole of the sky nothing is computed beyond the transit.
  RiseTransitSet(ctx, kPi / 2, 0.3, 2460000.5);
  EXPECT_EQ(ctx.SettingTime, -1);
  // Only negative values are wrapped; a value may exceed 2π.
  RiseTransitSet(ctx, 0.0, -3.0, 2460000.5 + 0.99);
  EXPECT_GT(ctx.TransitTime, kTwoPi);
}

// Writes a solar ephemeris file in the tabulated layout.
std::string WriteSunFile(const std::string& name, double first, double step, int n, const char* body = "Sun",
                         int bodies = 1) {
  const auto path = std::filesystem::temp_directory_path() / name;
  std::vector<unsigned char> buf(28 + 20 * bodies);
  PutLE<double>(buf.data(), first);
  PutLE<double>(buf.data() + 8, first + step * (n - 1));
  PutLE<double>(buf.data() + 16, step);
  PutLE<int32_t>(buf.data() + 24, bodies);
  for (int b = 0; b < bodies && b < 2; ++b) {
    PutText(buf.data() + 28 + 20 * b, 12, body);
    PutLE<double>(buf.data() + 28 + 20 * b + 12, 1.0);
  }
  for (int k = 0; k < n; ++k) {
    const double jd = first + k * step;
    const Vec3 s = AnalyticGeocentricSun(jd);
    std::vector<unsigned char> rec(8 + 24 * bodies);
    PutLE<double>(rec.data(), jd);
    for (int i = 0; i < 3; ++i) PutLE<double>(rec.data() + 8 + 8 * i, s[i]);
    buf.insert(buf.end(), rec.begin(), rec.end());
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(buf.data(), 1, buf.size(), f);
  std::fclose(f);
  return path.string();
}

TEST(SunTable, InterpolatesInsideAndFallsBackAtTheEdges) {
  const double first = 2460000.5;
  const std::string path = WriteSunFile("zib_sun_table.rit", first, 2.0, 20);
  SunTable table;
  ASSERT_TRUE(table.Open(path));
  EXPECT_EQ(table.Records(), 20);
  Vec3 v;
  // Exactly on a record: the record itself, even at the very first one.
  ASSERT_TRUE(table.At(first, v));
  EXPECT_EQ(v, AnalyticGeocentricSun(first));
  // Between records: the six-point Lagrange polynomial.
  ASSERT_TRUE(table.At(first + 17.3, v));
  const Vec3 truth = AnalyticGeocentricSun(first + 17.3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], truth[i], 1e-8);
  // Within the first two or last three steps, and outside, the table fails.
  EXPECT_FALSE(table.At(first + 3.0, v));
  EXPECT_TRUE(table.At(first + 2.0 * 16 + 1.0, v));
  EXPECT_FALSE(table.At(first + 2.0 * 17 + 1.0, v));
  EXPECT_FALSE(table.At(first - 1.0, v));
  EXPECT_FALSE(table.At(first + 100.0, v));
  // The context uses the table where it can and the theory elsewhere.
  TAaContext ctx;
  ASSERT_TRUE(ctx.Sun.Open(path));
  const Vec3 edge = GeocentricSun(ctx, first + 3.0);
  EXPECT_EQ(edge, AnalyticGeocentricSun(first + 3.0));
  std::filesystem::remove(path);
}

TEST(SunTable, MalformedFilesAreNotUsed) {
  SunTable table;
  EXPECT_FALSE(table.Open("/nonexistent/Sun.rit"));
  const std::string badName = WriteSunFile("zib_sun_bad.rit", 2460000.5, 1.0, 10, "Sun#1");
  EXPECT_FALSE(table.Open(badName));
  const std::string tooMany = WriteSunFile("zib_sun_many.rit", 2460000.5, 1.0, 10, "Sun", 256);
  EXPECT_FALSE(table.Open(tooMany));
  // A truncated file opens (the header is fine) but a record beyond its end
  // is never read.
  const std::string good = WriteSunFile("zib_sun_trunc.rit", 2460000.5, 1.0, 30);
  std::filesystem::resize_file(good, 28 + 20 + 32 * 12);
  ASSERT_TRUE(table.Open(good));
  Vec3 v;
  EXPECT_FALSE(table.At(2460000.5 + 20.5, v));
  EXPECT_TRUE(table.At(2460000.5 + 5.5, v));
  table.Close();
  for (const auto& p : {badName, tooMany, good}) std::filesystem::remove(p);
}

}  // namespace
}  // namespace zib

namespace zib {
namespace {

TEST(ApparentStar, MassDrawingPathMatchesTheTargetPath) {
  // The chart's horizontal fast path and the full target computation give
  // the same azimuth and altitude, near the poles, the horizon and the zenith.
  TAaContext ctx;
  ctx.SetTime(false, CalendarToJd(2026, 12, 12.55));
  for (int precMode : {0, 1}) {
    for (double decDeg : {-89.9999, -60.0, -20.0, 0.0, 35.0, 70.0, 89.99999, 90.0}) {
      for (double raH = 0; raH < 24; raH += 1.7) {
        StarPlace s;
        s.ra = raH * 15 * kDegToRad;
        s.dec = decDeg * kDegToRad;
        s.pmRa = 1e-6;
        s.parallax = 2e-6;
        EquPos fast, slow;
        ApparentStar(ctx, &s, fast, false, precMode, 1, kOutputHorizontal);
        ApparentStar(ctx, &s, slow, true, precMode, 1, kOutputHorizontal);
        const EquPos& ref = ctx.TargetHorizontal;
        EXPECT_NEAR(fast.dec, ref.dec, 1e-9) << precMode << " " << decDeg << " " << raH;
        if (std::fabs(ref.dec) < 1.5707) {
          EXPECT_NEAR(AngleDiff(fast.ra, ref.ra) * std::cos(ref.dec), 0.0, 1e-9) << precMode << " " << decDeg;
        }
        EXPECT_EQ(slow.ra, ref.ra);
        // The apparent chart's path: the topocentric place with refraction.
        EquPos topo;
        ApparentStar(ctx, &s, topo, false, precMode, 1, kOutputEquatorial);
        const EquPos& tref = ctx.TargetTopo;
        EXPECT_NEAR(topo.dec, tref.dec, 1e-9) << precMode << " " << decDeg << " " << raH;
        if (std::fabs(tref.dec) < 1.5707) {
          EXPECT_NEAR(AngleDiff(topo.ra, tref.ra) * std::cos(tref.dec), 0.0, 1e-9) << precMode << " " << decDeg;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zib

namespace zib {
namespace {

TEST(Moon, AbsurdInstantsGiveAnAgeNotACrash) {
  for (double jd : {-1e9, 1e9, 1e12}) {
    TAaContext ctx;
    ctx.SetTime(false, jd);
    EquPos out;
    ApparentMoon(ctx, out, kOutputHorizontal, true, 1, 1);
    EXPECT_GE(ctx.MoonAge, 0.0) << jd;
    EXPECT_LT(ctx.MoonAge, 30.0) << jd;
  }
}

}  // namespace
}  // namespace zib
