#include "app/shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "astro/calendar.h"
#include "common/sjis.h"
#include "fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

LocalDateTime At(int y, int mo, int d, int h, int mi, int s) {
  LocalDateTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  return t;
}

class ShellTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::RecordingSink sink;
  test::ScriptedMessageBox box;
  std::unique_ptr<Shell> shell;

  void Start() {
    clock.Set(At(2024, 3, 20, 21, 0, 0));
    shell = std::make_unique<Shell>(store, clock, dir.path());
    errors = shell->Create();
  }
  std::vector<std::string> errors;
};

TEST_F(ShellTest, StartUpLoadsTheStoreIntoTheSiteAndSetsTheChartTimeToNow) {
  Settings stored;
  stored.tLong = 139.5;
  stored.gLat = 35.7;
  stored.TimeZone = 9.0;
  stored.CcdSizeH = 60;
  ASSERT_EQ(SaveSettings(store, stored), std::nullopt);
  {
    std::ofstream(dir.path() / "Bstar.dat") << "x";
  }
  Start();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(shell->context().tLong, 139.5);
  EXPECT_EQ(shell->context().gLat, 35.7);
  EXPECT_DOUBLE_EQ(shell->context().JdUT, CalendarToJd(2024, 3, 20.5));
  EXPECT_DOUBLE_EQ(shell->derived().shiftStepEW, 60.0 / 60.0 * kDegToRad);
  EXPECT_TRUE(shell->catalogFiles().Bstar());
  EXPECT_FALSE(shell->catalogFiles().Fstar());
  EXPECT_EQ(shell->ChartTimeText(), "表示 2024/03/20 21:00:00");
  EXPECT_EQ(store.writes, 1);  // only the save above: start-up writes nothing
}

TEST_F(ShellTest, NowIsUniversalTimeShownInTheSitesZone) {
  // The computer keeps UTC; the site is at +9 h. At 12:00 UTC the site's
  // clock shows 21:00 and the chart's instant is 12:00 UT, whatever zone the
  // computer's own clock is in.
  struct Case { double computerZone; LocalDateTime computerLocal; } cases[] = {
      {0.0, At(2024, 3, 20, 12, 0, 0)},
      {-5.0, At(2024, 3, 20, 7, 0, 0)},
      {9.0, At(2024, 3, 20, 21, 0, 0)},  // zones agree: as before
  };
  for (const auto& c : cases) {
    clock.zoneHours = c.computerZone;
    clock.Set(c.computerLocal);
    shell = std::make_unique<Shell>(store, clock, dir.path());
    errors = shell->Create();
    EXPECT_DOUBLE_EQ(shell->context().JdUT, CalendarToJd(2024, 3, 20.5)) << c.computerZone;
    EXPECT_EQ(shell->ChartTimeText(), "表示 2024/03/20 21:00:00") << c.computerZone;
    // the cycle's clock panel, and real time
    LocalDateTime later = c.computerLocal;
    later.minute = 5, later.second = 6;
    clock.Set(later);
    shell->Tick(sink);
    EXPECT_EQ(sink.panels[2], "現在 21:05:06") << c.computerZone;
    shell->SetRealTime(true);
    EXPECT_DOUBLE_EQ(shell->context().JdUT, CalendarToJd(2024, 3, 20.5) + (5 * 60 + 6) / 86400.0);
    shell->Tick(sink);
    EXPECT_EQ(sink.panels[1], "現在 2024/03/20 21:05:06") << c.computerZone;
    EXPECT_DOUBLE_EQ(shell->context().JdUT, CalendarToJd(2024, 3, 20.5) + (5 * 60 + 6) / 86400.0);
    shell->SetRealTime(false);
    shell->ResetTime();
    EXPECT_DOUBLE_EQ(shell->context().JdUT, CalendarToJd(2024, 3, 20.5) + (5 * 60 + 6) / 86400.0);
  }
}

TEST_F(ShellTest, AFailedLoadIsReportedAndStartUpGoesOn) {
  Settings stored;
  stored.TimeZone = 1.0;
  stored.IsHorizLine = true;
  ASSERT_EQ(SaveSettings(store, stored), std::nullopt);
  store.key->Remove("IsFstar");
  Start();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "'IsFstar' の取得に失敗しました");
  EXPECT_TRUE(shell->settings().IsHorizLine);
  // the zone that was loaded is the one the chart time is shown in: the
  // computer's 21:00 at +9 h is 12:00 UT, 13:00 at the site's +1 h
  EXPECT_EQ(shell->context().TimeZone, 1.0);
  EXPECT_EQ(shell->ChartTimeText(), "表示 2024/03/20 13:00:00");
  EXPECT_DOUBLE_EQ(shell->context().JdUT, CalendarToJd(2024, 3, 20) + 12.0 / 24.0);
}

