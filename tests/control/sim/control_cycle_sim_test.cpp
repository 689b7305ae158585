// The control cycle against the simulated mount over a pseudo-terminal, the
// simulated time stepped by hand: one step is one second of the cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

#include "../cycle_fakes.h"
#include "../link_fakes.h"
#include "control/control_cycle.h"
#include "sim_link.h"
#include "temp_dir.h"

namespace zib {
namespace {

using mountsim::Kind;
using mountsim::Mount;
using mountsim::MountSimulator;
using mountsim::Options;
using mountsim::PtyMount;

constexpr double kPi = std::numbers::pi;
constexpr int32_t kSteps = 506757;
constexpr double kStep = 2 * kPi / kSteps;
// Wall-clock bound of a wait for replies that do come (milliseconds).
constexpr int kSettleMs = 10000;

double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d < -kPi) d += 2 * kPi;
  return d;
}

struct Rig {
  Rig(Options o, int scope, int mount, int scopePos = 0, bool revRA = false, bool revDC = false)
      : m(std::move(o)), revRA_(revRA), revDC_(revDC) {
    link = std::make_unique<MountLink>(
        sink, host,
        [this](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> { return std::move(m.link); },
        dir.path());
    cycle = std::make_unique<ControlCycle>(*link, sink, host);
    host.cycle = cycle.get();
    link->state().siteLatDeg = host.latDeg;
    ConnectRequest r;
    r.conn.port = m.path;
    r.conn.flowIndex = 2;
    r.ctl.TargetScope = scope;
    r.ctl.MountId = mount;
    r.ctl.ScopePos = scopePos;
    r.ctl.CycleStepRA = r.ctl.CycleStepDC = kSteps;
    r.ctl.MotorSpeed = 2;
    r.ctl.MotorRevDrvRA = revRA;
    r.ctl.MotorRevDrvDC = revDC;
    opened = link->OpenLink(r);
    Settle();
    for (int i = 0; i < 10 && link->state().handshake; ++i) Second();
    Second();
  }
  ~Rig() {
    cycle.reset();
    link.reset();
  }

  // The replies to what was sent reach the link and are processed: waits
  // until no reply is awaited. The wall-clock bound is generous, so that a
  // loaded machine only makes the wait longer; it ends the wait only for a
  // reply the mount never sends (the fault cases, which lose replies on
  // purpose, pass a short bound).
  void Settle(int maxMs = kSettleMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (link->IsOpen()) {
      link->ProcessReplies();
      if (link->QueuedReplies() == 0) return;
      if (std::chrono::steady_clock::now() >= end) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // One second of simulated time and one cycle.
  void Second(int settleMs = kSettleMs) {
    m.Step(1.0);
    host.Step(1.0);
    cycle->Run(host.local);
    Settle(settleMs);
  }
  // Runs the cycle until pred or the seconds run out.
  template <typename P>
  bool RunUntil(P pred, int seconds, int settleMs = kSettleMs) {
    for (int i = 0; i < seconds; ++i) {
      if (pred()) return true;
      Second(settleMs);
    }
    return pred();
  }
  double Raw(int axis) {
    return m.server.WithSim([axis](MountSimulator& s) { return s.RawPosition(axis); });
  }
  bool SimSlewing() {
    return m.server.WithSim([](MountSimulator& s) { return s.Status(0) != 'I' || s.Status(1) != 'I'; });
  }
  TelescopeState& S() { return link->state(); }

  // Where the simulated axes point in the program's frame, from their raw
  // positions against the counters and instant of the first base (German
  // and fork mounts, tube east).
  void TakeFrame() {
    frameRaw[0] = Raw(0) - (S().countRA - S().baseRA);
    frameRaw[1] = Raw(1) - (S().countDC - S().baseDC);
    frameJd = S().countTimeBase;
    frameRA = S().startRA;
    frameDC = S().startDC;
  }
  // A reversed motor turns the other way for the same command.
  double TrueRA() {
    const double tracked = kSteps * (host.jd - frameJd);
    const double moved = (revRA_ ? -1 : 1) * (Raw(0) - frameRaw[0]);
    return std::fmod(frameRA - (moved - tracked) * kStep + 8 * kPi, 2 * kPi);
  }
  double MechanicalDC() { return frameDC + (revDC_ ? -1 : 1) * (Raw(1) - frameRaw[1]) * kStep; }

  test::TempDir dir;
  PtyMount m;
  test::CycleHost host;
  test::LinkSink sink;
  std::unique_ptr<MountLink> link;
  std::unique_ptr<ControlCycle> cycle;
  bool opened = false;
  bool revRA_ = false, revDC_ = false;
  double frameRaw[2] = {0, 0}, frameJd = 0, frameRA = 0, frameDC = 0;
};

Options SimOptions(Kind k, Mount mount = Mount::German) {
  Options o;
  o.kind = k;
  o.mount = mount;
  return o;
}

TEST(ControlCycleSim, EDave2GotoArrivesWhereTheMountPoints) {
  struct Case {
    bool revRA, revDC;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.revRA) + std::to_string(c.revDC));
    Rig r(SimOptions(Kind::EDave2), kScopeEDave2, kMountGermanEq, 0, c.revRA, c.revDC);
    ASSERT_TRUE(r.opened);
    ASSERT_FALSE(r.S().handshake);
    r.TakeFrame();
    // A star two hours west and 20° south of the zenith.
    r.S().targetRA = Normalize2Pi(r.host.lst - 2 * kPi / 12);
    r.S().targetDC = r.S().scopeDC - 20 * kPi / 180;
    const GotoStart g = r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local);
    ASSERT_TRUE(g.started);
    ASSERT_TRUE(g.showProgress);
    ASSERT_TRUE(r.RunUntil([&] { return r.S().gotoDone; }, 120));
    EXPECT_TRUE(r.sink.Paneled("導入完了"));
    EXPECT_FALSE(r.SimSlewing());
    EXPECT_EQ(r.sink.progressClosed, std::vector<bool>{true});
    // A few seconds of tracking later the program's position is where the mount points.
    for (int i = 0; i < 5; ++i) r.Second();
    EXPECT_LE(std::fabs(AngleDiff(r.S().scopeRA, r.TrueRA())), 1.5 * kStep);
    EXPECT_LE(std::fabs(r.S().scopeDC - r.MechanicalDC()), 1.5 * kStep);
    EXPECT_LE(std::fabs(AngleDiff(r.TrueRA(), r.S().targetRA)), 2 * kStep);
    EXPECT_LE(std::fabs(r.MechanicalDC() - r.S().targetDC), 2 * kStep);
  }
}

