#include "tools/cli_text.h"
#include "ephem_report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "astro/calendar.h"
#include "astro/moon.h"
#include "astro/orbit.h"
#include "astro/planets.h"
#include "astro/satellite.h"
#include "astro/sun.h"
#include "astro/textfmt.h"

namespace zib::ephem {
namespace {

using cli::Split;
using cli::ToDouble;

// The shortest text that reads back to the same double; JSON has no
// infinities or NaN, so those become null.
std::string Num(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string Pair(double a, double b) { return "[" + Num(a) + ", " + Num(b) + "]"; }

std::string OptNum(const std::optional<double>& v) { return v ? Num(*v) : "null"; }

// Local civil clock time of an angle of the day (2π = 24 h), "+1" past midnight.
std::string ClockOfDay(const std::optional<double>& a) {
  if (!a) return "--:--";
  const double hours = *a * 12.0 / kPi;
  const int day = static_cast<int>(std::floor(hours / 24.0));
  int minutes = static_cast<int>(std::lround((hours - 24.0 * day) * 60.0));
  int d = day;
  if (minutes >= 24 * 60) {
    minutes -= 24 * 60;
    ++d;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d%s", minutes / 60, minutes % 60, d > 0 ? "(+1日)" : "");
  return buf;
}

std::string DegText(double rad) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f°", rad * kRadToDeg);
  return buf;
}

BodyResult FromTarget(const TAaContext& ctx, const std::string& key, const std::string& name) {
  BodyResult b;
  b.key = key;
  b.name = name;
  b.j2000 = ctx.TargetJ2000;
  b.apparent = ctx.TargetApparent;
  b.topo = ctx.TargetTopo;
  b.horizontal = ctx.TargetHorizontal;
  double h = std::fmod(ctx.TargetHourAngle, kTwoPi);
  if (h > kPi) h -= kTwoPi;
  if (h <= -kPi) h += kTwoPi;
  b.hourAngle = h;
  if (ctx.TargetApparent.r > 0 && ctx.TargetApparent.r < 1e30) b.distanceAu = ctx.TargetApparent.r;
  auto opt = [](double v) { return v < 0 ? std::nullopt : std::optional<double>(v); };
  b.transit = opt(ctx.TransitTime);
  b.rise = opt(ctx.RiseTime);
  b.set = opt(ctx.SettingTime);
  return b;
}

}  // namespace

std::string Usage() {
  return "使い方: zib-ephem [オプション]\n"
         "  --lon 度        経度 (東経が正; 既定 135)\n"
         "  --lat 度        緯度 (北緯が正; 既定 35)\n"
         "  --height m      標高 (既定 220)\n"
         "  --tz 時間       時差 (既定 +9)\n"
         "  --date Y/M/D    日付 (地方時; 既定 今日)\n"
         "  --time h:m:s    時刻 (地方時; 既定 現在, --date だけなら 0:00:00)\n"
         "  --jd JD         世界時のユリウス日 (--date/--time の代わり)\n"
         "  --star RA,DEC[,PMRA,PMDEC,PARALLAX,RV]\n"
         "                  恒星の J2000 位置 (度), 固有運動 μα·cosδ, μδ (mas/年),\n"
         "                  年周視差 (mas), 視線速度 (km/s)\n"
         "  --planet N      惑星 (0 水星 1 金星 2 火星 3 木星 4 土星 5 天王星 6 海王星)\n"
         "  --comet 行      彗星 (Comet.elm の 1 行)\n"
         "  --asteroid 符号 小惑星 (番号 %06d または符号化した仮符号; Aster.elm, Aster.bin から)\n"
         "  --satellite 名  人工衛星 (Asat.elm の名前)\n"
         "  --data DIR      Vsop.trm と軌道要素ファイルのフォルダ (既定 プログラムのフォルダ)\n"
         "  --json          JSON で出力 (角度はラジアン)\n"
         "  --help          この説明\n";
}

bool ParseArgs(const std::vector<std::string>& args, Options& opts, std::string& error) {
  std::optional<double> dateJd, clock;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "オプション " + a + " には値が必要です";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--json") {
      opts.json = true;
    } else if (a == "--help" || a == "-h") {
      opts.help = true;
    } else if (a == "--lon" || a == "--lat" || a == "--height" || a == "--tz" || a == "--jd") {
      if (!value(v)) return false;
      double x;
      if (!ToDouble(v, x)) {
        error = a + " の値が数値ではありません: " + v;
        return false;
      }
      if (a == "--lon") {
        if (x < -180 || x > 360) {
          error = "経度は -180 から 360 度の範囲で指定してください: " + v;
          return false;
        }
        opts.lon = x > 180 ? x - 360 : x;
      } else if (a == "--lat") {
        if (x < -90 || x > 90) {
          error = "緯度は -90 から 90 度の範囲で指定してください: " + v;
          return false;
        }
        opts.lat = x;
      } else if (a == "--height") {
        if (x < -1000 || x > 10000) {
          error = "標高は -1000 から 10000 m の範囲で指定してください: " + v;
          return false;
        }
        opts.height = x;
      } else if (a == "--tz") {
        if (x < -14 || x > 14) {
          error = "時差は -14 から 14 時間の範囲で指定してください: " + v;
          return false;
        }
        opts.tz = x;
      } else {
        if (x < 0 || x > 1e7) {
          error = "ユリウス日が範囲外です: " + v;
          return false;
        }
        opts.jdUT = x;
      }
    } else if (a == "--date") {
      if (!value(v)) return false;
      double jd;
      if (!ParseDate(v, jd)) {
        error = "日付は 年/月/日 で指定してください: " + v;
        return false;
      }
      dateJd = jd;
    } else if (a == "--time") {
      if (!value(v)) return false;
      double f;
      if (!ParseClock(v, f)) {
        error = "時刻は 時:分:秒 で指定してください: " + v;
        return false;
      }
      clock = f;
    } else if (a == "--planet") {
      if (!value(v)) return false;
      if (v.size() != 1 || v[0] < '0' || v[0] > '6') {
        error = "--planet は 0 から 6 で指定してください: " + v;
        return false;
      }
      opts.planet = v[0] - '0';
    } else if (a == "--comet") {
      if (!value(v)) return false;
      opts.cometLine = v;
    } else if (a == "--asteroid") {
      if (!value(v)) return false;
      opts.asteroidKey = v;
    } else if (a == "--satellite") {
      if (!value(v)) return false;
      opts.satellite = v;
    } else if (a == "--data") {
      if (!value(v)) return false;
      opts.dataDir = v;
    } else if (a == "--star") {
      if (!value(v)) return false;
      const auto parts = Split(v, ',');
      double x[6] = {0, 0, 0, 0, 0, 0};
      bool ok = parts.size() == 2 || parts.size() == 6;
      for (size_t k = 0; ok && k < parts.size(); ++k) ok = ToDouble(parts[k], x[k]);
      if (!ok || x[0] < 0 || x[0] >= 360 || x[1] < -90 || x[1] > 90 || x[4] < 0) {
        error = "--star は RA,DEC または RA,DEC,PMRA,PMDEC,PARALLAX,RV で指定してください"
                " (RA 0-360 度, DEC -90〜90 度, 視差 0 以上): " + v;
        return false;
      }
      opts.star = StarInput{x[0], x[1], x[2], x[3], x[4], x[5]};
    } else {
      error = "不明なオプションです: " + a;
      return false;
    }
  }
  if (opts.jdUT && (dateJd || clock)) {
    error = "--jd と --date/--time は同時に指定できません";
    return false;
  }
  if (clock && !dateJd) {
    error = "--time には --date も指定してください";
    return false;
  }
  if (dateJd) opts.jdUT = *dateJd + clock.value_or(0.0) - opts.tz / 24.0;
  return true;
}

