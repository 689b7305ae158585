#include "app/time_dialogs.h"

#include <cstdio>
#include <string>

#include "astro/textfmt.h"

namespace zib {

namespace {

int IndexOf(double value, const auto& table, int fallback) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == value) return static_cast<int>(i);
  return fallback;
}

}  // namespace

void TimeParmModel::Show(const TimeParmInput& in) {
  base_ = in.clock;
  timeZone_ = in.timeZone;
  updModeEnabled_ = !in.linkOpen;
  updMode_ = in.clock.realTime ? 1 : 0;
  traceObjects_ = in.clock.traceObjects;
  traceLine_ = in.clock.traceLine;
  timeOpt_ = in.clock.timeSystem;
  traceCount_ = in.clock.traceCount;
  windowLimit_ = in.clock.windowLimit;
  time_ = (timeOpt_ == kDynamicalTime ? in.jdTT : in.jdUT) + in.timeZone / 24.0;
  deltaT_ = in.jdTT - in.jdUT;
  qty_ = IndexOf(in.clock.stepQuantity, kStepQuantities, 0);
  unit_ = IndexOf(in.clock.stepUnit, kStepUnits, 2);
  sun_ = in.clock.sunriseStepping ? kSunrise : in.clock.sunsetStepping ? kSunset : kCalcTime;
  status_.clear();
  focus_ = TimeField::None;
}

void TimeParmModel::SetQuantity(int index) {
  if (index >= 0 && index < static_cast<int>(kStepQuantities.size())) qty_ = index;
}

void TimeParmModel::SetUnit(int index) {
  if (index >= 0 && index < static_cast<int>(kStepUnits.size())) unit_ = index;
}

void TimeParmModel::SetTimeOption(int system) {
  if (system == timeOpt_) return;
  time_ += system == kDynamicalTime ? deltaT_ : -deltaT_;
  timeOpt_ = system;
}

void TimeParmModel::SetNow(const LocalDateTime& nowUtc) {
  time_ = JdFromLocal(nowUtc, 0.0) + timeZone_ / 24.0 + (timeOpt_ == kDynamicalTime ? deltaT_ : 0.0);
}

bool TimeParmModel::Ok(std::string_view dateText, std::string_view timeText) {
  double date = 0, dayFraction = 0;
  if (!ParseDate(dateText, date)) {
    status_ = kMsgDateError;
    focus_ = TimeField::Date;
    return false;
  }
  if (!ParseClock(timeText, dayFraction)) {
    status_ = kMsgTimeError;
    focus_ = TimeField::Time;
    return false;
  }
  if (traceObjects_[0] && traceLine_) {
    status_ = kMsgCometLine;
    focus_ = TimeField::None;
    return false;
  }
  time_ = date + dayFraction;
  status_.clear();
  focus_ = TimeField::None;
  return true;
}

TimeParmResult TimeParmModel::Result() const {
  TimeParmResult r;
  r.clock = base_;
  r.clock.stepQuantity = kStepQuantities[static_cast<size_t>(qty_)];
  r.clock.stepUnit = kStepUnits[static_cast<size_t>(unit_)];
  r.clock.timeStep = Step();
  r.clock.windowLimit = windowLimit_;
  r.clock.traceCount = traceCount_;
  r.clock.timeSystem = timeOpt_;
  r.clock.realTime = updMode_ == 1;
  r.clock.traceObjects = traceObjects_;
  r.clock.traceLine = traceLine_;
  r.clock.sunriseStepping = unit_ == kDayUnit && sun_ == kSunrise;
  r.clock.sunsetStepping = unit_ == kDayUnit && sun_ == kSunset;
  r.jd = time_ - timeZone_ / 24.0;
  return r;
}

void SetTimeModel::Show(const LocalDateTime& now) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", now.year, now.month, now.day);
  date_ = buf;
  hms_[0] = now.hour;
  hms_[1] = now.minute;
  hms_[2] = now.second;
  Rewrite();
  status_.clear();
  focus_ = TimeField::None;
}

void SetTimeModel::Rewrite() {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hms_[0], hms_[1], hms_[2]);
  time_ = buf;
}

void SetTimeModel::Take(std::string_view current) {
  double f = 0;
  int h = 0, m = 0, s = 0;
  const std::string text(current);
  if (ParseClock(current, f) && std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) == 3) {
    hms_[0] = h;
    hms_[1] = m;
    hms_[2] = s;
  }
}

void SetTimeModel::Spin(std::string_view current, int field, int delta) {
  Take(current);
  int& v = hms_[field];
  v += delta;
  if (v < 0) v = 59;
  if (v > 59) v = 0;
  Rewrite();
}

void SetTimeModel::ZeroSeconds(std::string_view current) {
  Take(current);
  hms_[2] = 0;
  Rewrite();
}

bool SetTimeModel::Ok(std::string_view dateText, std::string_view timeText, IClock& clock) {
  double jd = 0, f = 0;
  focus_ = TimeField::None;
  if (!ParseDate(dateText, jd)) {
    status_ = kMsgDateError;
    focus_ = TimeField::Date;
    return false;
  }
  if (!ParseClock(timeText, f)) {
    status_ = kMsgTimeError;
    focus_ = TimeField::Time;
    return false;
  }
  LocalDateTime t;
  const std::string d(dateText), tm(timeText);
  std::sscanf(d.c_str(), "%d/%d/%d", &t.year, &t.month, &t.day);
  std::sscanf(tm.c_str(), "%d:%d:%d", &t.hour, &t.minute, &t.second);
  const SetClockResult r = clock.SetLocal(t);
  switch (r.status) {
    case SetClockStatus::Ok:
      status_.clear();
      return true;
    case SetClockStatus::NotPermitted:
      status_ = kMsgClockRefused;
      return false;
    case SetClockStatus::Invalid:
      status_ = kMsgDateError;
      focus_ = TimeField::Date;
      return false;
    case SetClockStatus::Failed:
      break;
  }
  status_ = kMsgClockFailed;
  return false;
}

}  // namespace zib
