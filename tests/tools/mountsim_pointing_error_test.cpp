#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "control/link_types.h"
#include "control/pointing_model.h"
#include "control/scope_commands.h"
#include "control/telescope_state.h"
#include "mount_simulator.h"
#include "sim_link.h"

namespace zib::mountsim {
namespace {

constexpr double kPi = std::numbers::pi;
double Deg(double d) { return d * kPi / 180.0; }

// Angular separation in degrees.
double Separation(double ra1H, double dec1D, double ra2H, double dec2D) {
  const double a1 = ra1H * 15 * kPi / 180, a2 = ra2H * 15 * kPi / 180;
  const double d1 = Deg(dec1D), d2 = Deg(dec2D);
  const double c = std::sin(d1) * std::sin(d2) + std::cos(d1) * std::cos(d2) * std::cos(a1 - a2);
  return std::acos(std::fmin(1.0, c)) * 180 / kPi;
}

// An LX200 goto to (raRad, decRad) corrected by the model, run to its end;
// returns where the tube truly points.
void GotoAndLook(MountSimulator& sim, double& t, double raRad, double decRad, double lstH, double* raH, double* decD) {
  TelescopeState s;
  s.ctl.TargetScope = kScopeLx200;
  s.targetRA = raRad;
  s.targetDC = decRad;
  PointingModel m;
  m.P1 = Deg(sim.options().pntErrDeg[0]);
  m.P2 = Deg(sim.options().pntErrDeg[1]);
  m.P3 = Deg(sim.options().pntErrDeg[2]);
  m.P4 = Deg(sim.options().pntErrDeg[3]);
  PointingGeometry g;
  g.scopePos = sim.options().pntWest ? 1 : 0;
  g.lst = lstH * kPi / 12;
  const PointingCorrection k = ApplyPointingModel(m, raRad, decRad, g);
  s.corrRA = k.d1;
  s.corrDC = k.d2;
  for (int code : {kCmdSendRA, kCmdSendDC, kCmdGoto}) sim.OnInput(BuildCommand(s, code).text, t);
  t += 600;
  sim.AdvanceTo(t);
  sim.TakeOutput(t);
  sim.TrueSky(lstH, raH, decD);
}

TEST(MountSimPointingError, TruePointingFollowsTheModelAndItsCorrectionCancelsIt) {
  struct Case {
    const char* name;
    double p[4];
    bool west;
  };
  const Case cases[] = {
      {"collimation only, east", {0.5, 0, 0, 0}, false},
      {"all four, east", {0.3, -0.2, 0.4, -0.25}, false},
      {"all four, west", {0.3, -0.2, 0.4, -0.25}, true},
  };
  for (const Case& c : cases) {
    Options o;
    o.kind = Kind::Lx200;
    for (int i = 0; i < 4; ++i) o.pntErrDeg[i] = c.p[i];
    o.pntWest = c.west;
    MountSimulator sim(o);
    sim.SetPointing(2.0, 10.0);
    // Uncorrected: a slew to the mechanical place of the target misses it.
    const double lstH = 5.0;
    double raH = 0, decD = 0;
    sim.TruePointing(3.0, 40.0, lstH, &raH, &decD);
    EXPECT_GT(Separation(raH, decD, 3.0, 40.0), 0.1) << c.name;
    // A pure collimation error moves the right ascension by P1 ÷ cos δ.
    if (c.p[1] == 0) {
      EXPECT_NEAR((raH - 3.0) * 15.0, 0.5 / std::cos(Deg(40)), 1e-9) << c.name;
      EXPECT_NEAR(decD, 40.0, 1e-12) << c.name;
    }
    // Corrected by the program's model, the goto lands on the target within
    // the LX200 text's resolution (0.1′ of time, 1′ of arc).
    double t = 0;
    GotoAndLook(sim, t, 3.0 * kPi / 12, Deg(40), lstH, &raH, &decD);
    EXPECT_LT(Separation(raH, decD, 3.0, 40.0) * 60.0, 1.5) << c.name;
  }
}

TEST(MountSimPointingError, ScatterIsSeededAndOfTheGivenSize) {
  Options o;
  o.kind = Kind::Temma;
  o.pntNoiseArcsec = 30;
  double first[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    MountSimulator sim(o);
    double sum2 = 0;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
      sim.OnInput("P03000+4000\r\n", 0);
      sim.TakeOutput(0);
      double ra = 0, dec = 0;
      sim.TruePointing(3.0, 40.0, 5.0, &ra, &dec);
      if (i == 0 && run == 0) first[0] = ra, first[1] = dec;
      if (i == 0 && run == 1) {
        EXPECT_EQ(ra, first[0]) << "the same seed, the same scatter";
        EXPECT_EQ(dec, first[1]);
      }
      sum2 += (dec - 40.0) * (dec - 40.0);
    }
    const double sigmaArcsec = std::sqrt(sum2 / n) * 3600.0;
    EXPECT_GT(sigmaArcsec, 20.0);
    EXPECT_LT(sigmaArcsec, 40.0);
  }
}

// The E-DAVE2 parameter transfer as the simulated controller takes it.
std::string Receive(ILinkTransport& link, std::size_t n) {
  std::string got;
  char buf[64];
  while (got.size() < n && link.WaitReadable(2000) == WaitResult::Readable) {
    const ReadResult r = link.Read(buf, sizeof buf);
    got.append(buf, r.count);
    if (r.closed) break;
  }
  return got;
}

TEST(MountSimPointingError, ParameterTransferBytesAreTakenByTheController) {
  struct Case {
    const char* name;
    int mode, rate100;
    std::int32_t wantRate;
  };
  const Case cases[] = {
      {"sidereal", 0, 70, 506757},
      {"King rate", 1, 70, 506604},
      {"landscape at 0.5", 2, 50, 253378},
      {"landscape at 0.9", 2, 90, 456081},
  };
  for (const Case& c : cases) {
    Options o;
    PtyMount m(o);
    ASSERT_NE(m.link, nullptr);
    TelescopeState s;
    s.SlowDownArrRA = 300, s.SlowDownArrDC = 120;
    s.SlowDownHandRA = 60, s.SlowDownHandDC = 30;
    s.BacklashDC = 12.5;
    s.DriveMode = c.mode;
    s.DriveRate100 = c.rate100;
    for (int code : {kCmdParamSlowDown, kCmdParamHandSlowDown, kCmdParamBacklash, kCmdParamRate}) {
      const std::string text = BuildCommand(s, code).text;
      ASSERT_EQ(m.link->Write(text.data(), text.size()), WriteResult::Ok);
      EXPECT_EQ(Receive(*m.link, 3), "OK\r") << c.name << " " << code;
    }
    m.server.WithSim([&](MountSimulator& sim) {
      EXPECT_EQ(sim.SlowDown(0), 27) << c.name;  // 300′ × 506757 ÷ 21600 ÷ 256
      EXPECT_EQ(sim.SlowDown(1), 10) << c.name;
      EXPECT_EQ(sim.HandSlowDown(0), 5) << c.name;
      EXPECT_EQ(sim.HandSlowDown(1), 2) << c.name;
      EXPECT_EQ(sim.Backlash(), 293) << c.name;  // 12.5′ of 506757 steps per turn
      EXPECT_EQ(sim.TrackingRate(), c.wantRate) << c.name;
      return 0;
    });
  }
}

}  // namespace
}  // namespace zib::mountsim
