#pragma once
// The chart clock: the simulated time of the chart, stepped by the user or
// following the computer's clock, and the texts that show it.
#include <array>
#include <string>

#include "astro/context.h"
#include "platform/clock.h"

namespace zib {

// Units of the time step, in days: "秒", "分", "時", "日".
inline constexpr std::array<double, 4> kStepUnits = {1.0 / 86400.0, 1.0 / 1440.0, 1.0 / 24.0, 1.0};
// Quantities of the time step: " 1", " 5", "10", "30".
inline constexpr std::array<int, 4> kStepQuantities = {1, 5, 10, 30};
inline constexpr int kTraceObjectCount = 10;  // comet, Sun, Moon, Mercury … Neptune

enum TimeSystem : int { kStandardTime = 0, kDynamicalTime = 1 };

// The main window's state of the simulated time.
struct ChartClockState {
  bool realTime = false;
  int timeSystem = kStandardTime;
  double timeStep = 1.0 / 24.0;  // days
  int stepQuantity = 1;
  double stepUnit = 1.0 / 24.0;  // days
  bool sunriseStepping = false;
  bool sunsetStepping = false;
  int traceCount = 10;                                   // 1..99
  std::array<bool, kTraceObjectCount> traceObjects{true};  // comet on, the rest off
  bool traceLine = false;
  int windowLimit = 3;  // ten-second windows between redraws in real time
};

// A local date and time split for display, seconds rounded to the nearest
// second with the carry into minutes, hours and the date.
struct ShownTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
ShownTime SplitJd(double jd);

// Julian day (UT) of a local date and time in a zone.
double JdFromLocal(const LocalDateTime& t, double timeZone);
// A universal date and time as the clock of a zone (hours east) shows it,
// to the millisecond.
LocalDateTime ZoneTimeFromUtc(const LocalDateTime& utc, double timeZone);

// "%s %4d/%02d/%02d %02d:%02d:%02d" with "表示" or, in real-time mode, "現在".
std::string ChartTimeText(double jdUT, double timeZone, bool realTime);
// "現在 %02d:%02d:%02d"
std::string ClockText(const LocalDateTime& t);
// "恒星時 %02d:%02d" (hours and whole minutes of a sidereal time in radians)
std::string SiderealText(double lstRadians);
// "%4d/%02d/%02d" and "%02d:%02d:%02d" of a shown time.
std::string DateText(const ShownTime& t);
std::string TimeText(const ShownTime& t);

// Moves the chart time. Every change goes through TAaContext::SetTime.
class ChartClock {
 public:
  ChartClock(TAaContext& ctx, ChartClockState& state) : ctx_(ctx), state_(state) {}

  // Chart time := now, as standard time.
  void Reset(const LocalDateTime& now);
  // One step forward or back in universal time, then to that day's sunrise
  // or sunset when such stepping is on. precMode and epochMode are the
  // chart's accuracy and epoch settings, used for the Sun.
  void StepForward(int precMode, int epochMode) { Step(+state_.timeStep, precMode, epochMode); }
  void StepBack(int precMode, int epochMode) { Step(-state_.timeStep, precMode, epochMode); }

  // Panel 1 text for the current chart time.
  std::string PanelText() const { return ChartTimeText(ctx_.JdUT, ctx_.TimeZone, state_.realTime); }

 private:
  void Step(double days, int precMode, int epochMode);

  TAaContext& ctx_;
  ChartClockState& state_;
};

// The time of that day's sunrise or sunset (UT Julian day) seen from the
// context's site at the context's instant; -1 when the Sun does not rise or
// set that day. Leaves the context at its instant.
double SunEventNear(TAaContext& ctx, bool sunset, int precMode, int epochMode);

}  // namespace zib
