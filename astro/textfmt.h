#pragma once
// Text forms of angles, dates and clock times: the split into printable
// parts (with the carries that keep "60" from ever being printed) and the
// parsers used by every dialog. Display formats: right ascension
// "%02d:%05.2lf", declination "%c%02d:%04.1lf".
#include <string>
#include <string_view>

namespace zib {

struct HourMinute {
  int hours = 0;
  double minutes = 0;
};
struct SignDegMinute {
  char sign = '+';
  int degrees = 0;
  double minutes = 0;
};
struct HourMinSec {
  int hours = 0;
  int minutes = 0;
  double seconds = 0;
};
struct SignDegMinSec {
  char sign = '+';
  int degrees = 0;
  int minutes = 0;
  double seconds = 0;
};

HourMinute RaToHm(double ra);
SignDegMinute DecToDm(double dec);
HourMinSec RaToHms(double ra);
SignDegMinSec DecToDms(double dec);
SignDegMinSec AngleToSignedDms(double x);  // no carry
HourMinSec AngleToHms(double x);           // no carry

// "%02d:%05.2lf" and "%c%02d:%04.1lf".
std::string FormatRaHm(double ra);
std::string FormatDecDm(double dec);

// Parsers: true on success; on failure the output is left untouched.
// Years a typed date may have: from the start of the Julian day count to the
// last year of four digits.
inline constexpr int kDateYearMin = -4712;
inline constexpr int kDateYearMax = 9999;
bool ParseDate(std::string_view text, double& jd);        // "%d/%d/%d" → JD of 0 h, years as above
bool ParseClock(std::string_view text, double& dayFraction);  // "%d:%d:%d"
bool ParseRaHm(std::string_view text, double& ra);        // "hh:mm.mm" → radians
bool ParseDecDm(std::string_view text, double& dec);      // "±dd:mm.m" → radians
bool ParseLongitude(std::string_view text, double& lon);  // "ddd:mm:ss" → radians
bool ParseLatitude(std::string_view text, double& lat);   // "±dd:mm:ss" → radians
bool ParseReal(std::string_view text, double& value);     // "%lf"

}  // namespace zib
