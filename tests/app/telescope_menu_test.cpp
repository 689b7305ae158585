#include "app/telescope_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/link_settings.h"
#include "app/shell.h"
#include "fakes.h"
#include "temp_dir.h"
#include "tests/control/link_fakes.h"

namespace zib {
namespace {

constexpr double kPi = std::numbers::pi;

// An E-DAVE2 that answers everything; an older one refuses the version query.
std::string Answer(const std::string& text, bool old) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', from)) {
    const std::string c = text.substr(from, at - from);
    from = at + 1;
    if (c == "GP") out += "GP#00000100#00000200#\r";
    else if (c == "ST") out += "STI##I###\r";
    else if (c == "VR") out += old ? "?\r" : "VR#EDAVE2-V2.1#\r";
    else out += "OK\r";
  }
  return out;
}

class TelescopeMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalDateTime t;
    t.year = 2024, t.month = 3, t.day = 20, t.hour = 21;
    clock.Set(t);
    shell = std::make_unique<Shell>(store, clock, dir.path());
    shell->Create();
    shell->pause = [](int) {};
    sh = std::make_shared<test::FakeTransport::Shared>();
    shell->SetTransportOpener([this](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> {
      return std::make_unique<test::FakeTransport>(sh);
    });
    menu = std::make_unique<TelescopeMenu>(*shell);
  }
  void Connect(int scope, bool old = false) {
    {
      std::lock_guard lk(sh->mu);
      sh->controller = [old](const std::string& t) { return Answer(t, old); };
    }
    ConnectRequest r;
    r.conn.port = "/dev/ttyACM0";
    r.ctl = ControllerSettingsFrom(shell->settings());
    r.ctl.TargetScope = scope;
    ASSERT_TRUE(shell->Connect(r, sink));
    for (int s = 1; s <= 7; ++s) Tick(s);
  }
  void Tick(int second) {
    LocalDateTime t = clock.Now();
    t.second = second;
    clock.Set(t);
    std::string a;
    {
      std::lock_guard lk(sh->mu);
      a.swap(sh->answers);
    }
    if (!a.empty() && shell->link()) shell->link()->AppendReceived(a);
    shell->Tick(sink);
  }
  std::vector<std::string> Writes() {
    std::lock_guard lk(sh->mu);
    std::vector<std::string> w = sh->writes;
    sh->writes.clear();
    return w;
  }
  static bool HasParameterCommand(const std::vector<std::string>& writes) {
    for (const std::string& w : writes)
      for (const char* p : {"PA#", "SL#", "BL#", "RD&"})
        if (w.find(p) != std::string::npos) return true;
    return false;
  }

  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::RecordingSink sink;
  std::unique_ptr<Shell> shell;
  std::shared_ptr<test::FakeTransport::Shared> sh;
  std::unique_ptr<TelescopeMenu> menu;
};

TEST_F(TelescopeMenuTest, ParameterTransferOnlyWhenTheControllerOffersIt) {
  for (bool old : {true, false}) {
    SetUp();
    Connect(kScopeEDave2, old);
    Writes();
    int32_t steps = 0;
    const std::optional<Ridid2Values> v = menu->Ridid2State(&steps);
    EXPECT_EQ(v.has_value(), !old) << old;
    Ridid2Values next;
    next.backlashDC = 12.5;
    menu->ApplyRidid2(next);
    for (int s = 10; s < 20; ++s) Tick(s);
    const std::vector<std::string> w = Writes();
    EXPECT_EQ(HasParameterCommand(w), !old) << old;
    if (!old) {
      ASSERT_FALSE(w.empty());
      EXPECT_EQ(w.front().substr(0, 3), "PA#");
      EXPECT_EQ(shell->settings().BacklashDC, 12.5);
    } else {
      EXPECT_EQ(shell->settings().BacklashDC, 0.0);
    }
    shell->Disconnect();
  }
}

TEST_F(TelescopeMenuTest, ArrowKeysMoveOnlyAConnectedEDave2) {
  // Not connected.
  EXPECT_FALSE(menu->KeyDown(MoveKey::Up, false).handled);
  Connect(kScopeLx200);
  Writes();
  EXPECT_FALSE(menu->KeyDown(MoveKey::Up, false).handled);
  EXPECT_FALSE(menu->KeyUp(MoveKey::Up).handled);
  EXPECT_TRUE(Writes().empty());
  shell->Disconnect();

  Connect(kScopeEDave2);
  {
    std::lock_guard lock(shell->Lock());
    shell->link()->state().ctl.ScopePos = 1;  // tube west
    shell->link()->state().ManualSpeed = 2;
  }
  Writes();
  EXPECT_TRUE(menu->KeyDown(MoveKey::Up, false).handled);
  EXPECT_TRUE(menu->KeyUp(MoveKey::Up).handled);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"DVDCR4\r", "SP1\r"}));
  // Shift+↑ at 300′ does nothing; the release still resumes.
  {
    std::lock_guard lock(shell->Lock());
    shell->link()->state().ctl.ScopeScale = 300;
  }
  EXPECT_FALSE(menu->KeyDown(MoveKey::Up, true).repaint);
  menu->KeyUp(MoveKey::Up);
  EXPECT_EQ(Writes(), (std::vector<std::string>{"SP1\r"}));
  EXPECT_TRUE(menu->KeyDown(MoveKey::Down, true).repaint);
  EXPECT_EQ(shell->settings().ScopeScale, 270);
  // Esc calls the cycle's abort while a goto is busy.
  int aborts = 0;
  menu->abortSlew = [&] { ++aborts; };
  {
    std::lock_guard lock(shell->Lock());
    shell->link()->state().gotoBusy = true;
    shell->link()->state().gotoDone = false;
  }
  menu->KeyDown(MoveKey::Escape, false);
  EXPECT_EQ(aborts, 1);
}

