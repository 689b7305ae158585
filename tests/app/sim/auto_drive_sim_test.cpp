// Automatic operation end to end: the program's shell drives the simulated
// E-DAVE2 (German mount) over a pseudo-terminal through its one-second cycle;
// the computer's clock is a fake stepped one second per cycle, the mount's
// time with it, and the camera program's documents go to a fake opener that
// notes when each was opened and where the telescope then pointed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "../slew_fixture.h"
#include "shell_on_sim.h"
#include "temp_dir.h"

namespace zib {
namespace {

using mountsim::Kind;
using mountsim::Options;

using test::AngleDiff;

constexpr double kPiD = std::numbers::pi;
constexpr double kArcmin = kPiD / 180 / 60;

// "hh:mm:ss" of a clock reading.
std::string Hms(const LocalDateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

// The camera program: what was opened, when, and where the telescope was.
struct Opened {
  std::string file, time;
  double scopeRA, scopeDC;
  bool slewing;
};

class Rig;

class CameraOpener final : public IDocumentOpener {
 public:
  explicit CameraOpener(Rig& rig) : rig_(rig) {}
  bool HasApplication(const std::filesystem::path&) override { return true; }
  bool Open(const std::filesystem::path& d) override;
  std::vector<Opened> opened;

 private:
  Rig& rig_;
};

class Sink final : public IUiSink {
 public:
  std::string panels[4];
  std::vector<std::string> messages;
  void SetStatusPanel(int panel, const std::string& text) override { panels[panel] = text; }
  void Repaint() override {}
  void RefreshCommands() override {}
  void ShowMessage(const std::string&, const std::string& text, MsgIcon) override { messages.push_back(text); }
  void CloseProgress(bool) override {}
  void Post(std::function<void()> fn) override { fn(); }
};

class Rig : public test::ShellOnSim<Sink> {
 public:
  // The program's folder is folder (the catalogue files of a reservation
  // run are there).
  explicit Rig(const std::filesystem::path& folder) : ShellOnSim(SimOptions()), opener(*this), folder_(folder) {
    LocalDateTime t;
    t.year = 2025, t.month = 1, t.day = 15, t.hour = 23, t.minute = 28, t.second = 0;
    clock.Set(t);
    test::WriteFile(folder / "GetImage.kmr", "batch");
    test::WriteFile(folder / "SaveImage.kmr", "batch");
    MakeShell(folder);
    shell->FirstShow();
    shell->SetDocumentOpener(&opener);
    ConnectRequest r = EDave2German();
    r.ctl.ScopePos = 0;
    connected = Connect(r, 15);
    sink.messages.clear();  // the E-DAVE2's hint at its parameters
  }
  // Which commands are enabled.
  std::vector<bool> Enabled() {
    std::lock_guard lock(shell->Lock());
    std::vector<bool> v;
    for (int i = 0; i < kCmdCount; ++i) v.push_back(shell->commands().Enabled(static_cast<Cmd>(i)));
    for (int i = 0; i < static_cast<int>(kMenus.size()); ++i) v.push_back(shell->commands().MenuEnabled(i));
    return v;
  }
  ~Rig() { shell.reset(); }

  static Options SimOptions() {
    Options o;
    o.kind = Kind::EDave2;
    return o;
  }
  bool GotoDone() {
    std::lock_guard lock(shell->Lock());
    return shell->link()->state().gotoDone;
  }
  // Slews to the pending target (the meridian question answered Yes) and
  // waits for the mount to arrive.
  bool FinishSlew() {
    Shell::GotoUi ui;
    ui.askYesNoCancel = [](const std::string&) { return MsgAnswer::Yes; };
    ui.showProgress = [](const ProgressTexts&) { return true; };
    shell->RunPendingGoto(ui);
    return RunUntil([&] { return GotoDone(); }, 200);
  }
  std::string Now() const { return Hms(clock.Now()); }
  // The report's lines from the run's start line on.
  std::vector<std::string> RunLines() {
    const std::vector<std::string>& lines = shell->report().lines;
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : lines) {
      if (l == kReportAutoDriveStart) in = true;
      if (in) out.push_back(l);
    }
    return out;
  }

  CameraOpener opener;
  bool connected = false;

 private:
  std::filesystem::path folder_;
};

// Called by the shell under its lock, in the cycle.
bool CameraOpener::Open(const std::filesystem::path& d) {
  const TelescopeState& s = rig_.shell->link()->state();
  opened.push_back({d.filename().string(), rig_.Now(), s.scopeRA, s.scopeDC, s.gotoBusy});
  return true;
}

// "hh:mm:ss" at a number of seconds after 23:30:00.
std::string At(int seconds) {
  char buf[16];
  const int t = 23 * 3600 + 30 * 60 + seconds;
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
  return buf;
}

// A slew record's clock time, "hh mm ss" → "hh:mm:ss".
std::string RecordTime(const std::string& line) {
  std::string t = line.substr(5, 8);
  t[2] = t[5] = ':';
  return t;
}

bool IsSlewRecord(const std::string& line) { return line.size() > 40 && line[3] == ' ' && line[4] == ' '; }

class AutoDriveSim : public ::testing::Test {
 protected:
  // Sets the reference position with the slew dialog (by coordinates, an
  // hour and a half west of the meridian at +30°, rows of fields to the
  // east) and slews there.
  void Reference(Rig& r) {
    MoveParmModel model;
    model.Show(r.shell->DeliverState(), r.shell->reservations());
    model.objId = "field";
    double ra = 0;
    {
      std::lock_guard lock(r.shell->Lock());
      ra = std::fmod(r.shell->context().LocalSidereal - 1.5 * kPiD / 12 + 2 * kPiD, 2 * kPiD);
    }
    const double hours = ra * 12 / kPiD;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%05.2f", static_cast<int>(hours), std::fmod(hours, 1.0) * 60);
    model.ra = buf;
    model.dc = "+30:00.0";
    model.direction = 2;  // "東"
    model.shftMax = "3";
    ASSERT_TRUE(r.shell->DeliverSet(model));
    r.shell->ApplyDeliver(model.Result(), [](const std::string&) { return true; });
    ASSERT_TRUE(r.FinishSlew());
    refRa = r.shell->slewSetup().refRa;
    refDec = r.shell->slewSetup().refDec;
    stepEW = r.shell->slewSetup().stepEW;
    stepNS = r.shell->slewSetup().stepNS;
  }
  // Starts a run at the next 23:30:05 (the start T0 of the times below).
  void StartAt5(Rig& r, const AutoDrvFields& f) {
    ASSERT_TRUE(r.RunUntil([&] { return r.Now() == "23:30:05"; }, 3600));
    r.shell->AutoDriveBegin();
    ASSERT_TRUE(r.shell->AutoDriveStart(f, r.sink));
  }
  static AutoDrvFields Fields(int mode, int exposureSec, int transferSec, int slewSec) {
    AutoDrvFields f = AutoDrvFieldsOf(AutoDriveParams{});
    f.mode = mode;
    f.expSec = exposureSec;
    f.trnSec = transferSec;
    f.drvSec = slewSec;
    return f;
  }