TEST(ControlCycleSim, EDave2GermanReverseSlewEndsOnTheOtherSideOfThePier) {
  Rig r(SimOptions(Kind::EDave2), kScopeEDave2, kMountGermanEq);
  ASSERT_TRUE(r.opened);
  r.TakeFrame();
  // Two hours east with the tube east: across the meridian.
  r.S().targetRA = Normalize2Pi(r.host.lst + 2 * kPi / 12);
  r.S().targetDC = 0.2;
  ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).needQuestion);
  ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::Yes, "star", r.host.local).started);
  ASSERT_TRUE(r.RunUntil([&] { return r.S().gotoDone; }, 300));
  EXPECT_TRUE(r.sink.Paneled("反転導入中..."));
  EXPECT_EQ(r.S().ctl.ScopePos, 1);
  for (int i = 0; i < 3; ++i) r.Second();
  // The declination axis went past the pole.
  EXPECT_GT(r.MechanicalDC(), kPi / 2);
  EXPECT_NEAR(kPi - r.MechanicalDC(), 0.2, 3 * kStep);
  EXPECT_NEAR(r.S().scopeDC, 0.2, 3 * kStep);
  EXPECT_LE(std::fabs(AngleDiff(r.S().scopeRA, r.S().savedRA)), 3 * kStep);
}

