// The slew dialog end to end: the dialog's model finds the object and
// "完了" applies it, the shell starts the goto, the one-second cycle drives
// the simulated E-DAVE2 over a pseudo-terminal until "導入完了", and the
// program's telescope position is compared with where the simulated mount
// really points. Time is the injected clock, stepped a second at a time
// together with the simulator's; the modal progress window is played by a
// callback that runs the cycle while it is "open", as the real one does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "sim/shell_on_sim.h"
#include "temp_dir.h"

namespace zib {
namespace {

using mountsim::MountSimulator;
using mountsim::Options;
using test::AngleDiff;

constexpr double kPi = std::numbers::pi;
constexpr int32_t kSteps = test::kSimSteps;
constexpr double kStep = 2 * kPi / kSteps;

// A comet at perihelion a day after the test's night, just outside the
// Earth's orbit near opposition: about 0.12 AU away, it moves a few tenths
// of an arcsecond a second across the sky (ω 0, Ω at the Earth's
// heliocentric longitude, i 30°, parabolic).
const char* kNearComet =
    "C/2026 X9       2026 12 14.50000  1.1000000 1.0000000   0.00000  82.00000  30.00000  8.0  10.0";

// The panels and progress-window requests of the cycle, from any thread.
class Sink final : public IUiSink {
 public:
  void SetStatusPanel(int panel, const std::string& text) override {
    std::lock_guard lk(mu_);
    if (panel == 3) panel3_.push_back(text);
  }
  void Repaint() override {}
  void RefreshCommands() override {}
  void ShowMessage(const std::string& caption, const std::string& text, MsgIcon) override {
    std::lock_guard lk(mu_);
    boxes_.push_back(caption + ": " + text);
  }
  void CloseProgress(bool ok) override {
    std::lock_guard lk(mu_);
    closed_.push_back(ok);
  }
  void Post(std::function<void()> fn) override { fn(); }

  bool Paneled(const std::string& text) {
    std::lock_guard lk(mu_);
    return std::find(panel3_.begin(), panel3_.end(), text) != panel3_.end();
  }
  std::vector<bool> Closed() {
    std::lock_guard lk(mu_);
    return closed_;
  }
  std::vector<std::string> Boxes() {
    std::lock_guard lk(mu_);
    return boxes_;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> panel3_, boxes_;
  std::vector<bool> closed_;
};

class ShellSlewSimTest : public ::testing::Test, public test::ShellOnSim<Sink> {
 protected:
  ShellSlewSimTest() : ShellOnSim(Options{}) {}
  void SetUp() override {
    const std::filesystem::path data = std::filesystem::path(ZIB_SOURCE_DIR) / "data";
    for (const char* f : {"Bstar.dat", "Fstar.dat", "Vsop.trm"})
      std::filesystem::copy_file(data / f, dir.path() / f);
    test::WriteFile(dir.path() / "Comet.elm", std::string(kNearComet) + "\r\n");
    // 2026-12-14 01:00 at the default site (135° E, 35° N, +9 h): local
    // sidereal time about 6.5 h. Capella and the comet stand west of the
    // meridian, Jupiter east of it.
    LocalDateTime t;
    t.year = 2026, t.month = 12, t.day = 14, t.hour = 1, t.minute = 0, t.second = 0;
    clock.Set(t);
    MakeShell(dir.path());
    shell->FirstShow();
    // Places of date, as the telescope's frame (local sidereal time) is.
    shell->settings().EpochMode = true;
    ConnectRequest r;
    r.ctl.TargetScope = kScopeEDave2;
    r.ctl.MountId = kMountGermanEq;
    r.ctl.CycleStepRA = r.ctl.CycleStepDC = kSteps;
    r.ctl.MotorSpeed = 2;
    ASSERT_TRUE(Connect(r, 10));
    ASSERT_FALSE(Handshake());
    Second();
    TakeFrame();
    boxesAtConnect = sink.Boxes().size();  // the connect's own (the parameter hint)
  }
  void TearDown() override { shell.reset(); }

  template <typename F>
  std::invoke_result_t<F, TelescopeState&> Locked(F f) {
    std::lock_guard lock(shell->Lock());
    return f(shell->link()->state());
  }
  double Raw(int axis) {
    return m.server.WithSim([axis](MountSimulator& s) { return s.RawPosition(axis); });
  }
  bool SimSlewing() {
    return m.server.WithSim([](MountSimulator& s) { return s.Status(0) != 'I' || s.Status(1) != 'I'; });
  }
  int SimSlews() {
    const auto c = m.server.WithSim([](MountSimulator& s) { return s.Commands(); });
    return static_cast<int>(std::count_if(c.begin(), c.end(), [](const std::string& x) {
      return x.rfind("DVRA", 0) == 0 && x.size() == 15;  // a slew of counted steps
    }));
  }

