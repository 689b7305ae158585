// The daily report: its head for a fixed date and site, the slew records
// and their position names, and the files it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "app/daily_report.h"
#include "astro/context.h"
#include "astro/moon.h"
#include "astro/sun.h"
#include "common/sjis.h"
#include "slew_fixture.h"

namespace zib {
namespace {

using test::kDeg;

// Formats written here from the angles alone, without the text helpers of
// the program.
std::string Hms(double ra) {
  double s = ra / kTwoPi * 86400.0;
  s = std::round(s * 10) / 10;  // one decimal of the second
  const int h = static_cast<int>(s / 3600);
  const int m = static_cast<int>((s - h * 3600) / 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d %02d %04.1f", h, m, s - h * 3600 - m * 60);
  return buf;
}
std::string Dms(double dec) {
  const double a = std::fabs(dec) / kDeg * 3600.0;
  const int d = static_cast<int>(a / 3600);
  const int m = static_cast<int>((a - d * 3600) / 60);
  const int s = static_cast<int>(a - d * 3600 - m * 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c%02d %02d %02d", dec < 0 ? '-' : '+', d, m, s);
  return buf;
}
// Minutes of the zone's day of an event angle.
std::string Hm(double angle) {
  if (angle < 0) return " --- ";
  const int minutes = static_cast<int>(std::fmod(angle / kTwoPi * 1440.0, 1440.0));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
  return buf;
}

struct BodyValues {
  double ra, dec, rise, transit, set;
};

class ReportHead : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TAaContext* c : {&ctx, &check}) {
      c->OpenPlanetTerms((test::BundledData() / "Vsop.trm").string());
    }
  }
  // The Sun or the Moon at 0h TT of the date, from a context of its own.
  BodyValues Body(bool sun, double jd0) {
    check.SetTime(true, jd0);
    EquPos pos;
    if (sun) ApparentSun(check, pos, kOutputEquatorial, true, 1, 1);
    else ApparentMoon(check, pos, kOutputEquatorial, true, 1, 1);
    return {check.TargetApparent.ra, check.TargetApparent.dec, check.RiseTime, check.TransitTime, check.SettingTime};
  }
  std::string Row(const char* name, const BodyValues& b) {
    std::string padded = name;
    padded.resize(padded.size() + 8 - Utf8ToSjis(name).size(), ' ');
    return padded + "  " + Hms(b.ra) + " " + Dms(b.dec) + "  " + Hm(b.rise) + " " + Hm(b.transit) + " " + Hm(b.set);
  }

