#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace zib {
namespace {

// Seconds since 1970 of a date and time taken as universal time.
long long EpochSeconds(const LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return static_cast<long long>(timegm(&tm));
}

// The system clock read in the computer's zone and in UTC differs by that
// zone's offset, whichever zone the process runs in.
TEST(SystemClock, UniversalTimeIsTheLocalTimeLessTheZone) {
  struct Case { const char* tz; long long offset; } cases[] = {
      {"UTC0", 0}, {"JST-9", 9 * 3600}, {"EST5", -5 * 3600}, {"IST-5:30", 5 * 3600 + 1800},
  };
  const char* old = std::getenv("TZ");
  const std::string saved = old != nullptr ? old : "";
  SystemClock clock;
  for (const auto& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    const LocalDateTime local = clock.Now();
    const LocalDateTime utc = clock.NowUtc();
    // Read one after the other: allow the second hand to move on once.
    const long long d = EpochSeconds(local) - EpochSeconds(utc) - c.offset;
    EXPECT_TRUE(d == 0 || d == -1) << c.tz << " " << d;
    EXPECT_GE(utc.year, 2000) << c.tz;
  }
  if (old != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace zib