  // The mount's frame: at connect the tube stands at the zenith (right
  // ascension the local sidereal time, declination the latitude) with the
  // counters where they are; the right-ascension axis then tracks at one
  // turn a day. Taken while the mount stands still, from the counters and
  // instant of the program's last re-base against the simulator's axes.
  void TakeFrame() {
    std::lock_guard lock(shell->Lock());
    const TelescopeState& s = shell->link()->state();
    frameRaw[0] = Raw(0) - (s.countRA - s.baseRA);
    frameRaw[1] = Raw(1) - (s.countDC - s.baseDC);
    frameJd = s.countTimeBase;
    frameRA = s.startRA;
    frameDC = s.startDC;
  }
  // Where the simulated tube points (tube east of the pier).
  double TrueRA() {
    const double jd = JdFromLocal(clock.Now(), 9.0);
    const double tracked = kSteps * (jd - frameJd);
    return std::fmod(frameRA - (Raw(0) - frameRaw[0] - tracked) * kStep + 8 * kPi, 2 * kPi);
  }
  double TrueDC() { return frameDC + (Raw(1) - frameRaw[1]) * kStep; }

  // The dialog: kind and identifier, "設定" at the chart time, then "完了".
  MoveParmResult FindInDialog(int kind, const std::string& id) {
    MoveParmModel model;
    model.Show(shell->DeliverState(), shell->reservations());
    model.ObjKindChanged(kind);
    model.objId = id;
    EXPECT_TRUE(shell->DeliverSet(model)) << model.status;
    return model.Result();
  }
  // The window's side of a slew: questions answered, the progress window
  // "open" while the cycle runs, until the cycle closes it (at most
  // maxSeconds).
  Shell::GotoUi RunningUi(int maxSeconds, MsgAnswer meridian = MsgAnswer::No) {
    Shell::GotoUi ui;
    ui.askYesNoCancel = [this, meridian](const std::string& q) {
      questions.push_back(q);
      return meridian;
    };
    ui.showProgress = [this, maxSeconds](const ProgressTexts& t) {
      progress.push_back(t);
      const std::size_t closedBefore = sink.Closed().size();
      for (int i = 0; i < maxSeconds && sink.Closed().size() == closedBefore; ++i) Second();
      const auto c = sink.Closed();
      return c.size() > closedBefore && c.back();
    };
    return ui;
  }
  // Apply of the found object and the slew it starts.
  DeliverOutcome Deliver(const MoveParmResult& r) {
    const DeliverOutcome out = shell->ApplyDeliver(r, [](const std::string&) { return true; });
    shell->RunPendingGoto(RunningUi(300));
    return out;
  }
  // The program's position against the simulated mount, a few seconds of
  // tracking after the arrival, and against the place it was sent to.
  void ExpectPointsAt(double ra, double dec) {
    for (int i = 0; i < 5; ++i) Second();
    const auto [sra, sdc] = Locked([](TelescopeState& s) { return std::pair{s.scopeRA, s.scopeDC}; });
    EXPECT_LE(std::fabs(AngleDiff(sra, TrueRA())), kStep) << "steps " << AngleDiff(sra, TrueRA()) / kStep;
    EXPECT_LE(std::fabs(sdc - TrueDC()), kStep) << "steps " << (sdc - TrueDC()) / kStep;
    EXPECT_LE(std::fabs(AngleDiff(TrueRA(), ra)), 2 * kStep) << "steps " << AngleDiff(TrueRA(), ra) / kStep;
    EXPECT_LE(std::fabs(TrueDC() - dec), 2 * kStep) << "steps " << (TrueDC() - dec) / kStep;
    EXPECT_EQ(sink.Boxes().size(), boxesAtConnect);
  }

