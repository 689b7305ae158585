#include "control/pointing_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control/link_types.h"

namespace zib {
namespace {

constexpr double kPi = std::numbers::pi;
double Deg(double d) { return d * kPi / 180.0; }
double Hours(double h) { return h * kPi / 12.0; }

PointingGeometry Eq(int scopePos, double lst = Hours(3)) {
  PointingGeometry g;
  g.mountId = kMountGermanEq;
  g.scopePos = scopePos;
  g.lst = lst;
  g.latitude = Deg(35);
  return g;
}

TEST(PointingModel, CollimationAtSixtyDegreesMovesRaTheRightWayOnEachSide) {
  PointingModel m;
  m.P1 = Deg(0.01);
  struct Case {
    int scopePos;
    double commandedMinusTargetDeg;  // commanded RA = target RA − dRA
  };
  for (const Case c : {Case{0, -0.02}, Case{1, +0.02}}) {
    const PointingCorrection k = ApplyPointingModel(m, Hours(1), Deg(60), Eq(c.scopePos));
    EXPECT_NEAR(-k.d1 / kPi * 180.0, c.commandedMinusTargetDeg, 1e-12) << c.scopePos;
    EXPECT_EQ(k.d2, 0.0) << c.scopePos;
  }
}

TEST(PointingModel, EachTermFollowsItsFormulaAndTheWestSideNegates) {
  PointingModel m;
  m.P1 = Deg(0.01), m.P2 = Deg(-0.02), m.P3 = Deg(0.03), m.P4 = Deg(0.04);
  const double ra = Hours(22), dec = Deg(40);
  const PointingGeometry east = Eq(0, Hours(1));
  const double h = Hours(3);  // 1h − 22h into 0..24h
  const double t = std::tan(dec);
  const double dRA = m.P1 / std::cos(dec) + m.P2 * t - m.P3 * std::cos(h) * t + m.P4 * std::sin(h) * t;
  const double dDec = m.P3 * std::sin(h) + m.P4 * std::cos(h);
  const PointingCorrection e = ApplyPointingModel(m, ra, dec, east);
  EXPECT_NEAR(e.d1, dRA, 1e-15);
  EXPECT_NEAR(e.d2, dDec, 1e-15);
  const PointingCorrection w = ApplyPointingModel(m, ra, dec, Eq(1, Hours(1)));
  EXPECT_NEAR(w.d1, -dRA, 1e-15);
  EXPECT_NEAR(w.d2, -dDec, 1e-15);
  PointingGeometry rev = east;
  rev.reverseSlew = true;
  EXPECT_EQ(ApplyPointingModel(m, ra, dec, rev), PointingCorrection{});
}

TEST(PointingModel, EightyFiveDegreesAppliesAndBeyondDoesNot) {
  PointingModel m;
  m.P1 = Deg(0.01);
  struct Case {
    double decDeg;
    bool applies;
  };
  for (const Case c : {Case{85.0, true}, Case{-85.0, true}, Case{85.01, false}, Case{-85.01, false}, Case{90, false}}) {
    const PointingCorrection k = ApplyPointingModel(m, 0, Deg(c.decDeg), Eq(0));
    EXPECT_EQ(k.d1 != 0.0, c.applies) << c.decDeg;
  }
}

TEST(PointingModel, AltazimuthFormUsesAzimuthAndAltitudeWithTheSameLimit) {
  PointingModel m;
  m.P1 = Deg(0.01), m.P3 = Deg(0.02);
  PointingGeometry g;
  g.mountId = kMountAltAz;
  g.latitude = Deg(35);
  g.lst = Hours(5);
  const double ra = Hours(2), dec = Deg(20);
  double az = 0, alt = 0;
  HorizontalFromEquatorial(Hours(3), dec, g.latitude, az, alt);
  const PointingCorrection k = ApplyPointingModel(m, ra, dec, g);
  EXPECT_NEAR(k.d1, m.P1 / std::cos(alt) - m.P3 * std::cos(az) * std::tan(alt), 1e-15);
  EXPECT_NEAR(k.d2, m.P3 * std::sin(az), 1e-15);
  // The tube side plays no part.
  g.scopePos = 1;
  EXPECT_EQ(ApplyPointingModel(m, ra, dec, g), k);
  // At the zenith (altitude 90°) no correction.
  g.lst = ra;
  EXPECT_EQ(ApplyPointingModel(m, ra, g.latitude, g), PointingCorrection{});
}

TEST(PointingModel, HorizontalConversionKnownPlacesAndRoundTrip) {
  struct Case {
    double haH, decDeg, azDeg, altDeg;
  };
  // Latitude 35°: the meridian south at δ = 0 is altitude 55°, azimuth 180°;
  // six hours east at δ = 0 is due east on the horizon.
  for (const Case c : {Case{0, 0, 180, 55}, Case{18, 0, 90, 0}, Case{6, 0, 270, 0}, Case{12, 0, 0, -55}}) {
    double az = 0, alt = 0;
    HorizontalFromEquatorial(Hours(c.haH), Deg(c.decDeg), Deg(35), az, alt);
    EXPECT_NEAR(az, Deg(c.azDeg), 1e-12) << c.haH;
    EXPECT_NEAR(alt, Deg(c.altDeg), 1e-12) << c.haH;
    double ha = 0, dec = 0;
    EquatorialFromHorizontal(az, alt, Deg(35), ha, dec);
    EXPECT_NEAR(std::remainder(ha - Hours(c.haH), 2 * kPi), 0, 1e-12);
    EXPECT_NEAR(dec, Deg(c.decDeg), 1e-12);
  }
}

TEST(PointingModel, SolveLinearPivotsAndReportsSingularSystems) {
  // Needs a row exchange: the first pivot is tiny.
  std::array<double, 2> b = {1.0, 2.0};
  double det = SolveLinear2({{{1e-20, 1.0}, {1.0, 1.0}}}, b);
  EXPECT_NEAR(det, -1.0, 1e-12);
  EXPECT_NEAR(b[0], 1.0, 1e-12);
  EXPECT_NEAR(b[1], 1.0, 1e-12);
  b = {5.0, 6.0};
  det = SolveLinear2({{{2.0, 1.0}, {1.0, 3.0}}}, b);
  EXPECT_NEAR(det, 5.0, 1e-12);
  EXPECT_NEAR(b[0], 9.0 / 5.0, 1e-12);
  EXPECT_NEAR(b[1], 7.0 / 5.0, 1e-12);
  struct Singular {
    const char* name;
    std::array<std::array<double, 2>, 2> a;
  };
  for (const Singular& s : {Singular{"zero row", {{{0, 0}, {1, 2}}}}, Singular{"dependent", {{{1, 2}, {2, 4}}}},
                            Singular{"rounded", {{{0.1 * 3, 0.3}, {0.7, 0.7}}}}}) {
    b = {1, 1};
    EXPECT_EQ(SolveLinear2(s.a, b), 0.0) << s.name;
  }
}

// A sample as a mount with the given errors would produce it: the scope
// believed it pointed where the model's error puts it.
PointingSample Synthetic(const PointingModel& truth, double targetRA, double targetDC, const PointingGeometry& g) {
  const PointingCorrection c = ApplyPointingModel(truth, targetRA, targetDC, g);
  // err1 = target − scope RA equals dRA; err2 = scope − target Dec equals dDec.
  return MakePointingSample(targetRA, targetDC, targetRA - c.d1, targetDC + c.d2, g);
}

TEST(PointingModel, FitRecoversTheParametersOfTwoSyntheticSamples) {
  PointingModel truth;
  truth.P1 = Deg(0.05), truth.P2 = Deg(-0.03), truth.P3 = Deg(0.2), truth.P4 = Deg(-0.1);
  for (int side : {0, 1}) {
    PointingModel m;
    m.learning = true;
    m.errorTestMode = true;
    const PointingGeometry g = Eq(side, Hours(6));
    EXPECT_FALSE(AddLearningSample(m, Synthetic(truth, Hours(4), Deg(20), g)).fitted);
    EXPECT_EQ(m.sampleCount, 1);
    EXPECT_TRUE(m.learning);
    EXPECT_EQ(m.P1, 0.0);
    const SampleOutcome o = AddLearningSample(m, Synthetic(truth, Hours(7.5), Deg(55), g));
    ASSERT_TRUE(o.fitted);
    ASSERT_TRUE(o.fit.ok) << side;
    EXPECT_FALSE(m.learning);
    EXPECT_EQ(o.fit.message, kMsgLearnDone);
    EXPECT_NEAR(m.P1, truth.P1, 1e-12);
    EXPECT_NEAR(m.P2, truth.P2, 1e-12);
    EXPECT_NEAR(m.P3, truth.P3, 1e-12);
    EXPECT_NEAR(m.P4, truth.P4, 1e-12);
    EXPECT_EQ(o.fit.logLines, (std::vector<std::string>{"------", "P1 = +0.0500", "P2 = -0.0300", "P3 = +0.2000",
                                                          "P4 = -0.1000"}));
  }
}

TEST(PointingModel, FitOnAnAltazimuthMountRecoversTheParameters) {
  PointingModel truth;
  truth.P1 = Deg(0.04), truth.P2 = Deg(0.02), truth.P3 = Deg(-0.1), truth.P4 = Deg(0.15);
  PointingGeometry g;
  g.mountId = kMountAltAz;
  g.latitude = Deg(35);
  g.lst = Hours(6);
  PointingModel m;
  m.learning = true;
  // Exact synthetic samples in the horizontal frame.
  auto sample = [&](double az, double alt) {
    PointingSample s;
    const double t = std::tan(alt);
    s.err1 = truth.P1 / std::cos(alt) + truth.P2 * t - truth.P3 * std::cos(az) * t + truth.P4 * std::sin(az) * t;
    s.err2 = truth.P3 * std::sin(az) + truth.P4 * std::cos(az);
    s.angle1 = az, s.angle2 = alt;
    return s;
  };
  AddLearningSample(m, sample(Deg(100), Deg(30)));
  ASSERT_TRUE(AddLearningSample(m, sample(Deg(220), Deg(60))).fit.ok);
  EXPECT_NEAR(m.P1, truth.P1, 1e-12);
  EXPECT_NEAR(m.P2, truth.P2, 1e-12);
  EXPECT_NEAR(m.P3, truth.P3, 1e-12);
  EXPECT_NEAR(m.P4, truth.P4, 1e-12);
}

TEST(PointingModel, SingularSamplesFailAndKeepTheOldParameters) {
  struct Case {
    const char* name;
    double ha1, dec1, ha2, dec2;
  };
  const Case cases[] = {
      {"same hour angle", Hours(2), Deg(10), Hours(2), Deg(50)},
      {"hour angles π apart", Hours(2), Deg(10), Hours(14), Deg(50)},
      {"same declination (second stage)", Hours(2), Deg(30), Hours(5), Deg(30)},
  };
  for (const Case& c : cases) {
    PointingModel m;
    m.P1 = 1, m.P2 = 2, m.P3 = 3, m.P4 = 4;
    m.learning = true;
    m.sampleCount = 0;
    AddLearningSample(m, {Deg(0.01), Deg(0.02), c.ha1, c.dec1});
    const SampleOutcome o = AddLearningSample(m, {Deg(-0.01), Deg(0.03), c.ha2, c.dec2});
    EXPECT_TRUE(o.fitted) << c.name;
    EXPECT_FALSE(o.fit.ok) << c.name;
    EXPECT_EQ(o.fit.message, kMsgLearnFailed) << c.name;
    EXPECT_TRUE(o.fit.logLines.empty()) << c.name;
    EXPECT_FALSE(m.learning) << c.name;
    EXPECT_EQ(m.P1, 1.0) << c.name;
    EXPECT_EQ(m.P2, 2.0) << c.name;
    EXPECT_EQ(m.P3, 3.0) << c.name;
    EXPECT_EQ(m.P4, 4.0) << c.name;
  }
}

TEST(PointingModel, StartingLearningZeroesTheModelOutsideErrorTestMode) {
  for (bool testMode : {false, true}) {
    PointingModel m;
    m.P1 = 0.1, m.P2 = 0.2, m.P3 = 0.3, m.P4 = 0.4;
    m.sampleCount = 2;
    m.errorTestMode = testMode;
    const LearnToggle t = ToggleLearning(m, false);
    EXPECT_FALSE(t.askStop);
    EXPECT_EQ(t.message, kMsgLearnStart);
    EXPECT_TRUE(m.learning);
    EXPECT_EQ(m.sampleCount, 0);
    const double expected = testMode ? 0.1 : 0.0;
    EXPECT_EQ(m.P1, expected) << testMode;
    EXPECT_EQ(m.P4, testMode ? 0.4 : 0.0) << testMode;
  }
  // Stopping asks; only Yes stops.
  PointingModel m;
  m.learning = true;
  LearnToggle t = ToggleLearning(m, false);
  EXPECT_TRUE(t.askStop);
  EXPECT_TRUE(m.learning);
  t = ToggleLearning(m, true);
  EXPECT_TRUE(t.askStop);
  EXPECT_TRUE(t.message.empty());
  EXPECT_FALSE(m.learning);
}

TEST(PointingModel, SamplesOfAnEquatorialSyncAreNegatedOnTheWestSide) {
  struct Case {
    int side;
    double sign;
  };
  for (const Case c : {Case{0, 1.0}, Case{1, -1.0}}) {
    const PointingGeometry g = Eq(c.side, Hours(1));
    // Target RA 23h59m vs scope RA 0h01m: the difference wraps to −2 minutes.
    const PointingSample s = MakePointingSample(Hours(23 + 59.0 / 60), Deg(10), Hours(1.0 / 60), Deg(10.5), g);
    EXPECT_NEAR(s.err1, c.sign * Hours(-2.0 / 60), 1e-12);
    EXPECT_NEAR(s.err2, c.sign * Deg(0.5), 1e-12);
    EXPECT_NEAR(s.angle1, Hours(1 + 1.0 / 60), 1e-12);
    EXPECT_NEAR(s.angle2, Deg(10), 1e-15);
  }
}

TEST(PointingModel, LearningOutsideErrorTestModeForcesTheCorrectionOff) {
  struct Case {
    bool learning, testMode, chosen, used;
  };
  const Case cases[] = {{false, false, true, true},  {false, false, false, false}, {true, false, true, false},
                        {true, true, true, true},    {true, true, false, false}};
  for (const Case& c : cases) {
    PointingModel m;
    m.learning = c.learning;
    m.errorTestMode = c.testMode;
    EXPECT_EQ(CorrectionInUse(m, c.chosen), c.used) << c.learning << c.testMode << c.chosen;
  }
}

TEST(PointingModel, SamplesAreIgnoredWhenNotLearning) {
  PointingModel m;
  m.P1 = 0.5;
  const SampleOutcome o = AddLearningSample(m, {1, 1, 1, 1});
  EXPECT_FALSE(o.fitted);
  EXPECT_EQ(m.sampleCount, 0);
  EXPECT_EQ(m.P1, 0.5);
}

}  // namespace
}  // namespace zib