TEST(ControlCycleSim, Lx200AndTemmaGotoArrive) {
  for (Kind k : {Kind::Lx200, Kind::Temma}) {
    SCOPED_TRACE(mountsim::KindName(k));
    Rig r(SimOptions(k), k == Kind::Lx200 ? kScopeLx200 : kScopeTemma, kMountGermanEq);
    ASSERT_TRUE(r.opened);
    r.S().targetRA = 2.0;
    r.S().targetDC = 0.4;
    ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).started);
    ASSERT_TRUE(r.RunUntil([&] { return r.S().gotoDone; }, 5));
    EXPECT_TRUE(r.sink.Paneled("導入完了"));
    for (int i = 0; i < 60; ++i) r.Second();
    const double t = r.m.clock.t.load();
    r.m.server.WithSim([t](MountSimulator& s) {
      s.AdvanceTo(t);
      return 0;
    });
    const double simRA = r.m.server.WithSim([](MountSimulator& s) { return s.RaHours(); }) * kPi / 12;
    const double simDC = r.m.server.WithSim([](MountSimulator& s) { return s.DecDegrees(); }) * kPi / 180;
    // To the controller's resolution (a tenth of a minute of time, a minute of arc).
    EXPECT_LE(std::fabs(AngleDiff(r.S().scopeRA, simRA)), 0.1 / 60 * kPi / 12 + 1e-9);
    EXPECT_LE(std::fabs(r.S().scopeDC - simDC), kPi / 180 / 60 + 1e-9);
  }
}

TEST(ControlCycleSim, AltAzimuthTracksAStarForAnHour) {
  Rig r(SimOptions(Kind::EDave2, Mount::AltAz), kScopeEDave2, kMountAltAz);
  ASSERT_TRUE(r.opened);
  r.S().ctl.AltAlarm = 90;  // as in AltitudeSafetyStopClosesTheLink: the slew starts at the zenith
  // A star on the equator an hour east: azimuth in the south-east.
  const double ra = Normalize2Pi(r.host.lst + kPi / 12), dec = 0.0;
  r.S().targetRA = ra;
  r.S().targetDC = dec;
  ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).started);
  ASSERT_TRUE(r.RunUntil([&] { return r.S().gotoDone; }, 300));
  double worst = 0;
  for (int i = 0; i < 3600; ++i) {
    // Every reply of the second is read before the next cycle runs.
    r.Second();
    const double err = std::hypot(AngleDiff(r.S().scopeRA, ra) * std::cos(dec), r.S().scopeDC - dec);
    if (i > 5) worst = std::max(worst, err);
  }
  EXPECT_TRUE(r.link->IsOpen());
  // The rates are steps per solar day while the sky turns 0.27 % faster:
  // about 2.5' of lag builds up over the hour.
  EXPECT_LT(worst * 180 / kPi * 60, 5.0) << "arcminutes";
}

TEST(ControlCycleSim, HourAngleSafetyStopClosesTheLink) {
  Rig r(SimOptions(Kind::EDave2), kScopeEDave2, kMountGermanEq);
  ASSERT_TRUE(r.opened);
  r.S().ctl.SafeStopHA = 10;  // an hour west
  r.S().targetRA = Normalize2Pi(r.host.lst - 0.98 * kPi / 12);
  r.S().targetDC = 0.3;
  ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).started);
  ASSERT_TRUE(r.RunUntil([&] { return r.S().gotoDone || !r.link->IsOpen(); }, 120));
  ASSERT_TRUE(r.RunUntil([&] { return !r.link->IsOpen(); }, 200));
  EXPECT_TRUE(r.sink.Shown("時角が安全位置を越えたので停止します！！"));
  EXPECT_EQ(r.host.saves, 1);
  EXPECT_NEAR(r.host.saved.preHA * 12 / kPi, 1.0, 0.01);
  EXPECT_FALSE(r.m.server.WithSim([](MountSimulator& s) { return s.Tracking(); }));
  EXPECT_EQ(r.m.server.WithSim([](MountSimulator& s) { return s.Commands().back(); }), "SP0");
}