  double refRa = 0, refDec = 0, stepEW = 0, stepNS = 0;
};

TEST_F(AutoDriveSim, AThreeByThreeMosaicVisitsItsNineFieldsInOrder) {
  test::TempDir dir;
  Rig r(dir.path());
  ASSERT_TRUE(r.connected);
  ASSERT_FALSE(r.Handshake());
  Reference(r);
  EXPECT_NEAR(stepNS, 18 * kArcmin, 1e-9);  // CcdSizeV
  EXPECT_NEAR(stepEW * std::cos(refDec), 24 * kArcmin, 1e-9);
  // Exposure 20 s, transfer 10 s, slew 30 s: a field every 60 s. Rows to
  // the north.
  AutoDrvFields f = Fields(kAutoMosaic, 20, 10, 30);
  f.dc2dir = 0;
  ASSERT_TRUE(r.RunUntil([&] { return r.Now() == "23:30:00"; }, 3600));
  const std::vector<bool> before = r.Enabled();
  StartAt5(r, f);
  ASSERT_TRUE(r.RunUntil([&] { return r.shell->AutoDriveState() == AutoDriveHold::Off; }, 700));

  // The fields, row by row; the first is the reference the run starts on.
  const int ew[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  const int ns[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  ASSERT_EQ(r.opener.opened.size(), 18u);
  for (int m = 0; m < 9; ++m) {
    SCOPED_TRACE("field " + std::to_string(m + 1));
    const Opened& get = r.opener.opened[static_cast<std::size_t>(2 * m)];
    const Opened& save = r.opener.opened[static_cast<std::size_t>(2 * m + 1)];
    EXPECT_EQ(get.file, "GetImage.kmr");
    EXPECT_EQ(save.file, "SaveImage.kmr");
    // At the start, then 60 s a field; the save 20 s after the image.
    EXPECT_EQ(get.time, m == 0 ? At(5) : At(60 * m));
    EXPECT_EQ(save.time, At(60 * m + 20));
    // The telescope stands on the field when its image is taken.
    EXPECT_FALSE(get.slewing);
    EXPECT_NEAR(AngleDiff(get.scopeRA, refRa + ew[m] * stepEW) * std::cos(refDec), 0, 0.5 * kArcmin);
    EXPECT_NEAR(get.scopeDC - (refDec + ns[m] * stepNS), 0, 0.5 * kArcmin);
  }
  // One record per slew, at the end of each field's transfer; then the end.
  const std::vector<std::string> lines = r.RunLines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines.front(), "自動運転開始");
  for (int n = 1; n <= 8; ++n) {
    ASSERT_TRUE(IsSlewRecord(lines[static_cast<std::size_t>(n)])) << lines[static_cast<std::size_t>(n)];
    EXPECT_EQ(RecordTime(lines[static_cast<std::size_t>(n)]), At(60 * n - 30));
    EXPECT_EQ(lines[static_cast<std::size_t>(n)].find("NG"), std::string::npos);
  }
  EXPECT_EQ(lines.back(), "自動運転終了");
  EXPECT_EQ(r.sink.messages, std::vector<std::string>{"自動運転を終了します！！"});
  // The end comes where the tenth field's step would be.
  EXPECT_EQ(r.Now(), At(60 * 9 - 30));
  // Every command as before the run.
  EXPECT_EQ(r.Enabled(), before);
}

TEST_F(AutoDriveSim, AReservationRunVisitsTheObjectsOfTheList) {
  test::SlewData data;
  Rig r(data.dir.path());
  ASSERT_TRUE(r.connected);
  // M1, Betelgeuse, Capella: all west of the meridian at 23:30.
  r.shell->reservations().Replace({"2 1", "1 2061", "1 1708"});
  r.shell->reservations().index = 2;
  r.shell->ReservationsChanged();
  // "予次" from the last entry: the first one.
  std::vector<std::string> told;
  const NextRsvOutcome first =
      r.shell->RsvNext([&](const std::string& m) { told.push_back(m); }, [](const std::string&) { return true; });
  ASSERT_TRUE(first.slewStarted);
  EXPECT_EQ(told, std::vector<std::string>{kMsgBackToFirst});
  ASSERT_TRUE(r.FinishSlew());

  StartAt5(r, Fields(kAutoReservation, 20, 10, 60));  // a field every 90 s
  EXPECT_EQ(r.sink.panels[3], "自動運転中（予約モード）");
  std::vector<std::pair<double, double>> targets;
  {
    std::lock_guard lock(r.shell->Lock());
    targets.emplace_back(r.shell->link()->state().targetRA, r.shell->link()->state().targetDC);
  }
  // Each slew's target, noted as it is sent.
  std::size_t records = r.shell->report().lines.size();
  ASSERT_TRUE(r.RunUntil(
      [&] {
        if (r.shell->report().lines.size() != records) {
          records = r.shell->report().lines.size();
          std::lock_guard lock(r.shell->Lock());
          if (IsSlewRecord(r.shell->report().lines.back()))
            targets.emplace_back(r.shell->link()->state().targetRA, r.shell->link()->state().targetDC);
        }
        return r.shell->AutoDriveState() == AutoDriveHold::Off;
      },
      400));
  ASSERT_EQ(targets.size(), 3u);
  ASSERT_EQ(r.opener.opened.size(), 6u);
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE("object " + std::to_string(m + 1));
    const Opened& get = r.opener.opened[static_cast<std::size_t>(2 * m)];
    EXPECT_EQ(get.file, "GetImage.kmr");
    EXPECT_EQ(r.opener.opened[static_cast<std::size_t>(2 * m + 1)].file, "SaveImage.kmr");
    EXPECT_EQ(get.time, m == 0 ? At(5) : At(90 * m));
    EXPECT_EQ(r.opener.opened[static_cast<std::size_t>(2 * m + 1)].time, At(90 * m + 20));
    EXPECT_FALSE(get.slewing);
    const auto [ra, dec] = targets[static_cast<std::size_t>(m)];
    EXPECT_NEAR(AngleDiff(get.scopeRA, ra) * std::cos(dec), 0, 0.5 * kArcmin);
    EXPECT_NEAR(get.scopeDC - dec, 0, 0.5 * kArcmin);
  }
  const std::vector<std::string> lines = r.RunLines();
  // Steps at the end of each object's transfer (30 s after the start, then
  // every 90 s); the end where the third step would be.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(RecordTime(lines[1]), At(30));
  EXPECT_EQ(lines[1].substr(15, 7), "BSC2061");
  EXPECT_EQ(RecordTime(lines[2]), At(120));
  EXPECT_EQ(lines[2].substr(15, 7), "BSC1708");
  EXPECT_EQ(lines.back(), "自動運転終了");
  EXPECT_EQ(r.Now(), At(210));
  // The list's message is not shown during a run.
  EXPECT_EQ(r.sink.messages, std::vector<std::string>{"自動運転を終了します！！"});
}

TEST_F(AutoDriveSim, APauseOfTenMinutesDelaysEverythingByTenMinutes) {
  test::TempDir dir;
  Rig r(dir.path());
  ASSERT_TRUE(r.connected);
  Reference(r);
  AutoDrvFields f = Fields(kAutoMosaic, 20, 10, 30);
  f.shft2Max = 1;  // one row of three fields
  StartAt5(r, f);
  // Paused 15 s after the first step (23:30:45), for ten minutes.
  ASSERT_TRUE(r.RunUntil([&] { return r.Now() == At(45); }, 60));
  r.shell->AutoDrivePause(r.sink);
  EXPECT_EQ(r.sink.panels[3], "自動運転を一時停止します");
  const std::size_t before = r.opener.opened.size();
  const std::size_t lines = r.shell->report().lines.size();
  for (int i = 0; i < 600; ++i) r.Second();
  EXPECT_EQ(r.opener.opened.size(), before);
  EXPECT_EQ(r.shell->report().lines.size(), lines);
  // The mount kept tracking the second field.
  {
    std::lock_guard lock(r.shell->Lock());
    const TelescopeState& s = r.shell->link()->state();
    EXPECT_NEAR(AngleDiff(s.scopeRA, refRa + stepEW) * std::cos(refDec), 0, 0.5 * kArcmin);
    EXPECT_NEAR(s.scopeDC - refDec, 0, 0.5 * kArcmin);
  }
  r.shell->AutoDrivePause(r.sink);
  EXPECT_EQ(r.sink.panels[3], "自動運転中");
  ASSERT_TRUE(r.RunUntil([&] { return r.shell->AutoDriveState() == AutoDriveHold::Off; }, 300));

  // Without the pause: images at 5, 60, 120 s, saves 20 s later, steps at
  // 30 and 90 s, the end at 150 s. Everything after the pause is 600 s later.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GetImage.kmr", At(5)},         {"SaveImage.kmr", At(20)},       {"GetImage.kmr", At(600 + 60)},
      {"SaveImage.kmr", At(600 + 80)}, {"GetImage.kmr", At(600 + 120)}, {"SaveImage.kmr", At(600 + 140)}};
  ASSERT_EQ(r.opener.opened.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.opener.opened[i].file, expected[i].first) << i;
    EXPECT_EQ(r.opener.opened[i].time, expected[i].second) << i;
  }
  const std::vector<std::string> run = r.RunLines();
  ASSERT_EQ(run.size(), 4u);
  EXPECT_EQ(RecordTime(run[1]), At(30));
  EXPECT_EQ(RecordTime(run[2]), At(600 + 90));
  EXPECT_EQ(run.back(), "自動運転終了");
  EXPECT_EQ(r.Now(), At(600 + 150));
}

