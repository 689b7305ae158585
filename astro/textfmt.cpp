#include "astro/textfmt.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "astro/angles.h"
#include "astro/calendar.h"

namespace zib {

HourMinute RaToHm(double ra) {
  const double h = ra / kDegToRad / 15.0;
  HourMinute out;
  out.hours = static_cast<int>(h);
  out.minutes = (h - out.hours) * 60.0;
  if (out.minutes > 59.995) {
    out.minutes = 0;
    out.hours += 1;
  }
  if (out.hours == 24) out.hours = 0;
  return out;
}

SignDegMinute DecToDm(double dec) {
  SignDegMinute out;
  out.sign = dec < 0 ? '-' : '+';
  const double d = std::fabs(dec) * kRadToDeg;
  out.degrees = static_cast<int>(d);
  out.minutes = (d - out.degrees) * 60.0;
  if (out.minutes > 59.95) {
    out.minutes = 0;
    out.degrees += 1;
  }
  return out;
}

HourMinSec RaToHms(double ra) {
  const double h = ra / kDegToRad / 15.0;
  HourMinSec out;
  out.hours = static_cast<int>(h);
  const double m = (h - out.hours) * 60.0;
  out.minutes = static_cast<int>(m);
  out.seconds = (m - out.minutes) * 60.0;
  if (out.seconds > 59.95) {
    out.seconds = 0;
    out.minutes += 1;
  }
  if (out.minutes >= 60) {
    out.minutes -= 60;
    out.hours += 1;
  }
  if (out.hours == 24) out.hours = 0;
  return out;
}

SignDegMinSec DecToDms(double dec) {
  SignDegMinSec out;
  out.sign = dec < 0 ? '-' : '+';
  const double d = std::fabs(dec) * kRadToDeg;
  out.degrees = static_cast<int>(d);
  const double m = (d - out.degrees) * 60.0;
  out.minutes = static_cast<int>(m);
  out.seconds = (m - out.minutes) * 60.0;
  if (out.seconds > 59.5) {
    out.seconds = 0;
    out.minutes += 1;
  }
  if (out.minutes >= 60) {
    out.minutes -= 60;
    out.degrees += 1;
  }
  return out;
}

SignDegMinSec AngleToSignedDms(double x) {
  SignDegMinSec out;
  out.sign = x < 0 ? '-' : '+';
  const double d = std::fabs(x) * kRadToDeg;
  out.degrees = static_cast<int>(d);
  const double m = (d - out.degrees) * 60.0;
  out.minutes = static_cast<int>(m);
  out.seconds = (m - out.minutes) * 60.0;
  return out;
}

HourMinSec AngleToHms(double x) {
  double h = x * 12.0 / kPi;
  if (h < 0) h += 24.0;
  HourMinSec out;
  out.hours = static_cast<int>(h);
  const double m = (h - out.hours) * 60.0;
  out.minutes = static_cast<int>(m);
  out.seconds = (m - out.minutes) * 60.0;
  return out;
}

std::string FormatRaHm(double ra) {
  const HourMinute hm = RaToHm(ra);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%05.2f", hm.hours, hm.minutes);
  return buf;
}

std::string FormatDecDm(double dec) {
  const SignDegMinute dm = DecToDm(dec);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%02d:%04.1f", dm.sign, dm.degrees, dm.minutes);
  return buf;
}

namespace {

// A small scanner with the semantics of sscanf's %d, %1s and literal
// characters, but safe against overflow (an out-of-range number fails).
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  bool Int(int& v) {
    SkipSpace();
    size_t i = pos_;
    bool neg = false;
    if (i < s_.size() && (s_[i] == '+' || s_[i] == '-')) neg = s_[i++] == '-';
    const size_t digits = i;
    long long n = 0;
    while (i < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i]))) {
      n = n * 10 + (s_[i] - '0');
      if (n > std::numeric_limits<int>::max()) return false;
      ++i;
    }
    if (i == digits) return false;
    v = static_cast<int>(neg ? -n : n);
    pos_ = i;
    return true;
  }

  bool Char(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // %1s: one non-blank character after optional blanks.
  bool Word1(char& c) {
    SkipSpace();
    if (pos_ >= s_.size()) return false;
    c = s_[pos_++];
    return true;
  }

 private:
  void SkipSpace() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  std::string_view s_;
  size_t pos_ = 0;
};

