#include "app/chart_clock.h"

#include <gtest/gtest.h>

#include <cmath>

#include "astro/calendar.h"
#include "astro/sun.h"

namespace zib {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

LocalDateTime Local(int y, int mo, int d, int h, int mi, int s) {
  LocalDateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}

// The Sun's topocentric altitude (degrees, with refraction) at the context's instant.
double SunAltitudeDeg(TAaContext& ctx) {
  EquPos hz;
  ApparentSun(ctx, hz, kOutputHorizontal, false, 1, 1);
  return hz.dec * kRadToDeg;
}

TEST(ChartClock, LocalTimeBecomesUniversalTime) {
  // 2000-01-01 21:00 at +9 h is 12:00 UT, JD 2451545.0.
  EXPECT_DOUBLE_EQ(JdFromLocal(Local(2000, 1, 1, 21, 0, 0), 9.0), 2451545.0);
  EXPECT_NEAR(JdFromLocal(Local(2000, 1, 2, 5, 30, 15), 9.0), 2451545.0 + (8.5 * 3600 + 15) * kSecond, 1e-9);
}

TEST(ChartClock, PanelShowsLocalTimeRoundedToTheSecondWithCarry) {
  const double jd0 = CalendarToJd(2024, 12, 31);  // 0 h of the local date (as a local JD)
  struct Case {
    double secondsOfDay;
    bool realTime;
    const char* text;
  } cases[] = {
      {23 * 3600 + 59 * 60 + 59.6, false, "表示 2025/01/01 00:00:00"},  // carries into the year
      {23 * 3600 + 59 * 60 + 59.4, false, "表示 2024/12/31 23:59:59"},
      {12 * 3600 + 34 * 60 + 59.5, true, "現在 2024/12/31 12:35:00"},
      {0.2, false, "表示 2024/12/31 00:00:00"},
  };
  for (const Case& c : cases) {
    // The panel adds the zone to the UT day; give it UT.
    const double jdUT = jd0 + c.secondsOfDay * kSecond - 9.0 / 24.0;
    EXPECT_EQ(ChartTimeText(jdUT, 9.0, c.realTime), c.text) << c.secondsOfDay;
  }
  // 2024-02-28 23:59:59.6 carries into the leap day.
  EXPECT_EQ(DateText(SplitJd(CalendarToJd(2024, 2, 28) + (86400 - 0.4) * kSecond)), "2024/02/29");
}

TEST(ChartClock, ClockAndSiderealTexts) {
  EXPECT_EQ(ClockText(Local(2024, 1, 1, 7, 5, 9)), "現在 07:05:09");
  EXPECT_EQ(SiderealText(0.0), "恒星時 00:00");
  EXPECT_EQ(SiderealText(kPi), "恒星時 12:00");
  EXPECT_EQ(SiderealText(kTwoPi - 1e-9), "恒星時 23:59");  // whole minutes, never 24:00
  EXPECT_EQ(SiderealText((6.0 + 59.99 / 60.0) * kPi / 12.0), "恒星時 06:59");
}

TEST(ChartClock, ZoneTimeFromUniversalTime) {
  struct Case { LocalDateTime utc; double zone; LocalDateTime want; } cases[] = {
      {Local(2024, 3, 20, 12, 0, 0), 9.0, Local(2024, 3, 20, 21, 0, 0)},
      {Local(2024, 3, 20, 20, 30, 15), 9.0, Local(2024, 3, 21, 5, 30, 15)},   // into the next day
      {Local(2024, 3, 1, 2, 0, 0), -5.0, Local(2024, 2, 29, 21, 0, 0)},       // back into a leap day
      {Local(2024, 12, 31, 23, 59, 59), 5.5, Local(2025, 1, 1, 5, 29, 59)},   // half-hour zone, new year
      {Local(2024, 1, 1, 0, 0, 0), 0.0, Local(2024, 1, 1, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    const LocalDateTime t = ZoneTimeFromUtc(c.utc, c.zone);
    EXPECT_EQ(DateText({t.year, t.month, t.day, 0, 0, 0}), DateText({c.want.year, c.want.month, c.want.day, 0, 0, 0}))
        << c.zone;
    EXPECT_EQ(ClockText(t), ClockText(c.want)) << c.zone;
    EXPECT_DOUBLE_EQ(JdFromLocal(t, c.zone), JdFromLocal(c.utc, 0.0)) << c.zone;
  }
  LocalDateTime ms = Local(2024, 3, 20, 23, 59, 59);
  ms.millisecond = 999;
  EXPECT_EQ(ZoneTimeFromUtc(ms, 0.25).millisecond, 999);
}

class ClockTest : public ::testing::Test {
 protected:
  TAaContext ctx;
  ChartClockState state;
  ChartClock clock{ctx, state};
};

TEST_F(ClockTest, ResetSetsNowAsStandardTime) {
  state.timeSystem = kDynamicalTime;
  clock.Reset(Local(2024, 3, 20, 21, 0, 0));
  EXPECT_EQ(state.timeSystem, kStandardTime);
  EXPECT_DOUBLE_EQ(ctx.JdUT, CalendarToJd(2024, 3, 20.5));
  EXPECT_GT(ctx.JdTT, ctx.JdUT);  // TT runs about 69 s ahead
  EXPECT_EQ(clock.PanelText(), "表示 2024/03/20 21:00:00");
}

TEST_F(ClockTest, StepForwardThenBackReturnsToTheSameJulianDay) {
  clock.Reset(Local(2024, 3, 20, 21, 17, 43));
  const double start = ctx.JdUT;
  for (double unit : kStepUnits) {
    for (int qty : kStepQuantities) {
      state.timeStep = qty * unit;
      clock.StepForward(0, 0);
      EXPECT_NEAR(ctx.JdUT, start + state.timeStep, 1e-9);
      clock.StepBack(0, 0);
      EXPECT_NEAR(ctx.JdUT, start, 1e-9) << qty << " x " << unit;  // within 0.1 ms
    }
  }
}

TEST_F(ClockTest, SunsetSteppingLandsOnEachDaysSunset) {
  // Default site: 135° E, 35° N, +9 h. Start at noon of the March equinox.
  clock.Reset(Local(2024, 3, 20, 12, 0, 0));
  state.timeStep = 1.0;
  state.sunsetStepping = true;
  double previous = 0;
  for (int day = 21; day <= 23; ++day) {
    clock.StepForward(1, 1);
    const ShownTime t = SplitJd(ctx.JdUT + 9.0 / 24.0);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, day);
    EXPECT_TRUE(t.hour == 17 || t.hour == 18) << t.hour << ":" << t.minute;  // about 18:00 at the equinox
    // The Sun stands at the sunset altitude (−50′) within the one-pass
    // estimate's accuracy.
    EXPECT_NEAR(SunAltitudeDeg(ctx), -50.0 / 60.0 + 34.0 / 60.0, 0.5);
    if (previous != 0) {
      EXPECT_NEAR(ctx.JdUT - previous, 1.0 + 1.0 / 1440.0, 2.0 / 1440.0);  // a day, plus about a minute
    }
    previous = ctx.JdUT;
  }
}

TEST_F(ClockTest, SunriseSteppingFromNoonGoesToTheNextDaysSunrise) {
  clock.Reset(Local(2024, 3, 20, 12, 0, 0));
  state.timeStep = 1.0;
  state.sunriseStepping = true;
  clock.StepForward(1, 1);
  const ShownTime t = SplitJd(ctx.JdUT + 9.0 / 24.0);
  EXPECT_EQ(t.day, 21);
  EXPECT_TRUE(t.hour == 5 || t.hour == 6) << t.hour << ":" << t.minute;
  EXPECT_NEAR(SunAltitudeDeg(ctx), -50.0 / 60.0 + 34.0 / 60.0, 0.5);
  // and back a day lands on the previous sunrise
  clock.StepBack(1, 1);
  EXPECT_EQ(SplitJd(ctx.JdUT + 9.0 / 24.0).day, 20);
}

TEST_F(ClockTest, WithoutASunsetTheTimeStaysOneDayLaterAtTheSameTimeOfDay) {
  // Longyearbyen in the polar summer: the Sun never sets.
  ctx.tLong = 15.6;
  ctx.gLat = 78.2;
  ctx.TimeZone = 1.0;
  ctx.InitSite();
  clock.Reset(Local(2024, 6, 21, 12, 0, 0));
  const double start = ctx.JdUT;
  state.timeStep = 1.0;
  state.sunsetStepping = true;
  clock.StepForward(1, 1);
  EXPECT_DOUBLE_EQ(ctx.JdUT, start + 1.0);
  EXPECT_EQ(clock.PanelText(), "表示 2024/06/22 12:00:00");
  state.sunsetStepping = false;
  state.sunriseStepping = true;
  clock.StepBack(1, 1);
  EXPECT_DOUBLE_EQ(ctx.JdUT, start);
}

}  // namespace
}  // namespace zib