TEST_F(AutoDriveSim, ALinkHangUpMidRunStopsTheRunAndSaysSoInTheReport) {
  test::TempDir dir;
  Rig r(dir.path());
  ASSERT_TRUE(r.connected);
  Reference(r);
  StartAt5(r, Fields(kAutoMosaic, 20, 10, 30));
  // After the second field's image, the mount goes away.
  ASSERT_TRUE(r.RunUntil([&] { return r.Now() == At(70); }, 80));
  ASSERT_EQ(r.opener.opened.size(), 3u);
  r.m.server.HangUp();
  // The receive thread finds the device gone (waited for, however long the
  // machine takes); the next cycle closes the link.
  bool lost = false;
  for (int i = 0; i < 20000 && !lost; ++i) {
    {
      std::lock_guard lock(r.shell->Lock());
      lost = r.shell->link()->LostPending();
    }
    if (!lost) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(lost);
  r.Second();
  EXPECT_EQ(r.shell->AutoDriveState(), AutoDriveHold::Off);
  EXPECT_FALSE(r.shell->LinkOpen());
  EXPECT_EQ(r.sink.messages, std::vector<std::string>{"通信が切断されたため自動運転を中止します"});
  const std::vector<std::string> run = r.RunLines();
  ASSERT_GE(run.size(), 3u);
  EXPECT_EQ(run[run.size() - 2], "通信が切断されたため自動運転を中止します");
  EXPECT_EQ(run.back(), "自動運転終了");
  // Nothing more is opened or slewed to.
  const std::size_t opened = r.opener.opened.size();
  for (int i = 0; i < 120; ++i) r.Second();
  EXPECT_EQ(r.opener.opened.size(), opened);
  EXPECT_EQ(r.RunLines().size(), run.size());
}

}  // namespace
}  // namespace zib
