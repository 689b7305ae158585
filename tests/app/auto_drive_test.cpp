// Automatic operation: the dialog's values and spins, the timing of a run in
// ten-second windows, the mosaic's order of fields, the camera batches, the
// commands held and given back, and the start checks, pause and stop through
// the shell (with a scripted LX200 link and a fake document opener).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/auto_drive.h"
#include "app/link_settings.h"
#include "app/shell.h"
#include "fakes.h"
#include "platform/document_opener.h"
#include "temp_dir.h"
#include "tests/control/link_fakes.h"

namespace zib {
namespace {

constexpr double kPiD = std::numbers::pi;
constexpr double kArcmin = kPiD / 180 / 60;

// Records what it was asked to open; answers as told.
class FakeOpener final : public IDocumentOpener {
 public:
  bool registered = true;
  bool openOk = true;
  std::vector<std::filesystem::path> asked, opened;
  bool HasApplication(const std::filesystem::path& d) override {
    asked.push_back(d);
    return registered;
  }
  bool Open(const std::filesystem::path& d) override {
    if (!openOk) return false;
    opened.push_back(d);
    return true;
  }
};

// Panels, messages and refreshes, as the window would get them.
class MessageSink final : public IUiSink {
 public:
  struct Message {
    std::string caption, text;
    MsgIcon icon;
  };
  std::string panels[4];
  std::vector<Message> messages;
  int refreshes = 0;
  void SetStatusPanel(int panel, const std::string& text) override { panels[panel] = text; }
  void Repaint() override {}
  void RefreshCommands() override { ++refreshes; }
  void ShowMessage(const std::string& caption, const std::string& text, MsgIcon icon) override {
    messages.push_back({caption, text, icon});
  }
  void CloseProgress(bool) override {}
  void Post(std::function<void()> fn) override { fn(); }
};

// ------------------------------------------------------------ the dialog

TEST(AutoDrvDialog, FilledFromTheParametersWithTimesInSecondsAndPassesAsIndices) {
  AutoDrvModel m;
  m.FormShow(AutoDriveParams{});
  const AutoDrvFields& f = m.fields();
  EXPECT_EQ(f.mode, kAutoMosaic);
  EXPECT_EQ(f.path1Index, 0);
  EXPECT_EQ(f.path2Index, 0);
  EXPECT_EQ(f.ra2dir, 1);  // "西"
  EXPECT_EQ(f.dc2dir, 0);  // "北"
  EXPECT_EQ(f.shft2Max, 3);
  EXPECT_TRUE(f.ccdCntl);
  EXPECT_FALSE(f.testMode);
  EXPECT_EQ(m.ExposureText(), "  60");
  EXPECT_EQ(m.TransferText(), "  20");
  EXPECT_EQ(m.SlewTimeText(), "  30");
  EXPECT_TRUE(m.MosaicControlsEnabled());
  m.fields().mode = kAutoReservation;
  EXPECT_FALSE(m.MosaicControlsEnabled());

  AutoDriveParams p;
  p.passes1 = 3;
  p.passes2 = 2;
  p.exposure = 360;
  AutoDrvModel m2;
  m2.FormShow(p);
  EXPECT_EQ(m2.fields().path1Index, 2);
  EXPECT_EQ(m2.fields().path2Index, 1);
  EXPECT_EQ(m2.ExposureText(), "3600");
}

TEST(AutoDrvDialog, SpinButtonsStepAndStopAtTheEnds) {
  struct Case {
    const char* name;
    void (AutoDrvModel::*spin)(bool);
    int AutoDrvFields::*field;
    int min, max, step;
  };
  const Case cases[] = {
      {"exposure", &AutoDrvModel::SpinExposure, &AutoDrvFields::expSec, 10, 3600, 10},
      {"transfer", &AutoDrvModel::SpinTransfer, &AutoDrvFields::trnSec, 10, 120, 10},
      {"slew", &AutoDrvModel::SpinSlewTime, &AutoDrvFields::drvSec, 20, 300, 10},
      {"moves", &AutoDrvModel::SpinMoves, &AutoDrvFields::shft2Max, 1, 99, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoDrvModel m;
    m.FormShow(AutoDriveParams{});
    m.fields().*c.field = c.min + c.step;
    (m.*c.spin)(false);
    EXPECT_EQ(m.fields().*c.field, c.min);
    (m.*c.spin)(false);
    EXPECT_EQ(m.fields().*c.field, c.min);
    (m.*c.spin)(true);
    EXPECT_EQ(m.fields().*c.field, c.min + c.step);
    m.fields().*c.field = c.max - c.step;
    (m.*c.spin)(true);
    EXPECT_EQ(m.fields().*c.field, c.max);
    (m.*c.spin)(true);
    EXPECT_EQ(m.fields().*c.field, c.max);
  }
}

// ------------------------------------------------------------- the timing

// The events of the first windows of a run, as text: G GetImage, S
// SaveImage, > step, . nothing.
std::string Events(AutoDriveClock& c, int windows) {
  std::string out;
  for (int i = 0; i < windows; ++i) {
    switch (c.Window()) {
      case AutoDriveEvent::GetImage: out += 'G'; break;
      case AutoDriveEvent::SaveImage: out += 'S'; break;
      case AutoDriveEvent::Step: out += '>'; break;
      case AutoDriveEvent::None: out += '.'; break;
    }
  }
  return out;
}

TEST(AutoDriveTiming, TheShortestAndTheLongestCycles) {
  // 10 + 10 + 20 s: cycle length 4. The counter starts at the slew time (the
  // first field is reached), the exposure's end saves, the transfer's end
  // steps, the slew time after the step takes the next image.
  AutoDriveClock shortest;
  shortest.Start(1, 1, 2);
  EXPECT_EQ(shortest.length(), 4);
  EXPECT_EQ(shortest.counter(), 2);
  EXPECT_EQ(Events(shortest, 10), "S>.GS>.GS>");

  // 3600 + 120 + 300 s: cycle length 402.
  AutoDriveClock longest;
  longest.Start(360, 12, 30);
  EXPECT_EQ(longest.length(), 402);
  const std::string e = Events(longest, 402 + 372);
  EXPECT_EQ(e.find('S'), 359u);            // 3600 s after the start
  EXPECT_EQ(e.find('>'), 371u);            // + 120 s
  EXPECT_EQ(e.find('G'), 371u + 30);       // + 300 s
  EXPECT_EQ(e.find('>', 372), 371u + 402);  // one cycle later
  EXPECT_EQ(std::count(e.begin(), e.end(), 'S'), 2);
}

// --------------------------------------------------------------- the mosaic

struct Offset {
  int ew, ns;  // steps east and north of the reference
  std::string name;
  bool operator==(const Offset&) const = default;
};

std::vector<Offset> Walk(const MosaicPattern& p, FieldShiftCounters c = {}) {
  std::vector<Offset> out;
  for (int i = 0; i < 200; ++i) {
    const MosaicField f = NextMosaicField(c, p);
    if (f.complete) break;
    double dra = f.ra - p.refRa;
    if (dra > kPiD) dra -= 2 * kPiD;
    if (dra < -kPiD) dra += 2 * kPiD;
    const int ew = static_cast<int>(std::lround(dra / p.stepEW));
    const int ns = static_cast<int>(std::lround((f.dec - p.refDec) / p.stepNS));
    out.push_back({ew, ns, f.recordName.substr(0, 3)});
  }
  return out;
}

MosaicPattern Pattern(int direction) {
  MosaicPattern p;
  p.direction = direction;
  p.refRa = 1.0;
  p.refDec = 0.5;
  p.stepNS = 24 * kArcmin;
  p.stepEW = 36 * kArcmin / std::cos(p.refDec);
  return p;
}

TEST(AutoDriveMosaic, ThreeByThreeFromTheReferenceRowByRow) {
  // The first direction east, rows moving north: the field after the
  // reference (which the run starts on) are the rest of the first row, then
  // each row from its western end.
  MosaicPattern p = Pattern(2);
  p.dc2dir = 0;
  const std::vector<Offset> expected = {{1, 0, "  *"}, {2, 0, "  *"}, {0, 1, " **"}, {1, 1, "  *"},
                                        {2, 1, "  *"}, {0, 2, " **"}, {1, 2, "  *"}, {2, 2, "  *"}};
  EXPECT_EQ(Walk(p), expected);
  EXPECT_EQ(MosaicFieldCount(p), 9);
}

TEST(AutoDriveMosaic, SensesPassesAndDirections) {
  struct Case {
    const char* name;
    int direction, count, passes1, passes2, moves2, ra2dir, dc2dir;
    std::vector<Offset> fields;
  };
  const std::vector<Case> cases = {
      // First direction north, second west: RA decreases row by row.
      {"north then west", 0, 2, 1, 1, 2, 1, 0, {{0, 1, "  *"}, {-1, 0, " **"}, {-1, 1, "  *"}}},
      // South, then east.
      {"south then east", 1, 2, 1, 1, 2, 0, 0, {{0, -1, "  *"}, {1, 0, " **"}, {1, -1, "  *"}}},
      // West then south; each row passed twice.
      {"rows twice", 3, 2, 2, 1, 2, 1, 1,
       {{-1, 0, "  *"}, {0, 0, "***"}, {-1, 0, "  *"}, {0, -1, " **"}, {-1, -1, "  *"}, {0, -1, " **"}, {-1, -1, "  *"}}},
      // The whole mosaic twice: back to the reference in between.
      {"mosaic twice", 2, 2, 1, 2, 1, 1, 0, {{1, 0, "  *"}, {0, 0, "***"}, {1, 0, "  *"}}},
      // One field only: nothing after the reference.
      {"single field", 2, 1, 1, 1, 1, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MosaicPattern p = Pattern(c.direction);
    p.count = c.count;
    p.passes1 = c.passes1;
    p.passes2 = c.passes2;
    p.moves2 = c.moves2;
    p.ra2dir = c.ra2dir;
    p.dc2dir = c.dc2dir;
    EXPECT_EQ(Walk(p), c.fields);
    EXPECT_EQ(static_cast<int>(c.fields.size()) + 1, MosaicFieldCount(p));
  }
}

TEST(AutoDriveMosaic, RowsPastThePoleStopThereAndRightAscensionWraps) {
  MosaicPattern p = Pattern(2);
  p.refDec = kPiD / 2 - 30 * kArcmin;
  p.refRa = 2 * kPiD - 10 * kArcmin;
  p.stepEW = 36 * kArcmin;
  p.count = 2;
  p.moves2 = 3;
  FieldShiftCounters c;
  const MosaicField first = NextMosaicField(c, p);  // one step east: past 24h
  EXPECT_NEAR(first.ra, 26 * kArcmin, 1e-12);
  NextMosaicField(c, p);
  NextMosaicField(c, p);
  const MosaicField third = NextMosaicField(c, p);  // second row up: 48' north of the reference
  EXPECT_DOUBLE_EQ(third.dec, kPiD / 2);
}

// ------------------------------------------------------------ the camera

TEST(CameraBatches, OpenTheDocumentInTheProgramsFolderOrSayWhy) {
  test::TempDir dir;
  FakeOpener opener;
  // Nothing there: the message, nothing opened.
  EXPECT_EQ(LaunchCameraBatch(&opener, dir.path(), CameraBatch::GetImage), kMsgNoGetImageBatch);
  EXPECT_EQ(LaunchCameraBatch(&opener, dir.path(), CameraBatch::SaveImage), kMsgNoSaveImageBatch);
  EXPECT_TRUE(opener.opened.empty());
  test::WriteFile(dir.path() / "GetImage.kmr", "x");
  test::WriteFile(dir.path() / "SaveImage.kmr", "x");
  EXPECT_EQ(LaunchCameraBatch(&opener, dir.path(), CameraBatch::GetImage), "");
  EXPECT_EQ(LaunchCameraBatch(&opener, dir.path(), CameraBatch::SaveImage), "");
  EXPECT_EQ(opener.opened,
            (std::vector<std::filesystem::path>{dir.path() / "GetImage.kmr", dir.path() / "SaveImage.kmr"}));
  // The desktop refuses.
  opener.openOk = false;
  EXPECT_EQ(LaunchCameraBatch(&opener, dir.path(), CameraBatch::GetImage), kMsgGetImageFailed);
  EXPECT_EQ(LaunchCameraBatch(&opener, dir.path(), CameraBatch::SaveImage), kMsgSaveImageFailed);
  EXPECT_EQ(LaunchCameraBatch(nullptr, dir.path(), CameraBatch::GetImage), kMsgGetImageFailed);
}

// ------------------------------------------------------------ the commands

std::vector<CmdState> AllStates(const CommandModel& m) {
  std::vector<CmdState> v;
  for (int i = 0; i < kCmdCount; ++i) v.push_back(m.State(static_cast<Cmd>(i)));
  return v;
}

bool SameStates(const std::vector<CmdState>& a, const std::vector<CmdState>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].enabled != b[i].enabled || a[i].visible != b[i].visible || a[i].checked != b[i].checked) {
      ADD_FAILURE() << Info(static_cast<Cmd>(i)).name;
      return false;
    }
  }
  return true;
}

TEST(AutoDriveCommands, HeldThroughTheRunAndGivenBack) {
  CommandModel m;
  m.SetViewMode(kViewEquatorial);
  m.LinkOpened(kScopeDave, kMountGerman);
  m.SetPositionKnown(true);
  m.SetReservationCount(3);
  m.SetMovingObjectChosen(true);
  m.SetRealTime(false);  // the time commands as they would be without the link's hold
  EXPECT_TRUE(m.Enabled(Cmd::MenuAutoDrive));
  EXPECT_FALSE(m.Enabled(Cmd::MenuAutoDrivePause));
  const std::vector<CmdState> before = AllStates(m);
  const bool timeMenuBefore = m.MenuEnabled(kMenuTime);

  m.SetAutoDrive(AutoDriveHold::Dialog);
  const Cmd held[] = {Cmd::MenuGetImage,        Cmd::MenuSaveImage,        Cmd::MenuDeliver,
                      Cmd::MenuSync,            Cmd::MenuLearnDrvErr,      Cmd::MenuShift,
                      Cmd::MenuTrkMoveObj,      Cmd::MenuRevPos,           Cmd::SpeedButtonSetTime,
                      Cmd::SpeedButtonTimeSet,  Cmd::SpeedButtonResetTime, Cmd::SpeedButtonRealTime,
                      Cmd::SpeedButtonDeliver,  Cmd::SpeedButtonSync,      Cmd::SpeedButtonManual,
                      Cmd::SpeedButtonShift,    Cmd::SpeedButtonResetPos,  Cmd::SpeedButtonRsvNext};
  for (Cmd c : held) EXPECT_FALSE(m.Enabled(c)) << Info(c).name;
  EXPECT_FALSE(m.MenuEnabled(kMenuTime));
  EXPECT_TRUE(m.Checked(Cmd::MenuAutoDrive));
  EXPECT_FALSE(m.Enabled(Cmd::MenuAutoDrivePause));  // not while the dialog is open
  // What the run does not touch.
  for (Cmd c : {Cmd::MenuDisconnect, Cmd::MenuLoadRsv, Cmd::MenuDispLog, Cmd::SpeedButtonZoomIn})
    EXPECT_EQ(m.Enabled(c), before[static_cast<std::size_t>(c)].enabled) << Info(c).name;

  m.SetAutoDrive(AutoDriveHold::Running);
  for (Cmd c : held) EXPECT_FALSE(m.Enabled(c)) << Info(c).name;
  EXPECT_TRUE(m.Enabled(Cmd::MenuAutoDrive));
  EXPECT_TRUE(m.Enabled(Cmd::MenuAutoDrivePause));
  EXPECT_FALSE(m.Checked(Cmd::MenuAutoDrivePause));

  // Paused: "自動運転(&A)..." cannot be chosen.
  m.SetAutoDrive(AutoDriveHold::Paused);
  EXPECT_FALSE(m.Enabled(Cmd::MenuAutoDrive));
  EXPECT_TRUE(m.Checked(Cmd::MenuAutoDrive));
  EXPECT_TRUE(m.Enabled(Cmd::MenuAutoDrivePause));
  EXPECT_TRUE(m.Checked(Cmd::MenuAutoDrivePause));
  for (Cmd c : held) EXPECT_FALSE(m.Enabled(c)) << Info(c).name;

  m.SetAutoDrive(AutoDriveHold::Running);
  EXPECT_TRUE(m.Enabled(Cmd::MenuAutoDrive));
  m.SetAutoDrive(AutoDriveHold::Off);
  EXPECT_TRUE(SameStates(AllStates(m), before));
  EXPECT_EQ(m.MenuEnabled(kMenuTime), timeMenuBefore);
}

TEST(AutoDriveCommands, OnlyWithTheLinkOpen) {
  CommandModel m;
  EXPECT_FALSE(m.Enabled(Cmd::MenuAutoDrive));
  m.LinkOpened(kScopeLx200, kMountGerman);
  EXPECT_TRUE(m.Enabled(Cmd::MenuAutoDrive));
  m.LinkClosed();
  EXPECT_FALSE(m.Enabled(Cmd::MenuAutoDrive));
}

// ------------------------------------------------------------- the opener

TEST(XdgOpener, TheTypeFromTheGlobsAndTheApplicationFromXdgMime) {
  const std::string globs =
      "# comment\n"
      "50:text/plain:*.txt\n"
      "50:application/x-kmr:*.kmr\n"
      "60:application/x-kmr-batch:getimage.kmr\n"
      "50:text/x-c:*.C:cs\n";
  EXPECT_EQ(MimeTypeFromGlobs2(globs, "SaveImage.kmr").type, "application/x-kmr");
  EXPECT_EQ(MimeTypeFromGlobs2(globs, "SAVEIMAGE.KMR").type, "application/x-kmr");
  EXPECT_EQ(MimeTypeFromGlobs2(globs, "GetImage.kmr").type, "application/x-kmr-batch");  // the higher weight
  EXPECT_EQ(MimeTypeFromGlobs2(globs, "a.c").type, "");  // case-sensitive pattern
  EXPECT_EQ(MimeTypeFromGlobs2(globs, "a.C").type, "text/x-c");
  EXPECT_EQ(MimeTypeFromGlobs2(globs, "GetImage.kmrx").type, "");

  test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "user" / "mime");
  std::filesystem::create_directories(dir.path() / "system" / "mime");
  test::WriteFile(dir.path() / "system" / "mime" / "globs2", "50:application/x-kmr:*.kmr\n");
  std::vector<std::vector<std::string>> ran, launched;
  std::string defaultApp = "camera.desktop\n";
  XdgDocumentOpener::Programs programs;
  programs.read = [&](const std::vector<std::string>& argv, std::string& out) {
    ran.push_back(argv);
    out = defaultApp;
    return true;
  };
  programs.launch = [&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  };
  XdgDocumentOpener opener({dir.path() / "user", dir.path() / "system"}, programs);
  const std::filesystem::path doc = dir.path() / "GetImage.kmr";  // need not exist
  EXPECT_TRUE(opener.HasApplication(doc));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], (std::vector<std::string>{"xdg-mime", "query", "default", "application/x-kmr"}));
  defaultApp = "\n";
  EXPECT_FALSE(opener.HasApplication(doc));
  // An undeclared type asks nobody.
  EXPECT_FALSE(opener.HasApplication(dir.path() / "GetImage.bat"));
  EXPECT_EQ(ran.size(), 2u);
  EXPECT_TRUE(opener.Open(doc));
  EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", doc.string()}}));
}

