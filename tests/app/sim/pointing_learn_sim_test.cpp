// Learning the mount's mechanical errors from end to end: the program (the
// shell with its menu commands, its slews and its one-second cycle) against
// the simulated E-DAVE2 over a pseudo-terminal, the simulator given a known
// mechanical error. The clock is stepped by hand, one second per cycle; the
// simulator says where the tube truly points.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>

#include "app/chart_clock.h"
#include "app/telescope_menu.h"
#include "shell_on_sim.h"
#include "temp_dir.h"
#include "tests/control/link_fakes.h"

namespace zib {
namespace {

using mountsim::Mount;
using mountsim::MountSimulator;
using mountsim::Options;
using test::AngleDiff;
using test::kSimSteps;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr double kArcmin = kDeg / 60;
constexpr double kArcsec = kDeg / 3600;
constexpr double kHour = kPi / 12;
constexpr double kStep = 2 * kPi / kSimSteps;

// The simulated mount's error, degrees: collimation, axes not
// perpendicular, polar axis off in two directions.
constexpr double kErrDeg[4] = {0.30, -0.20, 0.25, -0.35};

double Wrap(double a) {
  a = std::fmod(a, 2 * kPi);
  return a < 0 ? a + 2 * kPi : a;
}
// Angle on the sky between two places.
double Separation(double ra1, double dec1, double ra2, double dec2) {
  const double c = std::sin(dec1) * std::sin(dec2) + std::cos(dec1) * std::cos(dec2) * std::cos(ra1 - ra2);
  return std::acos(std::clamp(c, -1.0, 1.0));
}
// The simulated error at hour angle h and declination dec with the tube
// east: the tube points this much east in right ascension and south in
// declination of where the axes stand (with the tube west, the other way).
void ErrorAt(double h, double dec, double& dRA, double& dDec) {
  const double p1 = kErrDeg[0] * kDeg, p2 = kErrDeg[1] * kDeg, p3 = kErrDeg[2] * kDeg, p4 = kErrDeg[3] * kDeg;
  const double t = std::tan(dec);
  dRA = p1 / std::cos(dec) + p2 * t - p3 * std::cos(h) * t + p4 * std::sin(h) * t;
  dDec = p3 * std::sin(h) + p4 * std::cos(h);
}

struct Place {
  double ra = 0, dec = 0;
};

// The program connected to a simulated E-DAVE2 with a mechanical error.
class Bench : public test::ShellOnSim<test::LinkSink> {
 public:
  Bench(Mount mount, bool west) : ShellOnSim(SimOptions(mount, west)), west_(west) {
    LocalDateTime t;
    t.year = 2025, t.month = 1, t.day = 15, t.hour = 21;
    clock.Set(t);
    MakeShell(dir.path());
    menu = std::make_unique<TelescopeMenu>(*shell);
    ConnectRequest r = EDave2German();
    r.ctl.MountId = mount == Mount::Fork ? kMountFork : kMountGermanEq;
    r.ctl.ScopePos = west ? 1 : 0;  // the stars are on the side the tube looks at
    r.ctl.SafeStopHA = 0;
    connected = Connect(r, 10);
    for (int i = 0; i < 3; ++i) Second();
  }
  ~Bench() { shell.reset(); }

  static Options SimOptions(Mount mount, bool west) {
    Options o;
    o.mount = mount;
    o.pntWest = west;
    for (int i = 0; i < 4; ++i) o.pntErrDeg[i] = kErrDeg[i];
    return o;
  }

  double Lst() {
    std::lock_guard lock(shell->Lock());
    return shell->context().LocalSidereal;
  }
  TelescopeState State() {
    std::lock_guard lock(shell->Lock());
    return shell->link()->state();
  }
  PointingModel Model() {
    std::lock_guard lock(shell->Lock());
    return shell->pointing();
  }
  int ProgressCloses() {
    std::lock_guard lk(sink.mu);
    return static_cast<int>(sink.progressClosed.size());
  }
  void Raw(double raw[2]) {
    const double t = m.clock.t.load();
    m.server.WithSim([&](MountSimulator& s) {
      s.AdvanceTo(t);
      raw[0] = s.RawPosition(0);
      raw[1] = s.RawPosition(1);
      return 0;
    });
  }

