#include "control/sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control/link_types.h"
#include "tests/control/recording_sink.h"

namespace zib {
namespace {

constexpr double kPi = std::numbers::pi;
double Deg(double d) { return d * kPi / 180.0; }
double Hours(double h) { return h * kPi / 12.0; }

TEST(Sync, FieldTextsFollowTheirFormats) {
  struct Case {
    const char* name;
    double tRA, tDC, sRA, sDC, az, alt;
    SyncTexts want;
  };
  const Case cases[] = {
      {"plain", Hours(5 + 35.25 / 60), Deg(-5 - 23.4 / 60), Hours(5 + 35.75 / 60), Deg(-5 - 20.4 / 60), Deg(123.5),
       Deg(45 + 5.0 / 60),
       {"05:35.25", "-05:23.4", "+0.50", "+3.0", "123ﾟ30'", "45ﾟ 5'"}},
      {"carry into the hour and degree", Hours(23 + 59.999 / 60), Deg(9 + 59.99 / 60), Hours(23 + 59.999 / 60),
       Deg(9 + 59.99 / 60), Deg(359.9999), Deg(-2.5),
       {"00:00.00", "+10:00.0", "+0.00", "+0.0", "0ﾟ 0'", "-2ﾟ30'"}},
      {"differences across 0h", Hours(23.95), Deg(0), Hours(0.05), Deg(-0.1), 0, 0,
       {"23:57.00", "+00:00.0", "+6.00", "-6.0", "0ﾟ 0'", "0ﾟ 0'"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SyncFormTexts(c.tRA, c.tDC, c.sRA, c.sDC, c.az, c.alt), c.want) << c.name;
  }
}

TelescopeState Connected(int scope, int mount = kMountGermanEq) {
  TelescopeState s;
  s.ctl.TargetScope = scope;
  s.ctl.MountId = mount;
  s.positionValid = true;
  s.refRA = Hours(6);
  s.refDC = Deg(30);
  s.scopeRA = Hours(6.01);
  s.scopeDC = Deg(30.2);
  s.countRA = 1234;
  s.countDC = -567;
  return s;
}

TEST(Sync, EachControllerGetsItsCommandsAndOnlyTheEDave2RebasesItsCounters) {
  struct Case {
    const char* name;
    int scope, mount;
    bool valid;
    std::vector<int> calls;
  };
  const Case cases[] = {
      {"E-DAVE2", kScopeEDave2, kMountGermanEq, true, {-1, 2, 3, 5}},
      {"E-DAVE2 not yet valid", kScopeEDave2, kMountGermanEq, false, {6, -1, 2, 3, 5}},
      {"E-DAVE2 altazimuth", kScopeEDave2, kMountAltAz, true, {-1, 2, 3, 5, 12}},
      {"LX200", kScopeLx200, kMountFork, true, {-1, 2, 3, 5}},
      {"Temma", kScopeTemma, kMountGermanEq, false, {6, -1, 2, 3, 5}},
  };
  for (const Case& c : cases) {
    TelescopeState s = Connected(c.scope, c.mount);
    s.positionValid = c.valid;
    PointingModel m;
    RecordingSink sink;
    const SyncResult r = ApplySync(s, m, sink, {Hours(8), 2461000.25});
    EXPECT_EQ(sink.calls, c.calls) << c.name;
    EXPECT_TRUE(s.positionValid) << c.name;
    EXPECT_EQ(s.targetRA, Hours(6)) << c.name;
    EXPECT_EQ(s.targetDC, Deg(30)) << c.name;
    const bool dave = c.scope == kScopeEDave2;
    EXPECT_EQ(r.log, dave ? std::vector<std::string>{"CmdSYNC issued..\n"} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(s.countTimeBase, dave ? 2461000.25 : 0.0) << c.name;
    EXPECT_EQ(s.baseRA, dave ? 1234 : 0) << c.name;
    EXPECT_EQ(s.baseDC, dave ? -567 : 0) << c.name;
    EXPECT_EQ(s.scopeRA, dave ? Hours(6) : Hours(6.01)) << c.name;
    if (dave) {
      EXPECT_EQ(s.preRA, Hours(6));
      EXPECT_EQ(s.preDC, Deg(30));
      EXPECT_NEAR(s.preHA, Hours(2), 1e-15);
      EXPECT_EQ(s.startRA, Hours(6));
      EXPECT_EQ(s.startDC, Deg(30));
    }
  }
}

TEST(Sync, AltazimuthSyncRecomputesAzimuthAndAltitude) {
  TelescopeState s = Connected(kScopeEDave2, kMountAltAz);
  s.siteLatDeg = 35;
  PointingModel m;
  RecordingSink sink;
  ApplySync(s, m, sink, {Hours(6), 0});  // on the meridian: due south
  EXPECT_NEAR(s.curAz, kPi, 1e-12);
  EXPECT_NEAR(s.curAlt, Deg(85), 1e-12);
}

TEST(Sync, Lx200TargetIsCorrectedAsForItsGoto) {
  for (bool use : {false, true}) {
    TelescopeState s = Connected(kScopeLx200);
    s.useCorrection = use;
    s.refDC = Deg(60);
    PointingModel m;
    m.P1 = Deg(0.01);
    RecordingSink sink;
    ApplySync(s, m, sink, {Hours(6), 0});
    EXPECT_NEAR(s.corrRA, use ? Deg(0.02) : 0.0, 1e-12) << use;
  }
}

TEST(Sync, LearningTakesOneSampleThenFitsOnTheSecond) {
  TelescopeState s = Connected(kScopeEDave2);
  PointingModel m;
  m.P1 = Deg(1);
  ToggleLearning(m, false);
  EXPECT_EQ(m.P1, 0.0);
  RecordingSink sink;
  SyncResult r = ApplySync(s, m, sink, {Hours(8), 0});
  EXPECT_FALSE(r.learn.fitted);
  EXPECT_EQ(m.sampleCount, 1);
  EXPECT_TRUE(m.learning);
  EXPECT_EQ(m.P1, 0.0);
  EXPECT_NEAR(m.samples[0].err1, Hours(-0.01), 1e-12);
  EXPECT_NEAR(m.samples[0].err2, Deg(0.2), 1e-12);
  EXPECT_NEAR(m.samples[0].angle1, Hours(2), 1e-12);
  // Second sync elsewhere.
  s.refRA = Hours(1);
  s.refDC = Deg(60);
  s.scopeRA = Hours(1.02);
  s.scopeDC = Deg(59.9);
  r = ApplySync(s, m, sink, {Hours(8), 0});
  ASSERT_TRUE(r.learn.fitted);
  EXPECT_TRUE(r.learn.fit.ok);
  EXPECT_FALSE(m.learning);
  EXPECT_EQ(r.log.size(), 6u);
  EXPECT_EQ(r.log[1], "------");
  EXPECT_NE(m.P3, 0.0);
}

// Learning from syncs as an observer makes them: a mount with known errors
// whose position the program knows exactly at the start; a slew (without
// correction, as while learning) to a first star, a sync on where the tube
// truly points, a slew to a second star, a sync again. The first sync moves
// the position onto the first star; the fit must still find the mount's
// errors, not their change between the two stars.
TEST(Sync, TwoLearningSyncsRecoverTheMountsErrors) {
  PointingModel truth;
  truth.P1 = Deg(0.3), truth.P2 = Deg(-0.2), truth.P3 = Deg(0.25), truth.P4 = Deg(-0.35);
  struct Case {
    const char* name;
    int mount, scopePos;
  };
  const Case cases[] = {{"German, tube east", kMountGermanEq, 0},
                        {"German, tube west", kMountGermanEq, 1},
                        {"altazimuth", kMountAltAz, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double lst = Hours(8);
    const double lat = Deg(35);
    PointingGeometry g;
    g.mountId = c.mount;
    g.scopePos = c.scopePos;
    g.lst = lst;
    g.latitude = lat;
    const bool altaz = c.mount == kMountAltAz;
    // Places in the frame of the axes: right ascension and declination, or
    // azimuth and altitude.
    auto toAxes = [&](double ra, double dec, double& a1, double& a2) {
      if (!altaz) {
        a1 = ra, a2 = dec;
        return;
      }
      HorizontalFromEquatorial(lst - ra, dec, lat, a1, a2);
    };
    auto fromAxes = [&](double a1, double a2, double& ra, double& dec) {
      if (!altaz) {
        ra = a1, dec = a2;
        return;
      }
      double ha = 0;
      EquatorialFromHorizontal(a1, a2, lat, ha, dec);
      ra = lst - ha;
    };
    // Where the tube truly points with the axes at (m1, m2): the model's
    // correction is what the axes must be turned by to reach a place.
    auto truePlace = [&](double m1, double m2, double& ra, double& dec) {
      double t1 = m1, t2 = m2;
      for (int i = 0; i < 20; ++i) {
        fromAxes(t1, t2, ra, dec);
        const PointingCorrection k = ApplyPointingModel(truth, ra, dec, g);
        t1 = altaz ? m1 - k.d1 : m1 + k.d1;
        t2 = m2 - k.d2;
      }
      fromAxes(t1, t2, ra, dec);
    };
    TelescopeState s = Connected(kScopeEDave2, c.mount);
    s.ctl.ScopePos = c.scopePos;
    s.siteLatDeg = 35;
    PointingModel m;
    ToggleLearning(m, false);
    RecordingSink sink;
    // The first star: the program takes the axes to be where they are.
    const double star1RA = lst - Hours(1), star1DC = Deg(20);
    double m1 = 0, m2 = 0;
    toAxes(star1RA, star1DC, m1, m2);
    s.scopeRA = star1RA, s.scopeDC = star1DC;
    truePlace(m1, m2, s.refRA, s.refDC);
    ApplySync(s, m, sink, {lst, 0});
    ASSERT_EQ(m.sampleCount, 1);
    // The second star, reached by turning the axes from the first sync's
    // position; the program's position now differs from the axes by what
    // that sync moved it.
    const double star2RA = lst - Hours(5.5), star2DC = Deg(55);
    double b1 = 0, b2 = 0, n1 = 0, n2 = 0;
    toAxes(s.scopeRA, s.scopeDC, b1, b2);
    toAxes(star2RA, star2DC, n1, n2);
    m1 += n1 - b1;
    m2 += n2 - b2;
    s.scopeRA = star2RA, s.scopeDC = star2DC;
    truePlace(m1, m2, s.refRA, s.refDC);
    const SyncResult r = ApplySync(s, m, sink, {lst, 0});
    ASSERT_TRUE(r.learn.fitted);
    ASSERT_TRUE(r.learn.fit.ok);
    EXPECT_NEAR(m.P1, truth.P1, 1e-9);
    EXPECT_NEAR(m.P2, truth.P2, 1e-9);
    EXPECT_NEAR(m.P3, truth.P3, 1e-9);
    EXPECT_NEAR(m.P4, truth.P4, 1e-9);
  }
}

}  // namespace
}  // namespace zib
