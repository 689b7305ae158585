#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <string>

#include "app/link_settings.h"
#include "app/shell.h"
#include "fakes.h"
#include "temp_dir.h"
#include "tests/control/link_fakes.h"

namespace zib {
namespace {

class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalDateTime t;
    t.year = 2024, t.month = 3, t.day = 20, t.hour = 21;
    clock.Set(t);
    shell = std::make_unique<Shell>(store, clock, dir.path());
    shell->Create();
    shell->pause = [this](int ms) { pauses.push_back(ms); };
    sh = std::make_shared<test::FakeTransport::Shared>();
    shell->SetTransportOpener([this](const std::string& name, std::string*) -> std::unique_ptr<ILinkTransport> {
      opened = name;
      return std::make_unique<test::FakeTransport>(sh);
    });
  }
  ConnectRequest Request(int scope) {
    ConnectRequest r;
    r.conn.port = "/dev/ttyACM0";
    r.ctl = ControllerSettingsFrom(shell->settings());
    r.ctl.TargetScope = scope;
    return r;
  }
  void Tick(int second) {
    LocalDateTime t = clock.Now();
    t.second = second;
    clock.Set(t);
    {
      std::string a;
      {
        std::lock_guard lk(sh->mu);
        a.swap(sh->answers);
      }
      if (!a.empty() && shell->link()) shell->link()->AppendReceived(a);
    }
    shell->Tick(sink);
  }

  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::RecordingSink sink;
  std::unique_ptr<Shell> shell;
  std::shared_ptr<test::FakeTransport::Shared> sh;
  std::string opened;
  std::vector<int> pauses;
};

TEST_F(ShellLinkTest, WithoutATransportThePortCannotBeOpened) {
  shell->SetTransportOpener({});
  EXPECT_FALSE(shell->Connect(Request(kScopeLx200), sink));
  EXPECT_FALSE(shell->LinkOpen());
  EXPECT_FALSE(shell->commands().LinkOpen());
  EXPECT_EQ(sink.panels[3], "");
}

TEST_F(ShellLinkTest, ConnectAndDisconnectAnLx200) {
  ASSERT_TRUE(shell->Connect(Request(kScopeLx200), sink));
  EXPECT_EQ(opened, "/dev/ttyACM0");
  EXPECT_TRUE(shell->LinkOpen());
  CommandModel& c = shell->commands();
  EXPECT_TRUE(c.LinkOpen());
  EXPECT_FALSE(c.Enabled(Cmd::MenuConnect));
  EXPECT_FALSE(c.Enabled(Cmd::SpeedButtonConnect));
  EXPECT_TRUE(c.Enabled(Cmd::MenuDisconnect));
  EXPECT_TRUE(c.Enabled(Cmd::SpeedButtonDisconnect));
  EXPECT_FALSE(c.Enabled(Cmd::SpeedButtonManual));  // E-DAVE2 only
  EXPECT_TRUE(c.RealTime());
  EXPECT_TRUE(shell->clockState().realTime);
  EXPECT_EQ(shell->settings().LangMode, 1);
  EXPECT_EQ(sink.panels[3], kMsgConnected);
  EXPECT_EQ(shell->settings().TargetScope, kScopeLx200);

  shell->Disconnect();
  EXPECT_FALSE(shell->LinkOpen());
  EXPECT_FALSE(c.LinkOpen());
  EXPECT_TRUE(c.Enabled(Cmd::MenuConnect));
  EXPECT_FALSE(c.RealTime());
  EXPECT_EQ(store.writes, 1);  // the settings are saved at a disconnect
  ASSERT_TRUE(store.key.has_value());
  EXPECT_EQ(sink.panels[3], kMsgDisconnected);
  // Another connect works.
  EXPECT_TRUE(shell->Connect(Request(kScopeTemma), sink));
  EXPECT_EQ(pauses, (std::vector<int>{80, 80, 100, 100}));
}

TEST_F(ShellLinkTest, TheCycleDrivesTheEDave2HandshakeAndTheCloseStopsTheController) {
  test::EDave2ScriptLite script;
  {
    std::lock_guard lk(sh->mu);
    sh->controller = [script](const std::string& t) { return script.Answer(t); };
  }
  ASSERT_TRUE(shell->Connect(Request(kScopeEDave2), sink));
  EXPECT_TRUE(shell->commands().Enabled(Cmd::SpeedButtonManual));
  EXPECT_TRUE(shell->commands().Visible(Cmd::MenuRevPos));
  EXPECT_FALSE(shell->commands().Visible(Cmd::MenuRIDID2));
  for (int s = 1; s <= 6; ++s) Tick(s);
  EXPECT_FALSE(shell->link()->state().handshake);
  EXPECT_TRUE(shell->LinkOpen());
  EXPECT_TRUE(shell->commands().Visible(Cmd::MenuRIDID2));
  EXPECT_TRUE(shell->commands().Enabled(Cmd::MenuRIDID2));

  test::ScriptedMessageBox box;
  EXPECT_TRUE(shell->CloseQuery(box));
  std::lock_guard lk(sh->mu);
  EXPECT_EQ(sh->writes.back(), "SP0\r");
}