TEST(ControlCycleSim, AltitudeSafetyStopClosesTheLink) {
  Rig r(SimOptions(Kind::EDave2, Mount::AltAz), kScopeEDave2, kMountAltAz);
  ASSERT_TRUE(r.opened);
  // The slew starts at the zenith, where it connected: with the zenith stop
  // at 85° it would be abandoned whenever the first position read during
  // the slew came before the tube was 5° down, which depends on the poll's
  // second. The stop is not what is tested here.
  r.S().ctl.AltAlarm = 90;
  r.S().ctl.SafeStopAlt = 10;
  // A setting star in the west at about 10.3° altitude.
  const double phi = r.host.latDeg * kPi / 180;
  const double alt = 10.3 * kPi / 180, dec = 0.0;
  const double ha = std::acos((std::sin(alt) - std::sin(phi) * std::sin(dec)) / (std::cos(phi) * std::cos(dec)));
  r.S().targetRA = Normalize2Pi(r.host.lst - ha);
  r.S().targetDC = dec;
  ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).started);
  ASSERT_TRUE(r.RunUntil([&] { return !r.link->IsOpen(); }, 600));
  EXPECT_TRUE(r.sink.Shown("高度が安全位置より下がったので停止します！！"));
  EXPECT_EQ(r.host.saves, 1);
  EXPECT_EQ(r.m.server.WithSim([](MountSimulator& s) { return s.Commands().back(); }), "SP0");
}

TEST(ControlCycleSim, AbortDuringASlewStopsTheMount) {
  Rig r(SimOptions(Kind::EDave2), kScopeEDave2, kMountGermanEq);
  ASSERT_TRUE(r.opened);
  r.S().targetRA = Normalize2Pi(r.host.lst - 5 * kPi / 12);
  r.S().targetDC = -0.3;
  ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).started);
  r.Second();
  r.Second();
  ASSERT_TRUE(r.SimSlewing());
  r.cycle->ProgressClosed(false);  // the window's button
  r.Settle();
  r.Second();
  EXPECT_FALSE(r.SimSlewing());
  EXPECT_TRUE(r.S().gotoDone);
  EXPECT_FALSE(r.sink.Paneled("導入完了"));
  const double before = r.Raw(1);
  for (int i = 0; i < 5; ++i) r.Second();
  EXPECT_EQ(r.Raw(1), before);  // the declination axis stays put
}