  TAaContext ctx, check;
  DailyReport report;
};

TEST_F(ReportHead, LinesForAFixedDateAndSite) {
  // 2025-01-15 21:00 at 135° E, 35° N, zone +9 h.
  ctx.SetTime(false, test::kJd);
  report.slewCount = 5;
  report.BuildHead(ctx, 1);
  ASSERT_EQ(report.lines.size(), 9u);
  EXPECT_EQ(report.slewCount, 0);
  EXPECT_DOUBLE_EQ(ctx.JdUT, test::kJd);  // the chart time comes back

  // The Moon's age at 21:00 zone time: JD 2460690.5 − 9/24 + 0.875.
  check.SetTime(false, 2460691.0);
  EquPos moon;
  ApparentMoon(check, moon, kOutputEquatorial, true, 1, 1);
  char line2[96];
  std::snprintf(line2, sizeof line2, "2025/01/15 2460691.0JD (21時の月齢:%.1f)", check.MoonAge);
  // Full moon 2025-01-13 22:27 UT after the new moon of 2024-12-30 22:27 UT.
  EXPECT_NEAR(check.MoonAge, 16.0, 0.6);

  const BodyValues sun = Body(true, 2460690.5);
  const BodyValues moonRow = Body(false, 2460690.5);
  const std::vector<std::string> expected = {
      "[当日のデータ]",
      line2,
      "力学時０時   視赤経(地心)赤緯     出    南中   没",
      "天体名      h  m  s     ﾟ  '  \"",
      Row("太陽", sun),
      Row("月", moonRow),
      "[導入の記録]",
      " No   時 刻    天体名               赤 経      赤 緯      備 考",
      "       h  m  s                     h  m  s      ﾟ  '  \"",
  };
  EXPECT_EQ(report.lines, expected);
  // Almanac values for the Sun on that date at that site: RA 19h 47m,
  // declination −21° 10′, rise about 07:03, transit 12:09, set 17:13 JST.
  EXPECT_EQ(report.lines[4].substr(0, 16), "太陽      19 4");
  EXPECT_NEAR(sun.dec / kDeg, -21.17, 0.1);
  EXPECT_NEAR(std::fmod(sun.rise / kTwoPi * 24, 24), 7.05, 0.15);
  EXPECT_NEAR(std::fmod(sun.transit / kTwoPi * 24, 24), 12.15, 0.1);
  EXPECT_NEAR(std::fmod(sun.set / kTwoPi * 24, 24), 17.15, 0.15);
}

TEST_F(ReportHead, NoEventShowsDashes) {
  // 80° N in January: the Sun neither rises nor sets.
  ctx.gLat = 80;
  ctx.InitSite();
  ctx.SetTime(false, test::kJd);
  report.BuildHead(ctx, 1);
  const std::string& sunRow = report.lines[4];
  EXPECT_EQ(sunRow.substr(sunRow.size() - 17, 5), " --- ");
  EXPECT_EQ(sunRow.substr(sunRow.size() - 5), " --- ");
  EXPECT_EQ(BodyRow("月", 0, 0, -1, -1, -1), "月        00 00 00.0 +00 00 00   ---   ---   --- ");
}

TEST_F(ReportHead, ClearStartsAgainAtRecordOne) {
  ctx.SetTime(false, test::kJd);
  report.BuildHead(ctx, 1);
  LocalDateTime now;
  now.hour = 22;
  report.Record("M42", 1.0, 0.1, "", now);
  report.Record("M43", 1.0, 0.1, kRemarkRefused, now);
  EXPECT_EQ(report.lines.back().substr(0, 5), "  2  ");
  report.Clear(ctx, 1);
  ASSERT_EQ(report.lines.size(), 9u);
  EXPECT_EQ(report.lines[0], "[当日のデータ]");
  report.Record("M1", 1.0, 0.1, "", now);
  EXPECT_EQ(report.lines.back().substr(0, 5), "  1  ");
  EXPECT_EQ(report.slewCount, 1);
}

TEST(SlewRecord, LineLayout) {
  LocalDateTime now;
  now.hour = 3;
  now.minute = 4;
  now.second = 5;
  const double ra = (5 + 35.0 / 60 + 24.25 / 3600) * 15 * kDeg;
  const double dec = -(5 + 23.0 / 60 + 30.5 / 3600) * kDeg;
  const struct {
    int number;
    std::string name, remark, line;
  } cases[] = {
      {1, "M42", "", "  1  03 04 05  M42               05 35 24.3  -05 23 30"},
      {12, "池谷・張彗星", "    NG", " 12  03 04 05  池谷・張彗星      05 35 24.3  -05 23 30    NG"},
      {123, "A name longer than 16", "", "123  03 04 05  A name longer than 16  05 35 24.3  -05 23 30"},
  };
  for (const auto& c : cases) EXPECT_EQ(SlewRecordLine(c.number, now, c.name, ra, dec, c.remark), c.line);
  EXPECT_EQ(SlewRecordLine(1, now, "N", 0, 10 * kDeg, "").substr(33), "00 00 00.0  +10 00 00");
}

TEST(SlewRecord, PositionNames) {
  const struct {
    double hours, decDeg;
    const char* name;
  } cases[] = {
      {5 + 35.4 / 60, -(5 + 23.0 / 60), "05354-0523      "},
      {5 + 35.44 / 60, 5 + 23.2 / 60, "05354+0523      "},
      {5 + 59.97 / 60, 10 + 59.7 / 60, "06000+1100      "},  // minutes and arcminutes carry
      {23 + 59.96 / 60, -0.3 / 60, "00000 0000      "},       // hour 24 → 0; sign blank at 0° 0′
      {0, -0.6 / 60, "00000-0001      "},
      {12, 89.99999, "12000+9000      "}, {12, 89.99, "12000+8959      "},
  };
  for (const auto& c : cases) EXPECT_EQ(PositionName(c.hours * 15 * kDeg, c.decDeg * kDeg), c.name) << c.name;

  DailyReport report;
  LocalDateTime now;
  const double ra = (5 + 35.4 / 60) * 15 * kDeg, dec = -(5 + 23.0 / 60) * kDeg;
  for (const char* name : {"***", " **", "  *"}) EXPECT_EQ(report.Record(name, ra, dec, "", now), "05354-0523      ");
  EXPECT_EQ(report.Record("**M", ra, dec, "", now), "**M");
  EXPECT_EQ(report.Record("M*", ra, dec, "", now), "M*");
  EXPECT_EQ(report.lines[0].substr(15, 16), "05354-0523      ");
}

TEST(ReportFiles, SaveWritesShiftJisWithCrLfAndDatedName) {
  test::TempDir dir;
  DailyReport report;
  report.lines = {"[導入の記録]", "  1  03 04 05  池谷・張彗星", ""};
  ASSERT_TRUE(report.SaveTo(dir.path() / "a.log"));
  EXPECT_EQ(test::ReadFile(dir.path() / "a.log"),
            Utf8ToSjis("[導入の記録]") + "\r\n" + Utf8ToSjis("  1  03 04 05  池谷・張彗星") + "\r\n\r\n");
  EXPECT_FALSE(report.SaveTo(dir.path() / "missing" / "a.log"));

  LocalDateTime day;
  day.year = 2025;
  day.month = 1;
  day.day = 5;
  EXPECT_EQ(DatedReportName(day), "Zib20250105.txt");
  day.year = 987;
  day.month = 12;
  EXPECT_EQ(DatedReportName(day), "Zib9871205.txt");

  EXPECT_EQ(WithDefaultExtension("night", ".log"), std::filesystem::path("night.log"));
  EXPECT_EQ(WithDefaultExtension("night.txt", ".log"), std::filesystem::path("night.txt"));
  EXPECT_EQ(WithDefaultExtension("/a/list", ".rsv"), std::filesystem::path("/a/list.rsv"));
}

}  // namespace
}  // namespace zib