TEST(XdgOpener, ProgramsRunAndAreRead) {
  std::string out;
  EXPECT_TRUE(RunAndRead({"sh", "-c", "printf 'camera.desktop\\n'"}, out));
  EXPECT_EQ(out, "camera.desktop\n");
  EXPECT_FALSE(RunAndRead({"sh", "-c", "exit 3"}, out));
  EXPECT_FALSE(RunAndRead({"zib-no-such-program-here"}, out));
  EXPECT_FALSE(Launch({"zib-no-such-program-here"}));
  EXPECT_TRUE(Launch({"true"}));
}

// ------------------------------------------------------------- the shell

class ShellAutoDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalDateTime t;
    t.year = 2025, t.month = 1, t.day = 15, t.hour = 23, t.minute = 30, t.second = 5;
    clock.Set(t);
    shell = std::make_unique<Shell>(store, clock, dir.path());
    shell->Create();
    shell->FirstShow();
    shell->pause = [](int) {};
    shell->SetDocumentOpener(&opener);
    sh = std::make_shared<test::FakeTransport::Shared>();
    shell->SetTransportOpener([this](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> {
      return std::make_unique<test::FakeTransport>(sh);
    });
    test::WriteFile(dir.path() / "GetImage.kmr", "batch");
    test::WriteFile(dir.path() / "SaveImage.kmr", "batch");
  }
  void Connect() {
    ConnectRequest r;
    r.conn.port = "/dev/ttyACM0";
    r.ctl = ControllerSettingsFrom(shell->settings());
    r.ctl.TargetScope = kScopeLx200;
    ASSERT_TRUE(shell->Connect(r, sink));
  }
  // A slew from the slew dialog, by coordinates (apparent place) at an hour
  // angle: the reference position.
  void SlewToReference(double hourAngle = 0.3, const char* dec = "+30:00.0", int repeat = 3,
                       const char* northSouth = "18") {
    MoveParmModel model;
    model.Show(shell->DeliverState(), shell->reservations());
    model.objId = "ref";
    model.epochItem = 1;
    model.shftMax = std::to_string(repeat);
    model.direction = 2;  // rows run east
    model.qtyNS = northSouth;
    {
      std::lock_guard lock(shell->Lock());
      shell->settings().EpochMode = true;
      const double ra = std::fmod(shell->context().LocalSidereal - hourAngle + 2 * kPiD, 2 * kPiD);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02d:%05.2f", static_cast<int>(ra * 12 / kPiD),
                    std::fmod(ra * 12 / kPiD, 1.0) * 60);
      model.ra = buf;
    }
    model.dc = dec;
    ASSERT_TRUE(shell->DeliverSet(model));
    shell->ApplyDeliver(model.Result(), [](const std::string&) { return true; });
    Shell::GotoUi ui;
    ui.showProgress = [](const ProgressTexts&) { return true; };
    shell->RunPendingGoto(ui);
  }
  // Seconds of the computer's clock, each with its cycle.
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) {
      clock.Set(ZoneTimeFromUtc(clock.Now(), 1.0 / 3600));
      shell->Tick(sink);
    }
  }
  std::vector<CmdState> States() {
    std::lock_guard lock(shell->Lock());
    return AllStates(shell->commands());
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> v;
    for (const auto& m : sink.messages) v.push_back(m.text);
    return v;
  }

  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  MessageSink sink;
  FakeOpener opener;
  std::unique_ptr<Shell> shell;
  std::shared_ptr<test::FakeTransport::Shared> sh;
};