// The mount does not hear or answer the stop of an abandoned slew: the
// stop goes out again every second until the mount acknowledges it, and
// the mount ends stopped.
TEST(ControlCycleSim, AbortWhileTheStopIsLostStopsTheMount) {
  struct Case {
    const char* what;
    bool silent;  // the mount ignores everything for a while (else: the stop's reply is lost)
  };
  for (const Case& c : {Case{"a silent mount", true}, Case{"the stop's reply lost", false}}) {
    SCOPED_TRACE(c.what);
    Rig r(SimOptions(Kind::EDave2), kScopeEDave2, kMountGermanEq);
    ASSERT_TRUE(r.opened);
    auto faults = [&](auto f) {
      r.m.server.WithSim([&](MountSimulator& s) {
        f(const_cast<Options&>(s.options()).faults, s);
        return 0;
      });
    };
    // 75° of hour angle at 4°/s: the slew would run for about 20 s.
    r.S().targetRA = Normalize2Pi(r.host.lst - 5 * kPi / 12);
    r.S().targetDC = -0.3;
    if (c.silent) {
      // Deaf for 6 s right after the slew's two commands.
      faults([](mountsim::Faults& f, MountSimulator& s) {
        f.silentAfter = static_cast<int>(s.Commands().size()) + 2;
        f.silentFor = 6;
      });
    }
    ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).started);
    r.Second(30);
    r.Second(30);
    ASSERT_TRUE(r.SimSlewing());
    if (!c.silent) faults([](mountsim::Faults& f, MountSimulator&) { f.dropProbability = 1.0; });
    r.cycle->Abort();
    r.Settle(30);
    if (!c.silent) faults([](mountsim::Faults& f, MountSimulator&) { f.dropProbability = 0.0; });
    // Stopped once the mount listens again, well before the slew's end.
    EXPECT_TRUE(r.RunUntil([&] { return !r.SimSlewing() && !r.S().stopPending; }, 9, 30));
    EXPECT_FALSE(r.SimSlewing());
    EXPECT_FALSE(r.S().stopPending);
    const auto commands = r.m.server.WithSim([](MountSimulator& s) { return s.Commands(); });
    EXPECT_GE(std::count(commands.begin(), commands.end(), "SP1"), 2);
    // And stays stopped.
    const double before = r.Raw(1);
    for (int i = 0; i < 5; ++i) r.Second();
    EXPECT_EQ(r.Raw(1), before);
    EXPECT_FALSE(r.sink.Paneled("導入完了"));
    EXPECT_TRUE(r.link->IsOpen());
  }
}

// Faults on the line during a slew: the program never announces an arrival
// the mount did not make, and a mount it stopped stays stopped.
TEST(ControlCycleSim, FaultsDuringASlew) {
  struct Case {
    const char* what;
    int dropEvery;
    double garble;
    bool silentMinute;
  };
  const Case cases[] = {
      {"lost replies", 3, 0.0, false},
      {"garbled replies", 0, 0.3, false},
      {"a silent minute", 0, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(SimOptions(Kind::EDave2), kScopeEDave2, kMountGermanEq);
    ASSERT_TRUE(r.opened);
    r.TakeFrame();
    // The faults start with the slew.
    r.m.server.WithSim([&](MountSimulator& s) {
      mountsim::Faults& f = const_cast<Options&>(s.options()).faults;
      f.dropEvery = c.dropEvery;
      f.garbleProbability = c.garble;
      f.seed = 7;
      if (c.silentMinute) {
        f.silentAfter = static_cast<int>(s.Commands().size()) + 4;
        f.silentFor = 60;
      }
      return 0;
    });
    r.S().targetRA = Normalize2Pi(r.host.lst - 3 * kPi / 12);
    r.S().targetDC = 0.1;
    ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).started);
    bool announcedEarly = false;
    for (int i = 0; i < 200 && !r.S().gotoDone && r.link->IsOpen(); ++i) {
      r.Second(30);
      if (r.S().gotoDone && r.SimSlewing()) announcedEarly = true;
    }
    EXPECT_FALSE(announcedEarly);
    ASSERT_TRUE(r.S().gotoDone);
    EXPECT_TRUE(r.sink.Paneled("導入完了"));
    EXPECT_LE(std::fabs(AngleDiff(r.TrueRA(), r.S().targetRA)), 2 * kStep);
    // A second slew stopped by the user: the mount stops and stays stopped.
    r.S().targetRA = Normalize2Pi(r.host.lst - 0.5 * kPi / 12);
    r.S().targetDC = 0.6;
    ASSERT_TRUE(r.cycle->StartGoto(GotoAnswer::None, "star", r.host.local).started);
    r.Second(30);
    r.Second(30);
    r.cycle->Abort();
    r.Settle(30);
    r.Second(30);
    EXPECT_FALSE(r.SimSlewing());
    const double before = r.Raw(1);
    for (int i = 0; i < 5; ++i) r.Second(30);
    EXPECT_EQ(r.Raw(1), before);
    EXPECT_TRUE(r.S().gotoDone);
  }
}

}  // namespace
}  // namespace zib