TEST_F(TelescopeMenuTest, LearningTogglesWithItsQuestionAndMessage) {
  menu->ApplyPntErr({0.001, 0.002, 0.003, 0.004}, false);
  test::ScriptedMessageBox box;
  menu->ToggleLearning(box);
  EXPECT_TRUE(shell->pointing().learning);
  EXPECT_TRUE(shell->commands().Checked(Cmd::MenuLearnDrvErr));
  EXPECT_EQ(shell->pointing().P1, 0.0);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].caption, "確認");
  EXPECT_EQ(box.shown[0].text, "自動導入＆同期処理を２回行って下さい");
  // No keeps it on; Yes stops.
  box.answers = {MsgAnswer::No};
  menu->ToggleLearning(box);
  EXPECT_TRUE(shell->pointing().learning);
  EXPECT_EQ(box.shown[1].caption, "Zib");
  EXPECT_EQ(box.shown[1].text, "導入エラーの学習を中止しますか？");
  EXPECT_EQ(box.shown[1].buttons, MsgButtons::YesNo);
  box.answers = {MsgAnswer::Yes};
  menu->ToggleLearning(box);
  EXPECT_FALSE(shell->pointing().learning);
  EXPECT_FALSE(shell->commands().Checked(Cmd::MenuLearnDrvErr));
  EXPECT_EQ(box.shown.size(), 3u);
}

TEST_F(TelescopeMenuTest, MechanicalErrorsGoToTheSettingsAndOnRegistrationToTheStore) {
  {
    RegistryKey k;
    k.WriteDword("ScopeScale", 90);
    store.key = k;
  }
  const int writesBefore = store.writes;
  EXPECT_FALSE(menu->ApplyPntErr({0.01, -0.02, 0.03, -0.04}, false).has_value());
  EXPECT_EQ(store.writes, writesBefore);
  EXPECT_EQ(shell->settings().PntErrP2, -0.02);
  EXPECT_EQ(menu->PntErrState(), (std::array<double, 4>{0.01, -0.02, 0.03, -0.04}));
  EXPECT_FALSE(menu->ApplyPntErr({0.05, 0, 0, 5 * kPi / 180}, true).has_value());
  ASSERT_TRUE(store.key.has_value());
  double p1 = 0, p4 = 0;
  int32_t scale = 0;
  EXPECT_EQ(store.key->ReadBinary8("PntErrP1", p1), RegRead::Ok);
  EXPECT_EQ(store.key->ReadBinary8("PntErrP4", p4), RegRead::Ok);
  EXPECT_EQ(store.key->ReadDword("ScopeScale", scale), RegRead::Ok);
  EXPECT_EQ(p1, 0.05);
  EXPECT_EQ(p4, 5 * kPi / 180);
  EXPECT_EQ(scale, 90) << "the other values of the key stay";
  store.failWrite = true;
  EXPECT_EQ(menu->ApplyPntErr({0, 0, 0, 0}, true), std::optional<std::string>("full"));
}

TEST_F(TelescopeMenuTest, SyncRebasesTheEDave2AndLearnsOverTwoSyncs) {
  Connect(kScopeEDave2);
  test::ScriptedMessageBox box;
  menu->ToggleLearning(box);
  {
    std::lock_guard lock(shell->Lock());
    TelescopeState& s = shell->link()->state();
    s.refRA = 1.0, s.refDC = 0.3;
    s.scopeRA = 1.001, s.scopeDC = 0.302;
  }
  ASSERT_TRUE(menu->SyncState().has_value());
  menu->ApplySync(box);
  {
    std::lock_guard lock(shell->Lock());
    const TelescopeState& s = shell->link()->state();
    EXPECT_TRUE(s.positionValid);
    EXPECT_EQ(s.scopeRA, 1.0);
    EXPECT_EQ(s.baseRA, s.countRA);
    EXPECT_GT(s.countTimeBase, 2400000.0);
    EXPECT_EQ(shell->pointing().sampleCount, 1);
  }
  {
    std::lock_guard lock(shell->Lock());
    TelescopeState& s = shell->link()->state();
    s.refRA = 3.0, s.refDC = 0.9;
    s.scopeRA = 3.002, s.scopeDC = 0.899;
  }
  const std::size_t before = shell->report().lines.size();
  menu->ApplySync(box);
  EXPECT_FALSE(shell->pointing().learning);
  EXPECT_FALSE(shell->commands().Checked(Cmd::MenuLearnDrvErr));
  EXPECT_EQ(box.shown.back().text, "導入エラーの学習が終了しました");
  ASSERT_EQ(shell->report().lines.size(), before + 5);
  EXPECT_EQ(shell->report().lines[before], "------");
  EXPECT_EQ(shell->settings().PntErrP1, shell->pointing().P1);
  EXPECT_NE(shell->pointing().P1, 0.0);
}

TEST_F(TelescopeMenuTest, ClosingTheLinkEndsLearning) {
  Connect(kScopeLx200);
  test::ScriptedMessageBox box;
  menu->ToggleLearning(box);
  ASSERT_TRUE(shell->pointing().learning);
  shell->Disconnect();
  EXPECT_FALSE(shell->pointing().learning);
  EXPECT_FALSE(shell->commands().Checked(Cmd::MenuLearnDrvErr));
}

}  // namespace
}  // namespace zib