TEST_F(ShellAutoDriveTest, CancelGivesEveryCommandBack) {
  Connect();
  SlewToReference();
  const std::vector<CmdState> before = States();
  const AutoDriveParams p = shell->AutoDriveBegin();
  EXPECT_EQ(p.exposure, 6);
  EXPECT_FALSE(shell->commands().Enabled(Cmd::SpeedButtonShift));
  EXPECT_TRUE(shell->commands().Checked(Cmd::MenuAutoDrive));
  shell->AutoDriveCancel();
  EXPECT_TRUE(SameStates(States(), before));
  EXPECT_EQ(shell->AutoDriveState(), AutoDriveHold::Off);
  EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ShellAutoDriveTest, RefusalsLeaveTheModeOffAndTheCommandsAsBefore) {
  struct Case {
    const char* name;
    int mode;
    std::vector<std::string> reservations;
    bool reference;
    const char* message;
  };
  const Case cases[] = {
      {"one reservation entry", kAutoReservation, {"8 4"}, true, kMsgNoReservations},
      {"no reservation entry", kAutoReservation, {}, true, kMsgNoReservations},
      {"no reference point", kAutoMosaic, {"8 4", "8 5"}, false, kMsgNoReferencePoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Connect();
    if (c.reference) SlewToReference();
    shell->reservations().Replace(c.reservations);
    shell->ReservationsChanged();
    const std::vector<CmdState> before = States();
    const std::size_t lines = shell->report().lines.size();
    shell->AutoDriveBegin();
    AutoDrvFields f = AutoDrvFieldsOf(AutoDriveParams{});
    f.mode = c.mode;
    EXPECT_FALSE(shell->AutoDriveStart(f, sink));
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(sink.messages[0].caption, "確認");
    EXPECT_EQ(shell->AutoDriveState(), AutoDriveHold::Off);
    EXPECT_TRUE(SameStates(States(), before));
    EXPECT_EQ(shell->report().lines.size(), lines);
    EXPECT_TRUE(opener.opened.empty());
    sink.messages.clear();
  }
}

TEST_F(ShellAutoDriveTest, StartPauseAndStop) {
  Connect();
  SlewToReference();
  const std::vector<CmdState> before = States();
  shell->AutoDriveBegin();
  AutoDrvFields f = AutoDrvFieldsOf(AutoDriveParams{});
  f.path1Index = 1;
  f.shft2Max = 5;
  f.expSec = 100;
  ASSERT_TRUE(shell->AutoDriveStart(f, sink));
  EXPECT_TRUE(sink.messages.empty());
  EXPECT_EQ(sink.panels[3], "自動運転中（モザイクモード）");
  EXPECT_EQ(shell->report().lines.back(), "自動運転開始");
  const AutoDriveParams p = shell->AutoDriveParameters();
  EXPECT_EQ(p.passes1, 2);
  EXPECT_EQ(p.moves2, 5);
  EXPECT_EQ(p.exposure, 10);
  EXPECT_EQ(shell->AutoDriveCounter(), 3);  // the slew time
  // The first field's exposure starts at once.
  EXPECT_EQ(opener.opened, std::vector<std::filesystem::path>{dir.path() / "GetImage.kmr"});
  EXPECT_TRUE(shell->commands().Enabled(Cmd::MenuAutoDrivePause));

  shell->AutoDrivePause(sink);
  EXPECT_EQ(sink.panels[3], "自動運転を一時停止します");
  EXPECT_FALSE(shell->commands().Enabled(Cmd::MenuAutoDrive));
  shell->AutoDriveStop(sink);  // not while paused
  EXPECT_EQ(shell->AutoDriveState(), AutoDriveHold::Paused);
  shell->AutoDrivePause(sink);
  EXPECT_EQ(sink.panels[3], "自動運転中");
  EXPECT_TRUE(shell->commands().Enabled(Cmd::MenuAutoDrive));

  shell->AutoDriveStop(sink);
  EXPECT_EQ(Messages(), std::vector<std::string>{"自動運転を終了します！！"});
  EXPECT_EQ(sink.messages[0].caption, "確認");
  EXPECT_EQ(sink.panels[3], "");
  EXPECT_EQ(shell->report().lines.back(), "自動運転終了");
  EXPECT_TRUE(SameStates(States(), before));
  EXPECT_FALSE(shell->commands().Enabled(Cmd::MenuAutoDrivePause));
}

TEST_F(ShellAutoDriveTest, TheDialogsShortestAndLongestTimesGiveCycleLengthsFourAndFourHundredTwo) {
  struct Case {
    int exp, trn, drv, length;
  };
  for (const Case& c : {Case{10, 10, 20, 4}, Case{3600, 120, 300, 402}}) {
    SCOPED_TRACE(c.length);
    SetUp();
    Connect();
    SlewToReference();
    shell->AutoDriveBegin();
    AutoDrvFields f = AutoDrvFieldsOf(AutoDriveParams{});
    f.expSec = c.exp;
    f.trnSec = c.trn;
    f.drvSec = c.drv;
    ASSERT_TRUE(shell->AutoDriveStart(f, sink));
    EXPECT_EQ(shell->AutoDriveParameters().CycleLength(), c.length);
    EXPECT_EQ(shell->AutoDriveCounter(), c.drv / 10);
    // The next dialog shows the times taken.
    const AutoDrvFields again = AutoDrvFieldsOf(shell->AutoDriveParameters());
    EXPECT_EQ(again.expSec, c.exp);
    EXPECT_EQ(again.trnSec, c.trn);
    EXPECT_EQ(again.drvSec, c.drv);
  }
}

TEST_F(ShellAutoDriveTest, ACameraProgramThatIsNotInstalledOnlyUnlinksTheCamera) {
  Connect();
  SlewToReference();
  opener.registered = false;
  shell->AutoDriveBegin();
  ASSERT_TRUE(shell->AutoDriveStart(AutoDrvFieldsOf(AutoDriveParams{}), sink));
  EXPECT_EQ(Messages(), std::vector<std::string>{"カメラ制御はできません"});
  EXPECT_EQ(sink.messages[0].icon, MsgIcon::Warning);
  EXPECT_EQ(opener.asked, std::vector<std::filesystem::path>{dir.path() / "GetImage.kmr"});
  EXPECT_FALSE(shell->AutoDriveParameters().cameraLinked);
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_EQ(shell->AutoDriveState(), AutoDriveHold::Running);
}

TEST_F(ShellAutoDriveTest, TestModeLaunchesNoCamera) {
  Connect();
  SlewToReference();
  shell->AutoDriveBegin();
  AutoDrvFields f = AutoDrvFieldsOf(AutoDriveParams{});
  f.testMode = true;
  ASSERT_TRUE(shell->AutoDriveStart(f, sink));
  EXPECT_TRUE(opener.opened.empty());
  EXPECT_TRUE(shell->AutoDriveParameters().cameraLinked);
}

TEST_F(ShellAutoDriveTest, CameraCommandsWithoutTheirDocumentsLaunchNothing) {
  std::filesystem::remove(dir.path() / "GetImage.kmr");
  std::filesystem::remove(dir.path() / "SaveImage.kmr");
  EXPECT_EQ(shell->CameraCommand(CameraBatch::GetImage), "撮像制御バッチがありません");
  EXPECT_EQ(shell->CameraCommand(CameraBatch::SaveImage), "保存制御バッチがありません");
  EXPECT_TRUE(opener.opened.empty());
  test::WriteFile(dir.path() / "SaveImage.kmr", "batch");
  EXPECT_EQ(shell->CameraCommand(CameraBatch::SaveImage), "");
  EXPECT_EQ(opener.opened, std::vector<std::filesystem::path>{dir.path() / "SaveImage.kmr"});
}

TEST_F(ShellAutoDriveTest, ASlewThatWouldAskAnAltitudeQuestionIsNotMadeAndEndsTheRun) {
  Connect();
  // The reference on the meridian 5.2° above the horizon (latitude 35°),
  // one field a row, rows going south 1° apart: the second row is below 5°.
  SlewToReference(0.0, "-49:48.0", 1, "60");
  ASSERT_EQ(shell->report().lines.back().find("NG"), std::string::npos);
  shell->AutoDriveBegin();
  AutoDrvFields f = AutoDrvFieldsOf(AutoDriveParams{});
  f.dc2dir = 1;
  f.expSec = 10;
  f.trnSec = 10;
  f.drvSec = 20;
  ASSERT_TRUE(shell->AutoDriveStart(f, sink));
  Seconds(30);
  EXPECT_EQ(shell->AutoDriveState(), AutoDriveHold::Off);
  EXPECT_EQ(Messages(), std::vector<std::string>{"導入できないため自動運転を中止します"});
  const auto& lines = shell->report().lines;
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], "自動運転開始");
  EXPECT_EQ(lines[lines.size() - 3].substr(lines[lines.size() - 3].size() - 6), "    NG");
  EXPECT_EQ(lines[lines.size() - 2], "導入できないため自動運転を中止します");
  EXPECT_EQ(lines.back(), "自動運転終了");
  // Only the first field's image was taken.
  EXPECT_EQ(opener.opened.size(), 2u);  // its image and its save
}

TEST_F(ShellAutoDriveTest, ALinkThatClosesEndsTheRun) {
  Connect();
  SlewToReference();
  shell->AutoDriveBegin();
  ASSERT_TRUE(shell->AutoDriveStart(AutoDrvFieldsOf(AutoDriveParams{}), sink));
  shell->Disconnect();
  EXPECT_EQ(shell->AutoDriveState(), AutoDriveHold::Off);
  EXPECT_EQ(Messages(), std::vector<std::string>{"通信が切断されたため自動運転を中止します"});
  const auto& lines = shell->report().lines;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "通信が切断されたため自動運転を中止します");
  EXPECT_EQ(lines.back(), "自動運転終了");
}

}  // namespace
}  // namespace zib