Report Compute(const Options& opts) {
  Report rep;
  rep.opts = opts;
  TAaContext ctx;
  ctx.tLong = opts.lon;
  ctx.gLat = opts.lat;
  ctx.Hobs = opts.height;
  ctx.TimeZone = opts.tz;
  ctx.InitSite();
  const double jd = opts.jdUT.value_or(kJ2000);
  ctx.SetTime(false, jd);
  rep.jdUT = ctx.JdUT;
  rep.jdTT = ctx.JdTT;
  rep.deltaT = ctx.DeltaTSeconds;
  rep.lastSeconds = ctx.LocalSidereal * kRadToDeg * 240.0;

  EquPos out;
  ApparentSun(ctx, out, kOutputEquatorial, true, 1, 1);
  rep.bodies.push_back(FromTarget(ctx, "sun", "太陽"));

  ApparentMoon(ctx, out, kOutputEquatorial, true, 1, 1);
  BodyResult moon = FromTarget(ctx, "moon", "月");
  moon.moonAge = ctx.MoonAge;
  rep.bodies.push_back(moon);

  auto solarBody = [&](const std::string& key, const std::string& name, int object, Vec3 q) {
    const EquPos helio = object >= 0 ? ctx.PlanetPolar : EquPos{};
    EquPos eclOut = helio;
    if (object < 0) {
      Vec3 v;
      OrbitHeliocentric(ctx, *ctx.CurrentElements, ctx.JdTT, v, eclOut);
    }
    EquPos o;
    ApparentPlanet(ctx, o, object, true, 1, 1, kOutputEquatorial, ctx.EarthHelio, q);
    BodyResult b = FromTarget(ctx, key, name);
    b.extraJson.push_back({"magnitude", Num(ctx.Magnitude)});
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", ctx.Magnitude);
    b.extraText.push_back({"光度", buf});
    if (object >= 0) {
      b.extraJson.push_back({"diameter", Num(ctx.ApparentDiam)});
      std::snprintf(buf, sizeof buf, "%.2f″", ctx.ApparentDiam);
      b.extraText.push_back({"視直径", buf});
    }
    b.extraJson.push_back({"helio_ecl", Pair(eclOut.ra, eclOut.dec)});
    b.extraJson.push_back({"helio_r_au", Num(eclOut.r)});
    std::snprintf(buf, sizeof buf, "λ %.4f° β %.4f° r %.6f AU", eclOut.ra * kRadToDeg, eclOut.dec * kRadToDeg,
                  eclOut.r);
    b.extraText.push_back({"日心黄道座標(J2000)", buf});
    rep.bodies.push_back(b);
  };
  const bool termsOpen = ctx.OpenPlanetTerms(opts.dataDir + "/Vsop.trm");
  if (opts.planet) {
    if (!termsOpen || !PlanetHeliocentric(ctx, *opts.planet, ctx.JdTT)) {
      rep.error = "惑星の項ファイル Vsop.trm を読めません: " + opts.dataDir;
      return rep;
    }
    solarBody("planet", TAaContext::PlanetNameJp[*opts.planet], *opts.planet, ctx.PlanetHelio);
  }
  OrbitElements minor;
  auto minorBody = [&](const std::string& key) {
    ctx.CurrentElements = &minor;
    Vec3 q;
    EquPos ecl;
    if (!OrbitHeliocentric(ctx, minor, ctx.JdTT, q, ecl)) {
      rep.error = "軌道要素から位置を計算できません: " + minor.Name;
      return;
    }
    solarBody(key, minor.Name, kMinorBody, q);
  };
  if (opts.cometLine) {
    if (!CometRecordFromText(*opts.cometLine, minor)) {
      rep.error = "彗星の軌道要素の行が正しくありません";
      return rep;
    }
    minorBody("comet");
  }
  if (opts.asteroidKey) {
    if (!FindAsteroidInText(*opts.asteroidKey, opts.dataDir + "/Aster.elm", minor) &&
        !FindAsteroidInRecords(*opts.asteroidKey, opts.dataDir + "/Aster.bin", minor)) {
      rep.error = "軌道要素なし !! " + *opts.asteroidKey;
      return rep;
    }
    minorBody("asteroid");
  }
  if (opts.satellite) {
    std::ifstream in(opts.dataDir + "/" + kSatelliteFileName, std::ios::binary);
    if (!in) {
      rep.error = kSatelliteOpenFailed;
      return rep;
    }
    std::string line;
    SatelliteElements sat;
    bool found = false;
    while (!found && std::getline(in, line)) found = ParseSatelliteLine(line, sat) && sat.name == *opts.satellite;
    if (!found) {
      rep.error = "衛星が見つかりません: " + *opts.satellite;
      return rep;
    }
    const double theta = SiderealSeconds(ctx, 0.0, ctx.JdUT) * kDegToRad / 240.0;
    const SatelliteView v = SatelliteHorizontal(ctx, sat, ctx.JdUT, theta);
    BodyResult b;
    b.key = "satellite";
    b.name = sat.name;
    b.horizontalOnly = true;
    b.horizontal = {v.azimuth, v.altitude, 0};
    b.extraJson.push_back({"sat_horizontal", Pair(v.azimuth, v.altitude)});
    b.extraJson.push_back({"sat_range_km", Num(v.rangeKm)});
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f km", v.rangeKm);
    b.extraText.push_back({"距離", buf});
    rep.bodies.push_back(b);
  }

  if (opts.star) {
    const StarInput& s = *opts.star;
    StarPlace p;
    p.ra = s.raDeg * kDegToRad;
    p.dec = s.decDeg * kDegToRad;
    const double cd = std::cos(p.dec);
    // Catalogues give μα·cos δ; the record holds the rate of α itself.
    p.pmRa = cd > 1e-9 ? s.pmRaMasYr * 1e-3 * 100 * kArcsecToRad / cd : 0.0;
    p.pmDec = s.pmDecMasYr * 1e-3 * 100 * kArcsecToRad;
    p.parallax = s.parallaxMas * 1e-3 * kArcsecToRad;
    p.radialVelocity = s.rvKms;
    ApparentStar(ctx, &p, out, true, 1, 1, kOutputEquatorial);
    BodyResult star = FromTarget(ctx, "star", "恒星");
    if (p.parallax > 0) star.distanceAu = 1.0 / p.parallax;
    rep.bodies.push_back(star);
  }
  return rep;
}

