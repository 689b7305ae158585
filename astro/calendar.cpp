#include "astro/calendar.h"

#include <cmath>
#include <cstdint>

namespace zib {

double CalendarToJd(int year, int month, double day) {
  // 64-bit intermediates: no year or month an int can hold overflows here.
  int64_t y = year;
  int64_t m = month;
  if (month <= 2) {
    y = y - 1;
    m = m + 12;
  }
  const int64_t a = y / 100;  // C++ integer division truncates toward zero
  const bool gregorian =
      year > 1582 || (year == 1582 && month > 10) || (year == 1582 && month == 10 && day >= 5);
  const int64_t b = gregorian ? 2 - a + a / 4 : 0;
  return std::floor(365.25 * static_cast<double>(y + 4716)) + std::floor(30.6001 * static_cast<double>(m + 1)) + day +
         static_cast<double>(b) - 1524.5;
}

CalendarDate JdToCalendar(double jd) {
  const double z = std::trunc(jd + 0.5);
  const double f = jd + 0.5 - z;
  double a = z;
  if (z >= 2299161.0) {
    const double alpha = std::trunc((z - 1867216.25) / 36524.25);
    a = z + 1 + alpha - std::trunc(alpha / 4);
  }
  const double b = a + 1524;
  const double c = std::trunc((b - 122.1) / 365.25);
  const double d = std::trunc(365.25 * c);
  const double e = std::trunc((b - d) / 30.6001);
  CalendarDate out;
  out.day = b - d - std::floor(30.6001 * e) + f;
  out.month = static_cast<int>(e < 14 ? e - 1 : e - 13);
  out.year = static_cast<int>(out.month > 2 ? c - 4716 : c - 4715);
  return out;
}

}  // namespace zib