TEST_F(ShellTest, TheCycleShowsTheClockWhileStepped) {
  Start();
  const double chart = shell->context().JdUT;
  clock.Set(At(2024, 3, 21, 4, 5, 6));
  shell->Tick(sink);
  EXPECT_EQ(sink.panels[2], "現在 04:05:06");
  EXPECT_EQ(sink.panelWrites[1], 0);
  EXPECT_EQ(shell->context().JdUT, chart);  // the chart time stays where it was
}

TEST_F(ShellTest, InRealTimeTheCycleMovesTheChartAndShowsSiderealTime) {
  Start();
  shell->SetRealTime(true);
  EXPECT_FALSE(shell->commands().Enabled(Cmd::MenuFwdTime));
  clock.Set(At(2024, 3, 21, 4, 5, 6));
  shell->Tick(sink);
  EXPECT_EQ(sink.panels[1], "現在 2024/03/21 04:05:06");
  EXPECT_EQ(sink.panels[2].rfind("恒星時 ", 0), 0u) << sink.panels[2];
  EXPECT_DOUBLE_EQ(shell->context().JdUT, JdFromLocal(clock.Now(), 9.0));
  EXPECT_EQ(sink.panels[2], SiderealText(shell->context().LocalSidereal));

  // With the default limit of three windows the chart is redrawn every 30 s.
  sink.repaints = 0;
  for (int s = 0; s < 120; ++s) {
    clock.Set(At(2024, 3, 21, 5, s / 60, s % 60));
    shell->Tick(sink);
  }
  EXPECT_EQ(sink.repaints, 4);

  shell->SetRealTime(false);
  EXPECT_TRUE(shell->commands().Enabled(Cmd::MenuFwdTime));
  EXPECT_EQ(shell->ChartTimeText().rfind("表示 ", 0), 0u);
}

TEST_F(ShellTest, TelescopePartRunsUnderTheLockInRealTime) {
  Start();
  int calls = 0;
  shell->telescopeCycle = [&](const LocalDateTime&) {
    EXPECT_FALSE(shell->Lock().try_lock());
    ++calls;
  };
  shell->Tick(sink);
  EXPECT_EQ(calls, 0);
  shell->SetRealTime(true);
  shell->Tick(sink);
  EXPECT_EQ(calls, 1);
}

TEST_F(ShellTest, TimeDialogResultIsTakenOver) {
  Start();
  TimeParmModel dlg;
  dlg.Show(shell->TimeParmState());
  dlg.SetTimeOption(kDynamicalTime);
  dlg.SetUnit(3);
  dlg.SetSunChoice(TimeParmModel::kSunrise);
  ASSERT_TRUE(dlg.Ok("2024/06/01", "03:00:00"));
  shell->ApplyTimeParm(dlg.Result());
  EXPECT_EQ(shell->clockState().timeSystem, kDynamicalTime);
  EXPECT_TRUE(shell->clockState().sunriseStepping);
  EXPECT_DOUBLE_EQ(shell->clockState().timeStep, 1.0);
  // 03:00 TT local is 18:00 TT the day before; UT is ΔT earlier.
  EXPECT_NEAR(shell->context().JdTT, CalendarToJd(2024, 5, 31.75), 1e-9);
  EXPECT_LT(shell->context().JdUT, shell->context().JdTT);

  // Real time chosen in the dialog switches the commands too.
  dlg.Show(shell->TimeParmState());
  dlg.SetUpdateMode(1);
  ASSERT_TRUE(dlg.Ok(dlg.DateText(), dlg.TimeText()));
  shell->ApplyTimeParm(dlg.Result());
  EXPECT_FALSE(shell->commands().Enabled(Cmd::MenuBwdTime));
  EXPECT_TRUE(shell->commands().Checked(Cmd::SpeedButtonRealTime));
}

