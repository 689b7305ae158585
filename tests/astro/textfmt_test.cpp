#include "astro/textfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro/calendar.h"
#include "test_util.h"

namespace zib {
namespace {

using test::Dms;
using test::Hms;

TEST(TextFormat, CarriesNeverPrintSixty) {
  EXPECT_EQ(FormatRaHm(Hms(23, 59, 59.9)), "00:00.00");  // minutes > 59.995 carry, 24 h → 0
  EXPECT_EQ(FormatRaHm(Hms(5, 59, 59.8)), "06:00.00");
  EXPECT_EQ(FormatRaHm(Hms(12, 30, 30)), "12:30.50");
  EXPECT_EQ(FormatDecDm(Dms(-10, 59, 59)), "-11:00.0");
  EXPECT_EQ(FormatDecDm(Dms(45, 30, 0)), "+45:30.0");
  EXPECT_EQ(FormatDecDm(-0.1 * kArcsecToRad), "-00:00.0");

  HourMinSec hms = RaToHms(Hms(23, 59, 59.97));
  EXPECT_EQ(hms.hours, 0);
  EXPECT_EQ(hms.minutes, 0);
  EXPECT_EQ(hms.seconds, 0.0);
  SignDegMinSec dms = DecToDms(Dms(-30, 59, 59.6));
  EXPECT_EQ(dms.sign, '-');
  EXPECT_EQ(dms.degrees, 31);
  EXPECT_EQ(dms.minutes, 0);
}

TEST(TextFormat, ObjectInformationFormsHaveNoCarry) {
  SignDegMinSec d = AngleToSignedDms(Dms(-12, 34, 56.7));
  EXPECT_EQ(d.sign, '-');
  EXPECT_EQ(d.degrees, 12);
  EXPECT_EQ(d.minutes, 34);
  EXPECT_NEAR(d.seconds, 56.7, 1e-6);
  HourMinSec h = AngleToHms(-Hms(1, 0, 0));  // negative angles wrap to 23 h
  EXPECT_EQ(h.hours, 23);
  EXPECT_EQ(h.minutes, 0);
  EXPECT_NEAR(h.seconds, 0.0, 1e-6);
}

TEST(TextParse, RightAscensionNeedsExactlyTwoDecimals) {
  double ra = -1;
  EXPECT_TRUE(ParseRaHm("12:30.50", ra));
  EXPECT_NEAR(ra, Hms(12, 30.5, 0), 1e-12);
  for (const char* bad : {"12:30.5", "12:30.500", "24:00.00", "12:60.00", "12:30", "", "ab:cd.ef", "12:30.5x",
                          "-1:00.00", "99999999999:00.00"}) {
    double v = 42;
    EXPECT_FALSE(ParseRaHm(bad, v)) << bad;
    EXPECT_EQ(v, 42) << bad;
  }
}

TEST(TextParse, DeclinationNeedsSignAndOneDecimal) {
  double dec = 0;
  EXPECT_TRUE(ParseDecDm("+10:20.5", dec));
  EXPECT_NEAR(dec, Dms(10, 20.5, 0), 1e-12);
  EXPECT_TRUE(ParseDecDm("-00:30.0", dec));
  EXPECT_NEAR(dec, -Dms(0, 30, 0), 1e-12);
  for (const char* bad : {"+10:20.55", "10:20.5", "+90:00.0", "+10:60.0", "*10:20.5", "+10:20", "+"}) {
    double v = 42;
    EXPECT_FALSE(ParseDecDm(bad, v)) << bad;
    EXPECT_EQ(v, 42) << bad;
  }
}

TEST(TextParse, DatesClocksAndSites) {
  double jd = 0;
  EXPECT_TRUE(ParseDate("2000/2/31", jd));  // only 1..31 is checked: 2 March
  EXPECT_DOUBLE_EQ(jd, CalendarToJd(2000, 3, 2.0));
  double keep = 7;
  for (const char* bad : {"2000/13/1", "2000/0/1", "2000/1/32", "2000/1", "2000-1-1"}) {
    EXPECT_FALSE(ParseDate(bad, keep)) << bad;
  }
  double f = 0;
  EXPECT_TRUE(ParseClock("12:30:36", f));
  EXPECT_DOUBLE_EQ(f, 0.5 + 30 / 1440.0 + 36 / 86400.0);
  for (const char* bad : {"24:00:00", "12:60:00", "12:00:60", "12:00"}) EXPECT_FALSE(ParseClock(bad, keep)) << bad;

  double lon = 0, lat = 0;
  EXPECT_TRUE(ParseLongitude("139:44:29", lon));
  EXPECT_NEAR(lon, Dms(139, 44, 29), 1e-12);
  EXPECT_FALSE(ParseLongitude("360:00:00", keep));
  EXPECT_TRUE(ParseLatitude("-35:39:29", lat));
  EXPECT_NEAR(lat, -Dms(35, 39, 29), 1e-12);
  EXPECT_FALSE(ParseLatitude("35:39:29", keep));  // the sign is required
  EXPECT_FALSE(ParseLatitude("+90:00:00", keep));
  EXPECT_EQ(keep, 7);

  double x = 0;
  EXPECT_TRUE(ParseReal(" -12.5e1", x));
  EXPECT_EQ(x, -125.0);
  EXPECT_FALSE(ParseReal("abc", keep));
  EXPECT_FALSE(ParseReal("nan", keep));
  EXPECT_EQ(keep, 7);
}


TEST(TextParse, DateYearsStayWithinTheJulianDayCountAndFourDigits) {
  struct Case {
    const char* text;
    bool ok;
    double jd;
  } cases[] = {
      {"-4712/1/1", true, -0.5},        // the start of the Julian day count (Julian calendar)
      {"9999/12/31", true, 5373483.5},  // the last four-digit year
      {"2000/1/1", true, 2451544.5},
      {"-4713/12/31", false, 0},
      {"10000/1/1", false, 0},
      {"2147483647/1/1", false, 0},
      {"-2147483647/1/1", false, 0},
      {"99999999999/1/1", false, 0},
  };
  for (const Case& c : cases) {
    double jd = 7;
    EXPECT_EQ(ParseDate(c.text, jd), c.ok) << c.text;
    EXPECT_EQ(jd, c.ok ? c.jd : 7.0) << c.text;
  }
  // The conversion itself stays defined at the ends of int.
  EXPECT_TRUE(std::isfinite(CalendarToJd(std::numeric_limits<int>::max(), 1, 1.0)));
  EXPECT_TRUE(std::isfinite(CalendarToJd(std::numeric_limits<int>::min(), 1, 1.0)));
  EXPECT_LT(CalendarToJd(std::numeric_limits<int>::min(), 1, 1.0), 0.0);
}

}  // namespace
}  // namespace zib
