#include "app/chart_clock.h"

#include <cmath>
#include <cstdio>

#include "astro/calendar.h"
#include "astro/sun.h"

namespace zib {

ShownTime SplitJd(double jd) {
  // Whole seconds counted from a day boundary (JD + 0.5 is whole at 0 h).
  const long long total = std::llround((jd + 0.5) * 86400.0);
  long long days = total / 86400;
  long long secs = total % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  const CalendarDate d = JdToCalendar(static_cast<double>(days) - 0.5);
  ShownTime t;
  t.year = d.year;
  t.month = d.month;
  t.day = static_cast<int>(std::floor(d.day + 1e-6));
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  return t;
}

double JdFromLocal(const LocalDateTime& t, double timeZone) {
  return CalendarToJd(t.year, t.month, t.day) + t.hour / 24.0 + t.minute / 1440.0 + t.second / 86400.0 -
         timeZone / 24.0;
}

LocalDateTime ZoneTimeFromUtc(const LocalDateTime& utc, double timeZone) {
  // Whole days and milliseconds, so that nothing is lost to rounding.
  const long long day0 = std::llround(CalendarToJd(utc.year, utc.month, utc.day) + 0.5);
  long long ms = ((utc.hour * 60LL + utc.minute) * 60LL + utc.second) * 1000LL + utc.millisecond +
                 std::llround(timeZone * 3600000.0);
  long long day = day0 + ms / 86400000LL;
  ms %= 86400000LL;
  if (ms < 0) {
    ms += 86400000LL;
    --day;
  }
  const CalendarDate d = JdToCalendar(static_cast<double>(day) - 0.5);
  LocalDateTime t;
  t.year = d.year;
  t.month = d.month;
  t.day = static_cast<int>(std::floor(d.day + 1e-6));
  t.hour = static_cast<int>(ms / 3600000LL);
  t.minute = static_cast<int>(ms / 60000LL % 60);
  t.second = static_cast<int>(ms / 1000LL % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

std::string ChartTimeText(double jdUT, double timeZone, bool realTime) {
  const ShownTime t = SplitJd(jdUT + timeZone / 24.0);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%s %4d/%02d/%02d %02d:%02d:%02d", realTime ? "現在" : "表示", t.year, t.month,
                t.day, t.hour, t.minute, t.second);
  return buf;
}

std::string ClockText(const LocalDateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "現在 %02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string SiderealText(double lstRadians) {
  double hours = lstRadians * 12.0 / kPi;
  hours -= 24.0 * std::floor(hours / 24.0);
  int h = static_cast<int>(hours);
  int m = static_cast<int>((hours - h) * 60.0);
  if (m > 59) m = 59;
  if (h > 23) h = 23;
  char buf[40];
  std::snprintf(buf, sizeof buf, "恒星時 %02d:%02d", h, m);
  return buf;
}

std::string DateText(const ShownTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%4d/%02d/%02d", t.year, t.month, t.day);
  return buf;
}

std::string TimeText(const ShownTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

void ChartClock::Reset(const LocalDateTime& now) {
  state_.timeSystem = kStandardTime;
  ctx_.SetTime(false, JdFromLocal(now, ctx_.TimeZone));
}

double SunEventNear(TAaContext& ctx, bool sunset, int precMode, int epochMode) {
  EquPos sun;
  ApparentSun(ctx, sun, kOutputHorizontal, true, precMode, epochMode);
  const double event = sunset ? ctx.SettingTime : ctx.RiseTime;
  if (event == -1) return -1;
  // The rise and set times are angles of the day counted from 0 h UT of the
  // instant's UT date, already shifted into the zone; they may run past 2π
  // into the next day and are used as they are.
  const double dayStart = std::floor(ctx.JdUT - 0.5) + 0.5;
  return dayStart + event / kTwoPi - ctx.TimeZone / 24.0;
}

void ChartClock::Step(double days, int precMode, int epochMode) {
  ctx_.SetTime(false, ctx_.JdUT + days);
  if (state_.sunriseStepping || state_.sunsetStepping) {
    const double jd = SunEventNear(ctx_, state_.sunsetStepping, precMode, epochMode);
    if (jd != -1) ctx_.SetTime(false, jd);
  }
}

}  // namespace zib