  // The mount was set up at its home position: where the program takes it
  // to be after the connect is where the axes mechanically stand. Taken
  // while it tracks, right after a position reply re-based the program.
  void TakeFrame() {
    Raw(frameRaw_);
    const TelescopeState s = State();
    frameHa_ = Lst() - s.scopeRA;
    frameDec_ = s.scopeDC;
  }
  // Where the axes stand now (motors not reversed: the counter grows with
  // the hour angle, and with the declination when the tube is east).
  Place Mechanical() {
    double raw[2];
    Raw(raw);
    const double ha = frameHa_ + (raw[0] - frameRaw_[0]) * kStep;
    return {Wrap(Lst() - ha), frameDec_ + (west_ ? -1 : 1) * (raw[1] - frameRaw_[1]) * kStep};
  }
  // Where the tube truly points now, as the simulator has it.
  Place True() {
    const Place mech = Mechanical();
    const double lstHours = Lst() / kHour;
    double ra = 0, dec = 0;
    m.server.WithSim([&](MountSimulator& s) {
      s.TruePointing(mech.ra / kHour, mech.dec / kDeg, lstHours, &ra, &dec);
      return 0;
    });
    return {ra * kHour, dec * kDeg};
  }

  // A star chosen on the chart and sent with "エラー補正する" as given; the
  // progress window stays up (the cycle running) until the slew is done.
  bool Slew(const Place& star, bool correction) {
    {
      std::lock_guard lock(shell->Lock());
      PickedObject o;
      o.name = "star";
      o.ra = star.ra;
      o.dec = star.dec;
      shell->telescopeLink->StartSlew(o, correction);
    }
    Shell::GotoUi ui;
    ui.askYesNoCancel = [](const std::string& q) {
      ADD_FAILURE() << "asked: " << q;
      return MsgAnswer::No;
    };
    const int closes = ProgressCloses();
    bool shown = false;
    ui.showProgress = [&](const ProgressTexts&) {
      shown = true;
      return RunUntil([&] { return ProgressCloses() > closes; }, 300);
    };
    shell->RunPendingGoto(ui);
    // A few seconds of tracking, so the position has been read again.
    for (int i = 0; i < 3; ++i) Second();
    return shown && State().gotoDone && !State().gotoBusy;
  }
  // The observer brings the star into the middle of the field with the
  // hand buttons of "マニュアル移動" at the middle speed: one press on each
  // axis, held as long as the eye says (the simulator's clock stepped
  // within the second), then the drive resumes.
  void CentreByHand(const Place& star) {
    // Where the axes must stand for the tube to point at the star: the
    // simulator takes its error at the place the tube points.
    double eRA = 0, eDec = 0;
    ErrorAt(Lst() - star.ra, star.dec, eRA, eDec);
    const double sign = west_ ? -1 : 1;
    const Place want{star.ra - sign * eRA, star.dec + sign * eDec};
    const Place now = Mechanical();
    {
      ManualCtrlView v = menu->ManualState();
      v.speed = 1;
      menu->ManualChanged(v);
    }
    const double stepsPerSecond =
        m.server.WithSim([](MountSimulator& s) { return s.options().slewSpeedDeg[1]; }) / 360.0 * kSimSteps;
    const double raSeconds = std::fabs(AngleDiff(want.ra, now.ra)) / kStep / stepsPerSecond;
    const double decSeconds = std::fabs(want.dec - now.dec) / kStep / stepsPerSecond;
    ASSERT_LT(raSeconds + decSeconds, 1.0);
    Press(AngleDiff(want.ra, now.ra) < 0 ? kManualWest : kManualEast, raSeconds);
    Press(want.dec > now.dec ? kManualNorth : kManualSouth, decSeconds);
    m.Step(1.0 - raSeconds - decSeconds);
    Tick();
  }
  void Press(int direction, double seconds) {
    const std::size_t before = SimCommands();
    menu->ManualMove(direction);
    WaitForSimCommands(before + 1);
    m.Step(seconds);
    menu->ManualStop();
    WaitForSimCommands(before + 2);
    Settle();
  }
  std::size_t SimCommands() {
    return m.server.WithSim([](MountSimulator& s) { return s.Commands().size(); });
  }
  // The simulator takes a command at the time of its clock when it arrives,
  // so the clock waits for it (a generous wall-clock limit).
  void WaitForSimCommands(std::size_t n) {
    for (int i = 0; i < 2000 && SimCommands() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(SimCommands(), n);
  }

  // The observer has the star in the middle of the field and syncs on it:
  // the star is the reference (a pick on the chart), then "同 期".
  void Sync(const Place& star) {
    {
      std::lock_guard lock(shell->Lock());
      PickedObject o;
      o.ra = star.ra;
      o.dec = star.dec;
      shell->telescopeLink->Align(o, 0, 0);
    }
    ASSERT_TRUE(menu->SyncState().has_value());
    menu->ApplySync(box);
    Settle();
    Second();
  }

  test::TempDir dir;
  test::ScriptedMessageBox box;
  std::unique_ptr<TelescopeMenu> menu;
  bool connected = false;

 private:
  bool west_ = false;
  double frameRaw_[2] = {0, 0}, frameHa_ = 0, frameDec_ = 0;
};

// A star at hour angle h and declination dec now.
Place StarAt(Bench& b, double h, double dec) { return {Wrap(b.Lst() - h), dec}; }

// Two slews, each followed by a sync on the star in the middle of the field
// (the star the tube truly points at, or the slew's star centred by hand),
// teach the program the simulated error; a third slew with the correction
// then lands on its star, where the same slew without it misses by about
// the difference of the errors at the third star and at the second (the
// star the program was last synced on).
//
// The stars (west of the meridian; mirrored east of it for the tube west):
// the first half an hour out on the equator, the second 6.5 hours out at
// +60° — hour angles 90° apart and declinations far apart, so both stages
// of the fit are well conditioned — and the third 3.5 hours out at +40°,
// where the error differs from the second star's by 20′ to 30′. A fourth, 2
// hours out at −10°, follows the third with the correction.
//
// Tolerance of the learned parameters: the fit solves four equations from
// the two samples exactly, so it is as good as the samples, and each sample
// is the simulator's error to within about 5″ (the counters' steps of 2.6″,
// a step lost to the truncation of each slew or left by the hand centring,
// and the 0.27 % by which a drive of one turn a solar day lags the sky:
// 0.04″ a second, over well under a minute between the frame and the
// syncs). For these two places an error of 1″ in every component of both
// samples moves P1 by at most 1.0″, P2 by 2.7″, P3 by 1.1″ and P4 by 1.1″
// (the fit's sensitivity, worked out from its two 2 × 2 systems): 5″ of
// sample error stays within 14″, below the 0.005° (18″) allowed.
TEST(PointingLearnSim, TwoSyncsTeachTheErrorAndTheNextSlewLandsOnItsStar) {
  struct Case {
    const char* what;
    Mount mount;
    bool west;  // tube west of the pier, the stars east of the meridian
    bool correction;
    // The observer centres each star by hand and syncs on it; otherwise the
    // sync is on the place the tube points at (a star seen there).
    bool byHand;
  };
  const Case cases[] = {
      {"German, corrected", Mount::German, false, true, false},
      {"German, without correction", Mount::German, false, false, false},
      {"German, tube west, corrected", Mount::German, true, true, false},
      {"German, centred by hand, corrected", Mount::German, false, true, true},
      {"German, tube west, centred by hand, corrected", Mount::German, true, true, true},
      {"fork, corrected", Mount::Fork, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hour angles are taken west of the meridian for the tube east, east of
    // it for the tube west.
    const double side = c.west ? -1 : 1;
    Bench b(c.mount, c.west);
    ASSERT_TRUE(b.connected);
    ASSERT_FALSE(b.Handshake());
    b.TakeFrame();
    // An old model in use; learning starts from nothing.
    b.menu->ApplyPntErr({0.1 * kDeg, 0.1 * kDeg, 0.1 * kDeg, 0.1 * kDeg}, false);
    b.menu->ToggleLearning(b.box);
    ASSERT_TRUE(b.Model().learning);
    EXPECT_EQ(b.Model().P1, 0.0);
    ASSERT_FALSE(b.box.shown.empty());
    EXPECT_EQ(b.box.shown.back().text, "自動導入＆同期処理を２回行って下さい");

    // First star. Learning slews go uncorrected, so the tube points off by
    // the mount's error there.
    const Place s1 = StarAt(b, side * 0.5 * kHour, 0.0);
    ASSERT_TRUE(b.Slew(s1, true));
    const Place t1 = b.True();
    double eRA = 0, eDec = 0;
    ErrorAt(b.Lst() - t1.ra, t1.dec, eRA, eDec);
    EXPECT_NEAR(AngleDiff(t1.ra, s1.ra), side * eRA, 10 * kArcsec);
    EXPECT_NEAR(t1.dec - s1.dec, -side * eDec, 10 * kArcsec);
    // The star the sync is made on, in the middle of the field.
    auto syncOn = [&](const Place& star, const Place& seen) {
      if (!c.byHand) {
        b.Sync(seen);
        return seen;
      }
      b.CentreByHand(star);
      const Place centred = b.True();
      EXPECT_LT(Separation(centred.ra, centred.dec, star.ra, star.dec), 5 * kArcsec);
      b.Sync(star);
      return star;
    };
    syncOn(s1, t1);
    EXPECT_EQ(b.Model().sampleCount, 1);
    EXPECT_TRUE(b.Model().learning);

    // Second star: the fit.
    const Place s2 = StarAt(b, side * 6.5 * kHour, 60 * kDeg);
    ASSERT_TRUE(b.Slew(s2, true));
    const Place synced2 = syncOn(s2, b.True());
    const PointingModel learned = b.Model();
    EXPECT_FALSE(learned.learning);
    EXPECT_FALSE(b.shell->commands().Checked(Cmd::MenuLearnDrvErr));
    EXPECT_EQ(b.box.shown.back().text, "導入エラーの学習が終了しました");
    const double got[4] = {learned.P1, learned.P2, learned.P3, learned.P4};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("P" + std::to_string(i + 1));
      EXPECT_NEAR(got[i] / kDeg, kErrDeg[i], 0.005) << "degrees";
    }

    // Third star.
    const Place s3 = StarAt(b, side * 3.5 * kHour, 40 * kDeg);
    double e2RA = 0, e2Dec = 0, e3RA = 0, e3Dec = 0;
    ErrorAt(b.Lst() - synced2.ra, synced2.dec, e2RA, e2Dec);
    ErrorAt(b.Lst() - s3.ra, s3.dec, e3RA, e3Dec);
    const double expectedMiss = std::hypot((e3RA - e2RA) * std::cos(s3.dec), e3Dec - e2Dec);
    ASSERT_GT(expectedMiss, 15 * kArcmin);
    ASSERT_TRUE(b.Slew(s3, c.correction));
    const Place t3 = b.True();
    const double miss = Separation(t3.ra, t3.dec, s3.ra, s3.dec);
    std::printf("%s: learned P1..P4 %+.4f %+.4f %+.4f %+.4f deg; third star missed by %.2f' (expected without "
                "correction %.2f')\n",
                c.what, got[0] / kDeg, got[1] / kDeg, got[2] / kDeg, got[3] / kDeg, miss / kArcmin,
                expectedMiss / kArcmin);
    if (!c.correction) {
      EXPECT_NEAR(miss, expectedMiss, 1 * kArcmin);
      continue;
    }
    EXPECT_LT(miss, 1 * kArcmin);
    // The program shows where the tube points, and the next corrected
    // slew starts from there: a fourth star is reached as well.
    const TelescopeState at3 = b.State();
    EXPECT_LT(Separation(at3.scopeRA, at3.scopeDC, t3.ra, t3.dec), 1 * kArcmin);
    const Place s4 = StarAt(b, side * 2 * kHour, -10 * kDeg);
    ASSERT_TRUE(b.Slew(s4, true));
    const Place t4 = b.True();
    const double miss4 = Separation(t4.ra, t4.dec, s4.ra, s4.dec);
    std::printf("%s: fourth star missed by %.2f'\n", c.what, miss4 / kArcmin);
    EXPECT_LT(miss4, 1 * kArcmin);
    const TelescopeState at4 = b.State();
    EXPECT_LT(Separation(at4.scopeRA, at4.scopeDC, t4.ra, t4.dec), 1 * kArcmin);
  }
}

}  // namespace
}  // namespace zib
