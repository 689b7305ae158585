#include "app/time_dialogs.h"

#include <gtest/gtest.h>

#include "astro/calendar.h"
#include "fakes.h"

namespace zib {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

TimeParmInput Input(double localJd, double deltaTSeconds = 69.0) {
  TimeParmInput in;
  in.timeZone = 9.0;
  in.jdUT = localJd - 9.0 / 24.0;
  in.jdTT = in.jdUT + deltaTSeconds * kSecond;
  return in;
}

TEST(TimeParmModel, ShowsTheChartTimeRoundedWithCarryIntoTheNextDate) {
  TimeParmModel m;
  m.Show(Input(CalendarToJd(2024, 12, 31) + (86400 - 0.4) * kSecond));  // 23:59:59.6
  EXPECT_EQ(m.DateText(), "2025/01/01");
  EXPECT_EQ(m.TimeText(), "00:00:00");
  EXPECT_EQ(m.Status(), "");
  EXPECT_TRUE(m.UpdateModeEnabled());
  EXPECT_EQ(m.Quantity(), 0);  // " 1"
  EXPECT_EQ(m.Unit(), 2);      // "時"
  EXPECT_FALSE(m.SunRiseSetEnabled());
}

TEST(TimeParmModel, SpinStepsByQuantityTimesUnit) {
  TimeParmModel m;
  m.Show(Input(CalendarToJd(2024, 3, 20.5)));
  m.SetQuantity(3);  // 30
  m.SetUnit(1);      // minutes
  m.SpinUp();
  EXPECT_EQ(m.TimeText(), "12:30:00");
  m.SetUnit(3);  // days
  EXPECT_TRUE(m.SunRiseSetEnabled());
  m.SpinDown();
  EXPECT_EQ(m.DateText(), "2024/02/19");
  EXPECT_EQ(m.TimeText(), "12:30:00");
}

TEST(TimeParmModel, DynamicalTimeAddsDeltaTAndSwitchingBackTakesItOff) {
  TimeParmModel m;
  m.Show(Input(CalendarToJd(2024, 3, 20.5), 69.2));
  const double standard = m.Time();
  m.SetTimeOption(kDynamicalTime);
  EXPECT_NEAR((m.Time() - standard) * 86400.0, 69.2, 1e-4);
  EXPECT_EQ(m.TimeText(), "12:01:09");
  m.SetTimeOption(kDynamicalTime);  // choosing it again changes nothing
  EXPECT_NEAR((m.Time() - standard) * 86400.0, 69.2, 1e-4);
  m.SetTimeOption(kStandardTime);
  EXPECT_NEAR(m.Time(), standard, 1e-9);

  // Shown while the chart works in dynamical time: the dialog starts from TT.
  TimeParmInput in = Input(CalendarToJd(2024, 3, 20.5), 69.2);
  in.clock.timeSystem = kDynamicalTime;
  m.Show(in);
  EXPECT_EQ(m.TimeText(), "12:01:09");
  // "現時刻(&N)" in dynamical time is the clock plus ΔT; the clock is read
  // in UTC and shown in the site's zone (+9 h here), past midnight into the
  // next date.
  LocalDateTime now;
  now.year = 2024, now.month = 5, now.day = 1, now.hour = 22;
  m.SetNow(now);
  EXPECT_EQ(m.DateText(), "2024/05/02");
  EXPECT_EQ(m.TimeText(), "07:01:09");
}

TEST(TimeParmModel, OkChecksTheTextsInOrder) {
  struct Case {
    const char* date;
    const char* time;
    bool cometLine;
    bool ok;
    const char* status;
    TimeField focus;
  } cases[] = {
      {"2024/13/01", "10:00:00", false, false, "日付エラー！！", TimeField::Date},
      {"2024-03-01", "99:00:00", false, false, "日付エラー！！", TimeField::Date},
      {"2024/03/01", "24:00:00", false, false, "時刻エラー！！", TimeField::Time},
      {"2024/03/01", "10:00", false, false, "時刻エラー！！", TimeField::Time},
      {"2024/03/01", "10:00:00", true, false, "彗星ではこの機能は使えません！！", TimeField::None},
      {"2024/03/01", "10:00:00", false, true, "", TimeField::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    TimeParmModel m;
    m.Show(Input(CalendarToJd(2024, 3, 20.5)));
    m.TraceObjects()[0] = c.cometLine;
    m.TraceLine() = c.cometLine;
    EXPECT_EQ(m.Ok(c.date, c.time), c.ok);
    EXPECT_EQ(m.Status(), c.status);
    EXPECT_EQ(m.Focus(), c.focus);
  }
}

TEST(TimeParmModel, ResultCarriesTheChoices) {
  TimeParmModel m;
  m.Show(Input(CalendarToJd(2024, 3, 20.5)));
  m.SetQuantity(1);  // 5
  m.SetUnit(3);      // days
  m.SetSunChoice(TimeParmModel::kSunset);
  m.SetUpdateMode(1);
  m.TraceObjects()[0] = false;
  m.TraceObjects()[2] = true;  // the Moon
  m.TraceLine() = true;
  for (int i = 0; i < 200; ++i) m.TraceCountUp();
  ASSERT_TRUE(m.Ok("2024/04/01", "20:30:00"));
  TimeParmResult r = m.Result();
  EXPECT_DOUBLE_EQ(r.clock.timeStep, 5.0);
  EXPECT_EQ(r.clock.stepQuantity, 5);
  EXPECT_TRUE(r.clock.sunsetStepping);
  EXPECT_FALSE(r.clock.sunriseStepping);
  EXPECT_TRUE(r.clock.realTime);
  EXPECT_TRUE(r.clock.traceObjects[2]);
  EXPECT_TRUE(r.clock.traceLine);
  EXPECT_EQ(r.clock.traceCount, 99);
  EXPECT_NEAR(r.jd, CalendarToJd(2024, 4, 1) + 20.5 / 24.0 - 9.0 / 24.0, 1e-9);

  // Sunrise or sunset stepping only with the unit "日".
  m.SetUnit(2);
  EXPECT_FALSE(m.Result().clock.sunsetStepping);
  for (int i = 0; i < 200; ++i) m.TraceCountDown();
  EXPECT_EQ(m.TraceCount(), 1);
}

TEST(TimeParmModel, UpdateModeIsLockedWhileTheLinkIsOpen) {
  TimeParmModel m;
  TimeParmInput in = Input(CalendarToJd(2024, 3, 20.5));
  in.linkOpen = true;
  in.clock.realTime = true;
  m.Show(in);
  EXPECT_FALSE(m.UpdateModeEnabled());
  EXPECT_EQ(m.UpdateMode(), 1);
}

LocalDateTime At(int h, int mi, int s) {
  LocalDateTime t;
  t.year = 2024, t.month = 7, t.day = 9, t.hour = h, t.minute = mi, t.second = s;
  return t;
}

TEST(SetTimeModel, SpinsWrapWithoutCarrying) {
  SetTimeModel m;
  m.Show(At(10, 0, 0));
  EXPECT_EQ(m.DateText(), "2024/07/09");
  EXPECT_EQ(m.TimeText(), "10:00:00");
  m.SecondsDown(m.TimeText());
  EXPECT_EQ(m.TimeText(), "10:00:59");  // minutes untouched
  m.SecondsUp(m.TimeText());
  EXPECT_EQ(m.TimeText(), "10:00:00");
  m.MinutesDown(m.TimeText());
  EXPECT_EQ(m.TimeText(), "10:59:00");  // hours untouched
  m.MinutesUp(m.TimeText());
  EXPECT_EQ(m.TimeText(), "10:00:00");
  // The spins start from what the user typed.
  m.SecondsUp("08:15:41");
  EXPECT_EQ(m.TimeText(), "08:15:42");
  m.ZeroSeconds(m.TimeText());
  EXPECT_EQ(m.TimeText(), "08:15:00");
}

TEST(SetTimeModel, SetsTheClockOrSaysWhyNot) {
  test::FakeClock clock;
  SetTimeModel m;
  m.Show(At(10, 0, 0));
  EXPECT_FALSE(m.Ok("2024/07/32", "10:00:00", clock));
  EXPECT_EQ(m.Status(), "日付エラー！！");
  EXPECT_EQ(m.Focus(), TimeField::Date);
  EXPECT_FALSE(m.Ok("2024/07/09", "10:60:00", clock));
  EXPECT_EQ(m.Status(), "時刻エラー！！");
  EXPECT_EQ(m.Focus(), TimeField::Time);
  EXPECT_TRUE(clock.sets.empty());

  clock.answer = SetClockStatus::NotPermitted;
  EXPECT_FALSE(m.Ok("2024/07/09", "11:12:13", clock));
  EXPECT_EQ(m.Status(), "時計を合わせる権限がありません");

  clock.answer = SetClockStatus::Ok;
  EXPECT_TRUE(m.Ok("2024/7/9", "11:12:13", clock));
  EXPECT_EQ(m.Status(), "");
  ASSERT_EQ(clock.sets.size(), 2u);
  const LocalDateTime& t = clock.sets.back();
  EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20240709);
  EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 111213);
}

}  // namespace
}  // namespace zib
