#include "platform/clock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace zib {

namespace {

LocalDateTime ReadSystemClock(bool utc) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  if (ms < 0) ms += 1000;
  std::tm tm{};
  if (utc) {
    gmtime_r(&t, &tm);
  } else {
    localtime_r(&t, &tm);
  }
  LocalDateTime r;
  r.year = tm.tm_year + 1900;
  r.month = tm.tm_mon + 1;
  r.day = tm.tm_mday;
  r.hour = tm.tm_hour;
  r.minute = tm.tm_min;
  r.second = tm.tm_sec;
  r.millisecond = static_cast<int>(ms);
  return r;
}

}  // namespace

LocalDateTime SystemClock::Now() const { return ReadSystemClock(false); }

LocalDateTime SystemClock::NowUtc() const { return ReadSystemClock(true); }

SetClockResult SystemClock::SetLocal(const LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  std::time_t when = std::mktime(&tm);
  SetClockResult r;
  if (when == static_cast<std::time_t>(-1)) {
    r.status = SetClockStatus::Invalid;
    return r;
  }
  timespec ts{};
  ts.tv_sec = when;
  if (clock_settime(CLOCK_REALTIME, &ts) == 0) {
    r.status = SetClockStatus::Ok;
    return r;
  }
  int err = errno;
  r.status = (err == EPERM || err == EACCES) ? SetClockStatus::NotPermitted : SetClockStatus::Failed;
  r.detail = std::strerror(err);
  return r;
}

}  // namespace zib