  test::TempDir dir;
  std::vector<std::string> questions;
  std::vector<ProgressTexts> progress;
  std::size_t boxesAtConnect = 0;
  double frameRaw[2] = {0, 0}, frameJd = 0, frameRA = 0, frameDC = 0;
};

TEST_F(ShellSlewSimTest, CapellaByItsBscNumber) {
  const MoveParmResult r = FindInDialog(kObjBsc, "1708");
  EXPECT_EQ(r.name, "BSC1708(αAur)");
  // Capella, J2000 5h16m41.4s +45°59′53″ (Hipparcos); its place of date
  // lies within a few tenths of a degree.
  EXPECT_NEAR(AngleDiff(r.ra, (5 + 16 / 60.0 + 41.4 / 3600) * kPi / 12), 0.0, 0.6 * kPi / 180);
  EXPECT_NEAR(r.dec, (45 + 59 / 60.0 + 53 / 3600.0) * kPi / 180, 0.3 * kPi / 180);
  const DeliverOutcome out = Deliver(r);
  EXPECT_TRUE(out.slewStarted);
  EXPECT_TRUE(questions.empty());  // west of the meridian, tube east
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].title, "自動導入中");
  EXPECT_EQ(progress[0].name, "BSC1708(αAur)");
  EXPECT_EQ(sink.Closed(), std::vector<bool>{true});
  EXPECT_TRUE(sink.Paneled("導入完了"));
  EXPECT_FALSE(SimSlewing());
  ExpectPointsAt(r.ra, r.dec);
  EXPECT_NE(shell->report().lines.back().find("BSC1708"), std::string::npos);
}

TEST_F(ShellSlewSimTest, JupiterByItsPlanetNumber) {
  const MoveParmResult r = FindInDialog(kObjPlanet, "3");
  EXPECT_EQ(r.name, "木星");
  const DeliverOutcome out = Deliver(r);
  EXPECT_TRUE(out.slewStarted);
  // East of the meridian with the tube east: the flip is offered and
  // declined, the slew goes on without it.
  EXPECT_EQ(questions, std::vector<std::string>{"子午線を越えます。反転導入しますか？"});
  EXPECT_EQ(sink.Closed(), std::vector<bool>{true});
  EXPECT_TRUE(sink.Paneled("導入完了"));
  ExpectPointsAt(r.ra, r.dec);
  // The place it was sent to is the planet's at the chart time of the
  // search (a few tenths of an arcsecond from where it is now).
  const MoveParmResult again = FindInDialog(kObjPlanet, "3");
  EXPECT_LE(std::fabs(AngleDiff(again.ra, r.ra)), kStep);
  EXPECT_LE(std::fabs(again.dec - r.dec), kStep);
}

TEST_F(ShellSlewSimTest, CometFollowedAfterItsSlew) {
  const MoveParmResult r = FindInDialog(kObjComet, "C/2026 X9");
  ASSERT_TRUE(r.elements.has_value());
  const DeliverOutcome out = Deliver(r);
  EXPECT_TRUE(out.slewStarted);
  EXPECT_TRUE(sink.Paneled("導入完了"));
  ExpectPointsAt(r.ra, r.dec);
  // Following it is offered, and accepted for ten minutes.
  ASSERT_TRUE(out.trkMoveObjEnabled.value_or(false));
  EXPECT_TRUE(shell->commands().Enabled(Cmd::MenuTrkMoveObj));
  const Shell::MovingObjectChoice c = shell->MovingObject();
  EXPECT_EQ(c.kind, MoveObjKind::Comet);
  EXPECT_EQ(c.name, "C/2026 X9");
  const int slewsBefore = SimSlews();
  constexpr int kFollowSeconds = 600;
  MoveParmResult end;
  double endRA = 0, endDC = 0, trueRA = 0, trueDC = 0;
  Shell::GotoUi ui;
  ui.showProgress = [&](const ProgressTexts& t) {
    progress.push_back(t);
    for (int i = 0; i < kFollowSeconds; ++i) Second();
    // Where the comet is now, and where the program and the mount are.
    end = FindInDialog(kObjComet, "C/2026 X9");
    std::tie(endRA, endDC) = Locked([](TelescopeState& s) { return std::pair{s.scopeRA, s.scopeDC}; });
    trueRA = TrueRA();
    trueDC = TrueDC();
    return false;  // "恒星時運転に戻る"
  };
  shell->TrackMovingObject(c.kind, c.name, ui);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().title, "彗星追尾中");
  EXPECT_EQ(progress.back().name, "C/2026 X9");
  EXPECT_EQ(progress.back().button, "恒星時運転に戻る");
  // The comet moved across the sky in those minutes, many steps…
  const double moved = std::hypot(AngleDiff(end.ra, r.ra) * std::cos(r.dec), end.dec - r.dec);
  EXPECT_GT(moved, 20 * kStep);
  // …and the program kept sending the mount after it, a re-target every
  // other second (the seconds between read where the mount got to).
  EXPECT_GE(SimSlews() - slewsBefore, kFollowSeconds / 2 - 1);
  // While following, each position is re-based on counters that read whole
  // steps: the program knows where the mount is to that step, a fraction
  // of a step more for where the counters stood when the following began.
  EXPECT_LE(std::fabs(AngleDiff(endRA, trueRA)), 1.5 * kStep) << AngleDiff(endRA, trueRA) / kStep;
  EXPECT_LE(std::fabs(endDC - trueDC), 1.5 * kStep) << (endDC - trueDC) / kStep;
  EXPECT_LE(std::fabs(AngleDiff(trueRA, end.ra)), 2 * kStep) << AngleDiff(trueRA, end.ra) / kStep;
  EXPECT_LE(std::fabs(trueDC - end.dec), 2 * kStep) << (trueDC - end.dec) / kStep;
  // Closing the window stops the following; the mount tracks again.
  EXPECT_FALSE(shell->commands().State(Cmd::MenuTrkMoveObj).checked);
  for (int i = 0; i < 3; ++i) Second();
  EXPECT_FALSE(SimSlewing());
  EXPECT_TRUE(m.server.WithSim([](MountSimulator& s) { return s.Tracking(); }));
  EXPECT_EQ(sink.Boxes().size(), boxesAtConnect);  // no safety stop, no controller error
}

}  // namespace
}  // namespace zib