std::string FormatJson(const Report& r) {
  std::ostringstream o;
  o << "{\n";
  o << "  \"site\": {\"lon\": " << Num(r.opts.lon) << ", \"lat\": " << Num(r.opts.lat)
    << ", \"height\": " << Num(r.opts.height) << ", \"tz\": " << Num(r.opts.tz) << "},\n";
  o << "  \"jd_ut\": " << Num(r.jdUT) << ",\n";
  o << "  \"jd_tt\": " << Num(r.jdTT) << ",\n";
  o << "  \"delta_t\": " << Num(r.deltaT) << ",\n";
  o << "  \"last_s\": " << Num(r.lastSeconds);
  for (const auto& b : r.bodies) {
    o << ",\n  \"" << b.key << "\": {\n";
    if (b.horizontalOnly) {
      o << "    \"horizontal\": " << Pair(b.horizontal.ra, b.horizontal.dec);
      for (const auto& [k, v] : b.extraJson) o << ",\n    \"" << k << "\": " << v;
      o << "\n  }";
      continue;
    }
    o << "    \"j2000\": " << Pair(b.j2000.ra, b.j2000.dec) << ",\n";
    o << "    \"apparent\": " << Pair(b.apparent.ra, b.apparent.dec) << ",\n";
    o << "    \"topo\": " << Pair(b.topo.ra, b.topo.dec) << ",\n";
    o << "    \"horizontal\": " << Pair(b.horizontal.ra, b.horizontal.dec) << ",\n";
    o << "    \"hour_angle\": " << Num(b.hourAngle) << ",\n";
    o << "    \"distance_au\": " << OptNum(b.distanceAu) << ",\n";
    o << "    \"transit\": " << OptNum(b.transit) << ",\n";
    o << "    \"rise\": " << OptNum(b.rise) << ",\n";
    o << "    \"set\": " << OptNum(b.set);
    if (b.moonAge) o << ",\n    \"moon_age\": " << Num(*b.moonAge);
    for (const auto& [k, v] : b.extraJson) o << ",\n    \"" << k << "\": " << v;
    o << "\n  }";
  }
  o << "\n}\n";
  return o.str();
}