TEST_F(ShellLinkTest, ADeviceThatGoesAwayIsClosedByTheCycle) {
  ASSERT_TRUE(shell->Connect(Request(kScopeLx200), sink));
  {
    std::lock_guard lk(sh->mu);
    sh->hungUp = true;
    sh->cv.notify_all();
  }
  for (int i = 0; i < 2000 && !shell->link()->LostPending(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(shell->link()->LostPending());
  Tick(1);
  EXPECT_FALSE(shell->LinkOpen());
  EXPECT_FALSE(shell->commands().LinkOpen());
  EXPECT_TRUE(shell->commands().Enabled(Cmd::MenuConnect));
  EXPECT_EQ(store.writes, 1);
  EXPECT_EQ(sink.panels[3], kMsgDeviceLost);
}

TEST_F(ShellLinkTest, ControllerSettingsRoundTrip) {
  Settings s;
  s.MountId = kMountFork;
  s.ScopePos = 1;
  s.CycleStepRA = 1234;
  s.SlowDownDC = 300;
  s.preRA = 1.5;
  s.gLat = -33.9;
  TelescopeState t;
  LoadTelescopeState(s, t);
  EXPECT_EQ(t.ctl.CycleStepRA, 1234);
  EXPECT_EQ(t.ctl.SlowDownDC, 300);
  EXPECT_EQ(t.preRA, 1.5);
  EXPECT_EQ(t.siteLatDeg, -33.9);
  Settings back;
  t.preDC = 0.25;
  StoreTelescopeState(t, back);
  EXPECT_EQ(back.CycleStepRA, 1234);
  EXPECT_EQ(back.ScopePos, 0);  // east on any mount but the German one
  EXPECT_EQ(back.preRA, 1.5);
  EXPECT_EQ(back.preDC, 0.25);
}

// A slew from a pick: the meridian question and the progress window run
// with the program lock let go, while the cycle goes on underneath.
TEST_F(ShellLinkTest, PickSlewAsksAndShowsWithoutTheLockAndCompletes) {
  test::EDave2ScriptLite script;
  {
    std::lock_guard lk(sh->mu);
    sh->controller = [script](const std::string& t) { return script.Answer(t); };
  }
  ASSERT_TRUE(shell->Connect(Request(kScopeEDave2), sink));
  for (int i = 0; i < 8 && shell->link()->state().handshake; ++i) Tick(i);
  ASSERT_FALSE(shell->link()->state().handshake);
  ASSERT_NE(shell->telescopeLink, nullptr);
  {
    std::lock_guard lock(shell->Lock());
    PickedObject star;
    star.name = "Sirius          ";
    star.ra = std::fmod(shell->context().LocalSidereal + 1.0, 2 * std::numbers::pi);  // east
    star.dec = -0.29;
    shell->telescopeLink->StartSlew(star, false);
  }
  std::vector<std::string> asked;
  std::vector<ProgressTexts> shown;
  Shell::GotoUi ui;
  ui.askYesNoCancel = [&](const std::string& q) {
    asked.push_back(q);
    EXPECT_TRUE(shell->Lock().try_lock());
    shell->Lock().unlock();
    return MsgAnswer::No;
  };
  ui.showProgress = [&](const ProgressTexts& t) {
    shown.push_back(t);
    EXPECT_TRUE(shell->Lock().try_lock());
    shell->Lock().unlock();
    for (int i = 10; i < 20 && !shell->link()->state().gotoDone; ++i) Tick(i);
    return shell->link()->state().gotoDone;
  };
  EXPECT_FALSE(shell->commands().Enabled(Cmd::MenuLearnDrvErr));  // no position yet
  shell->RunPendingGoto(ui);
  EXPECT_TRUE(shell->commands().Enabled(Cmd::MenuLearnDrvErr));
  EXPECT_EQ(asked, std::vector<std::string>{"子午線を越えます。反転導入しますか？"});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "自動導入中");
  EXPECT_EQ(shown[0].name, "Sirius");
  EXPECT_EQ(shown[0].button, "取り消し");
  EXPECT_TRUE(shell->link()->state().gotoDone);
  EXPECT_FALSE(shell->link()->state().revPhase);  // answered No
  EXPECT_EQ(sink.panels[3].substr(0, 3), "RA ");  // the position after the completion
  // Nothing waits any more.
  shown.clear();
  shell->RunPendingGoto(ui);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(shell->ScopePositionPanel().substr(0, 3), "RA ");
}

}  // namespace
}  // namespace zib