TEST_F(ShellTest, ClosingWithNoSlewsAsksNothing) {
  Start();
  EXPECT_TRUE(shell->CloseQuery(box));
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ShellTest, CancelAtTheLogQuestionKeepsTheProgramRunning) {
  Start();
  ASSERT_TRUE(shell->StartCycle(sink));
  shell->report().slewCount = 2;
  box.answers = {MsgAnswer::Cancel};
  EXPECT_FALSE(shell->CloseQuery(box));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].caption, "Zib");
  EXPECT_EQ(box.shown[0].text, "ログを保存しますか？");
  EXPECT_EQ(box.shown[0].icon, MsgIcon::Question);
  EXPECT_EQ(box.shown[0].buttons, MsgButtons::YesNoCancel);
  EXPECT_TRUE(shell->CycleRunning());
  shell->StopCycle();
  EXPECT_FALSE(shell->CycleRunning());
}

TEST_F(ShellTest, YesSavesTheReportUnderTodaysNameAndNoDoesNot) {
  Start();
  shell->report().lines = {"[当日のデータ]", "line 2"};
  shell->report().slewCount = 1;
  clock.Set(At(2024, 7, 4, 23, 0, 0));
  box.answers = {MsgAnswer::No};
  EXPECT_TRUE(shell->CloseQuery(box));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Zib20240704.txt"));

  box.answers = {MsgAnswer::Yes};
  EXPECT_TRUE(shell->CloseQuery(box));
  std::ifstream in(dir.path() / "Zib20240704.txt", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, Utf8ToSjis("[当日のデータ]\r\nline 2\r\n"));
}

TEST_F(ShellTest, AReportThatCannotBeWrittenKeepsTheWindowOpen) {
  Start();
  shell->report().slewCount = 1;
  std::filesystem::create_directory(dir.path() / "Zib20240320.txt");  // in the way
  box.answers = {MsgAnswer::Yes};
  EXPECT_FALSE(shell->CloseQuery(box));
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[1].icon, MsgIcon::Error);
}

TEST_F(ShellTest, CloseStopsAConnectedEDave2) {
  Start();
  int stops = 0;
  shell->stopController = [&] { ++stops; };
  EXPECT_TRUE(shell->CloseQuery(box));
  EXPECT_EQ(stops, 0);
  shell->commands().LinkOpened(kScopeDave, kMountGerman);
  EXPECT_TRUE(shell->CloseQuery(box));
  EXPECT_EQ(stops, 1);
}

TEST_F(ShellTest, FirstShowShowsItemsByFileAndSetsTogglesFromTheFlags) {
  std::filesystem::create_directory(dir.path() / "RulThnks");
  std::ofstream(dir.path() / "RulThnks" / "interest.txt") << "x";
  std::ofstream(dir.path() / "Comet.elm") << "x";
  Start();
  shell->settings().IsFstar = true;
  shell->settings().IsConLine = false;
  shell->FirstShow();
  CommandModel& c = shell->commands();
  EXPECT_TRUE(c.Visible(Cmd::MenuCvtAsat));
  EXPECT_TRUE(c.Visible(Cmd::MenuTraceObj));
  EXPECT_FALSE(c.Visible(Cmd::MenuCvtAstorb));
  EXPECT_TRUE(c.Checked(Cmd::SpeedButtonIsFstar));
  EXPECT_FALSE(c.Checked(Cmd::SpeedButtonIsConLine));
  shell->ToggleLayer(Cmd::SpeedButtonIsConLine, true);
  EXPECT_TRUE(shell->settings().IsConLine);
  EXPECT_TRUE(c.Checked(Cmd::SpeedButtonIsConLine));
}

TEST_F(ShellTest, DeleteShowsWhetherThereWasAStoreAndKeepsTheRunningSettings) {
  Start();
  shell->settings().Hobs = 500;
  shell->DeleteStore(box);
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  shell->DeleteStore(box);
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[0].text, "システムにZibの情報はありませんでした");
  EXPECT_EQ(box.shown[1].text, "システムからZibの情報を削除しました");
  EXPECT_EQ(box.shown[1].caption, "Zib");
  EXPECT_EQ(box.shown[1].icon, MsgIcon::Warning);
  EXPECT_FALSE(store.key.has_value());
  EXPECT_EQ(shell->settings().Hobs, 500);
  // the next save brings the store back with every value
  ASSERT_EQ(shell->Save(), std::nullopt);
  EXPECT_EQ(store.key->Values().size(), static_cast<size_t>(kSettingCount + kAddedSettingCount));
}

}  // namespace
}  // namespace zib