// The first blank-delimited word of the text.
std::string_view FirstWord(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  size_t e = b;
  while (e < s.size() && !std::isspace(static_cast<unsigned char>(s[e]))) ++e;
  return s.substr(b, e - b);
}

// The word has its decimal point followed by exactly `digits` digits.
bool PointDigits(std::string_view text, size_t digits) {
  const std::string_view w = FirstWord(text);
  if (w.size() < digits + 1 || w[w.size() - digits - 1] != '.') return false;
  for (size_t i = w.size() - digits; i < w.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(w[i]))) return false;
  }
  return true;
}

bool Triple(std::string_view text, char sep1, char sep2, int& a, int& b, int& c) {
  Scanner s(text);
  return s.Int(a) && s.Char(sep1) && s.Int(b) && s.Char(sep2) && s.Int(c);
}

}  // namespace

bool ParseDate(std::string_view text, double& jd) {
  int y, m, d;
  if (!Triple(text, '/', '/', y, m, d)) return false;
  if (y < kDateYearMin || y > kDateYearMax || m < 1 || m > 12 || d < 1 || d > 31) return false;
  jd = CalendarToJd(y, m, d);
  return true;
}

bool ParseClock(std::string_view text, double& dayFraction) {
  int h, m, s;
  if (!Triple(text, ':', ':', h, m, s)) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  dayFraction = h / 24.0 + m / 1440.0 + s / 86400.0;
  return true;
}

bool ParseRaHm(std::string_view text, double& ra) {
  int h, m, n;
  if (!Triple(text, ':', '.', h, m, n)) return false;
  if (!PointDigits(text, 2)) return false;
  const double minutes = m + n * 0.01;
  if (h < 0 || h > 23 || m < 0 || minutes < 0 || minutes >= 60) return false;
  ra = (h + minutes / 60.0) * 15.0 * kDegToRad;
  return true;
}

bool ParseDecDm(std::string_view text, double& dec) {
  Scanner s(text);
  char sign;
  int d, m, n;
  if (!(s.Word1(sign) && s.Int(d) && s.Char(':') && s.Int(m) && s.Char('.') && s.Int(n))) return false;
  if (sign != '+' && sign != '-') return false;
  if (!PointDigits(text, 1)) return false;
  const double minutes = m + n * 0.1;
  if (d < 0 || d > 89 || m < 0 || minutes < 0 || minutes >= 60) return false;
  const double deg = d + minutes / 60.0;
  dec = (sign == '-' ? -deg : deg) * kDegToRad;
  return true;
}

bool ParseLongitude(std::string_view text, double& lon) {
  int d, m, s;
  if (!Triple(text, ':', ':', d, m, s)) return false;
  if (d < 0 || d > 359 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  lon = (d + m / 60.0 + s / 3600.0) * kDegToRad;
  return true;
}

bool ParseLatitude(std::string_view text, double& lat) {
  Scanner sc(text);
  char sign;
  int d, m, s;
  if (!(sc.Word1(sign) && sc.Int(d) && sc.Char(':') && sc.Int(m) && sc.Char(':') && sc.Int(s))) return false;
  if (sign != '+' && sign != '-') return false;
  if (d < 0 || d > 89 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  const double deg = d + m / 60.0 + s / 3600.0;
  lat = (sign == '-' ? -deg : deg) * kDegToRad;
  return true;
}

bool ParseReal(std::string_view text, double& value) {
  const std::string s(text);
  const char* begin = s.c_str();
  while (*begin && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  // A value that is not a finite number (nan, inf) is refused too.
  if (end == begin || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace zib
