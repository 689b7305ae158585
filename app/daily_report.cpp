#include "app/daily_report.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "astro/calendar.h"
#include "astro/context.h"
#include "astro/moon.h"
#include "astro/sun.h"
#include "astro/textfmt.h"
#include "chart/pick.h"
#include "common/sjis.h"

namespace zib {
namespace {

double WrapAngle(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// A time of the local civil day (angle, 2π = 24 h) as "%02d:%02d", seconds
// dropped; " --- " when the event does not happen.
std::string EventColumn(double angle) {
  if (angle < 0 || !std::isfinite(angle)) return kNoEvent;
  const HourMinSec t = AngleToHms(WrapAngle(angle));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.hours % 24, t.minutes);
  return buf;
}

// "%02d %02d %04.1lf".
std::string RaColumns(double ra) {
  const HourMinSec t = RaToHms(WrapAngle(ra));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d %02d %04.1f", t.hours, t.minutes, t.seconds);
  return buf;
}

// "%c%02d %02d %02d", the fraction of the second dropped.
std::string DecColumns(double dec) {
  const SignDegMinSec d = DecToDms(dec);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%c%02d %02d %02d", d.sign, d.degrees, d.minutes, static_cast<int>(d.seconds));
  return buf;
}

}  // namespace

std::string BodyRow(const std::string& name, double ra, double dec, double rise, double transit, double set) {
  // "%-8s" counts the Shift-JIS bytes of the name.
  std::string padded = name;
  const size_t width = Utf8ToSjis(name).size();
  if (width < 8) padded += std::string(8 - width, ' ');
  return padded + "  " + RaColumns(ra) + " " + DecColumns(dec) + "  " + EventColumn(rise) + " " +
         EventColumn(transit) + " " + EventColumn(set);
}

void DailyReport::BuildHead(TAaContext& ctx, int precMode) {
  const double keptUT = ctx.JdUT;
  const CalendarDate date = JdToCalendar(ctx.JdUT + ctx.TimeZone / 24.0);
  const int day = static_cast<int>(std::floor(date.day));
  const double jd0 = CalendarToJd(date.year, date.month, day);

  // The Moon's age at 21:00 of the zone time.
  const double jd21 = jd0 - ctx.TimeZone / 24.0 + 0.875;
  ctx.SetTime(false, jd21);
  EquPos moon;
  ApparentMoon(ctx, moon, kOutputEquatorial, true, precMode, 1);
  const double age = ctx.MoonAge;
  char buf[160];
  lines.emplace_back("[当日のデータ]");
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %.1fJD (21時の月齢:%.1f)", date.year, date.month, day, jd21, age);
  lines.emplace_back(buf);

  // The Sun and the Moon at 0h dynamical time.
  ctx.SetTime(true, jd0);
  lines.emplace_back("力学時０時   視赤経(地心)赤緯     出    南中   没");
  lines.emplace_back("天体名      h  m  s     ﾟ  '  \"");
  EquPos pos;
  ApparentSun(ctx, pos, kOutputEquatorial, true, precMode, 1);
  lines.push_back(BodyRow("太陽", ctx.TargetApparent.ra, ctx.TargetApparent.dec, ctx.RiseTime, ctx.TransitTime,
                          ctx.SettingTime));
  ApparentMoon(ctx, pos, kOutputEquatorial, true, precMode, 1);
  lines.push_back(BodyRow("月", ctx.TargetApparent.ra, ctx.TargetApparent.dec, ctx.RiseTime, ctx.TransitTime,
                          ctx.SettingTime));

  lines.emplace_back("[導入の記録]");
  lines.emplace_back(" No   時 刻    天体名               赤 経      赤 緯      備 考");
  lines.emplace_back("       h  m  s                     h  m  s      ﾟ  '  \"");
  slewCount = 0;
  ctx.SetTime(false, keptUT);
}

void DailyReport::Clear(TAaContext& ctx, int precMode) {
  lines.clear();
  BuildHead(ctx, precMode);
}

std::string PositionName(double ra, double dec) {
  const double hours = WrapAngle(ra) * 12.0 / kPi;
  int h = static_cast<int>(std::floor(hours));
  int tenths = static_cast<int>(std::lround((hours - h) * 600.0));
  if (tenths >= 600) {
    tenths = 0;
    ++h;
  }
  if (h >= 24) h = 0;
  const double deg = std::fabs(dec) * kRadToDeg;
  int d = static_cast<int>(std::floor(deg));
  int m = static_cast<int>(std::lround((deg - d) * 60.0));
  if (m >= 60) {
    m = 0;
    ++d;
  }
  char sign = dec < 0 ? '-' : '+';
  if (d == 0 && m == 0) sign = ' ';
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d%03d%c%02d%02d", h, tenths, sign, d, m);
  return PadName16(buf);
}

std::string SlewRecordLine(int number, const LocalDateTime& now, const std::string& name, double ra, double dec,
                           const std::string& remark) {
  char head[48];
  std::snprintf(head, sizeof head, "%3d  %02d %02d %02d  ", number, now.hour, now.minute, now.second);
  return std::string(head) + PadName16(name) + "  " + RaColumns(ra) + "  " + DecColumns(dec) + remark;
}

std::string DailyReport::Record(const std::string& name, double ra, double dec, const std::string& remark,
                                const LocalDateTime& now) {
  const std::string shown = name.size() >= 3 && name[2] == '*' ? PositionName(ra, dec) : name;
  ++slewCount;
  lines.push_back(SlewRecordLine(slewCount, now, shown, ra, dec, remark));
  return shown;
}

bool DailyReport::SaveTo(const std::filesystem::path& file) const {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  const std::string bytes = Utf8ToSjis(text);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string DatedReportName(const LocalDateTime& today) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Zib%d%02d%02d.txt", today.year, today.month, today.day);
  return buf;
}

std::filesystem::path WithDefaultExtension(std::filesystem::path file, const char* ext) {
  if (!file.has_extension()) file += ext;
  return file;
}

}  // namespace zib