std::string FormatText(const Report& r) {
  std::ostringstream o;
  char buf[256];
  const CalendarDate local = JdToCalendar(r.jdUT + r.opts.tz / 24.0);
  const double secOfDay = (local.day - std::floor(local.day)) * 86400.0;
  long s = std::lround(secOfDay);
  int day = static_cast<int>(local.day);
  if (s >= 86400) {  // 23:59:59.6 shows as the next day's 00:00:00
    const CalendarDate next = JdToCalendar(r.jdUT + r.opts.tz / 24.0 + 0.5 / 86400.0);
    day = static_cast<int>(next.day);
    s = 0;
    std::snprintf(buf, sizeof buf, "日時 %d/%02d/%02d %02ld:%02ld:%02ld (UT%+g)\n", next.year, next.month, day, s / 3600,
                  s / 60 % 60, s % 60, r.opts.tz);
  } else {
    std::snprintf(buf, sizeof buf, "日時 %d/%02d/%02d %02ld:%02ld:%02ld (UT%+g)\n", local.year, local.month, day,
                  s / 3600, s / 60 % 60, s % 60, r.opts.tz);
  }
  o << buf;
  std::snprintf(buf, sizeof buf, "観測地 経度 %.4f° 緯度 %.4f° 標高 %.0f m\n", r.opts.lon, r.opts.lat, r.opts.height);
  o << buf;
  std::snprintf(buf, sizeof buf, "JD(UT) %.6f  JD(TT) %.6f  ΔT %.2f 秒\n", r.jdUT, r.jdTT, r.deltaT);
  o << buf;
  const long ls = static_cast<long>(std::floor(r.lastSeconds));
  std::snprintf(buf, sizeof buf, "地方恒星時 %02ld:%02ld:%02ld\n", ls / 3600, ls / 60 % 60, ls % 60);
  o << buf;
  for (const auto& b : r.bodies) {
    o << "\n[" << b.name << "]\n";
    if (b.horizontalOnly) {
      o << "  方位 " << DegText(b.horizontal.ra) << "  高度 " << DegText(b.horizontal.dec) << "\n";
      for (const auto& [k, v] : b.extraText) o << "  " << k << " " << v << "\n";
      continue;
    }
    o << "  J2000      " << FormatRaHm(b.j2000.ra) << " " << FormatDecDm(b.j2000.dec) << "\n";
    o << "  視位置     " << FormatRaHm(b.apparent.ra) << " " << FormatDecDm(b.apparent.dec) << "\n";
    o << "  観測地位置 " << FormatRaHm(b.topo.ra) << " " << FormatDecDm(b.topo.dec) << "\n";
    o << "  方位 " << DegText(b.horizontal.ra) << "  高度 " << DegText(b.horizontal.dec) << "\n";
    std::snprintf(buf, sizeof buf, "  時角 %+.4f 時\n", b.hourAngle * 12.0 / kPi);
    o << buf;
    if (b.distanceAu) {
      std::snprintf(buf, sizeof buf, "  距離 %.8g AU\n", *b.distanceAu);
      o << buf;
    }
    o << "  出 " << ClockOfDay(b.rise) << "  南中 " << ClockOfDay(b.transit) << "  入 " << ClockOfDay(b.set) << "\n";
    if (b.moonAge) {
      std::snprintf(buf, sizeof buf, "  月齢 %.1f\n", *b.moonAge);
      o << buf;
    }
    for (const auto& [k, v] : b.extraText) o << "  " << k << " " << v << "\n";
  }
  return o.str();
}

}  // namespace zib::ephem
