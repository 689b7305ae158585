#include "tools/cli_text.h"
#include "chart_cli.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "astro/textfmt.h"
#include "catalog/catalog_files.h"
#include "catalog/gsc.h"
#include "catalog/hipparcos.h"
#include "chart/chart_caches.h"
#include "chart/forms/qt_canvas.h"
#include "chart/painter.h"
#include "chart/recording_canvas.h"
#include "chart/view.h"

namespace zib::chartcli {
namespace {

using cli::Split;
using cli::ToDouble;

bool ToInt(const std::string& s, long& v, long lo, long hi) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long x = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || x < lo || x > hi) return false;
  v = x;
  return true;
}

// "a:b[:c]" (each part a number, a sign in front allowed) as a + b/60 + c/3600.
bool ParseSexagesimal(const std::string& s, double& value) {
  std::string body = s;
  double sign = 1;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
    sign = body[0] == '-' ? -1 : 1;
    body.erase(0, 1);
  }
  double total = 0, unit = 1;
  size_t parts = 0;
  size_t start = 0;
  while (start <= body.size()) {
    const size_t end = body.find(':', start);
    const std::string part = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
    double v;
    if (part.empty() || part[0] == '-' || part[0] == '+' || !ToDouble(part, v) || v < 0) return false;
    if (parts > 0 && v >= 60) return false;
    total += v / unit;
    unit *= 60;
    if (++parts > 3) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  value = sign * total;
  return true;
}

// Right ascension: "hh:mm[.mm][:ss]" or degrees. Declination: "±dd:mm[.m]"
// or degrees.
bool ParseRa(const std::string& s, double& ra) {
  double v;
  if (s.find(':') != std::string::npos) {
    if (!ParseSexagesimal(s, v) || v < 0 || v >= 24) return false;
    ra = v * 15 * kDegToRad;
    return true;
  }
  if (!ToDouble(s, v) || v < 0 || v >= 360) return false;
  ra = v * kDegToRad;
  return true;
}

bool ParseDec(const std::string& s, double& dec) {
  double v;
  const bool ok = s.find(':') != std::string::npos ? ParseSexagesimal(s, v) : ToDouble(s, v);
  if (!ok || v < -90 || v > 90) return false;
  dec = v * kDegToRad;
  return true;
}

constexpr const char* kDirectionKeys[8] = {"n", "ne", "e", "se", "s", "sw", "w", "nw"};
constexpr const char* kTraceKeys[kTraceObjects] = {"comet", "sun", "moon", "mercury", "venus",
                                                   "mars", "jupiter", "saturn", "uranus", "neptune"};

}  // namespace

std::string Usage() {
  return "使い方: zib-chart [オプション] -o 出力ファイル(.png または .bmp)\n"
         "  --mode M          horizon (地平図, 既定), index (索引図), equatorial (赤道)\n"
         "  --south           索引図を南天にする\n"
         "  --direction D     地平図の向き: n ne e se s sw w nw または 0-7\n"
         "  --ra RA --dec DEC 赤道の中心 (時:分 と ±度:分, または度)\n"
         "  --zoom N          赤道の拡大 0 (1°) … 6 (120°); 既定 HscaleIdx\n"
         "  --size WxH        画像の大きさ (既定 1280x800)\n"
         "  --lon --lat --height --tz  観測地 (度, m, 時間)\n"
         "  --date Y/M/D --time h:m:s  日時 (地方時; 既定 現在)   --jd JD  世界時のユリウス日\n"
         "  --set NAME=VALUE  設定値 (設定ストアの名前; 例 IsNgc=1, EtcMag=99, LangMode=1)\n"
         "  --all-layers      すべての表示を入れる (星座線・名・名称・略符・星表番号・微光星・\n"
         "                    惑星・彗星・M・NGC・IC・UGC・地線; 光度と大きさの制限なし)\n"
         "  --trace N         移動体のトレース N 回  --trace-step 1h (30s, 10m, 1d …)\n"
         "  --trace-objects comet,sun,moon,mercury,…  --trace-line\n"
         "  --satellites      人工衛星のトレース (地平図)\n"
         "  --asteroids       小惑星表示 (Aster.bin, 赤道)\n"
         "  --telescope RA,DEC 望遠鏡の位置 (接続中として描く)\n"
         "  --data DIR        データファイルのフォルダ (既定 プログラムのフォルダ)\n"
         "  --no-store        設定ストアを読まず標準値から始める\n"
         "  --repeat N        N 回描いて 1 回あたりの中央値 (ms) を表示する\n"
         "  --recording       --repeat で描画の論理だけを測る (ラスタ化なし)\n"
         "  --verbose         ステータスバーの表示を標準エラーに出す\n"
         "  --help            この説明\n";
}

bool ApplySetting(Settings& s, const std::string& name, const std::string& value, std::string& error) {
  bool found = false, ok = false;
  VisitSettings(s, [&](std::string_view n, auto& member) {
    if (found || n != name) return;
    found = true;
    using T = std::decay_t<decltype(member)>;
    if constexpr (std::is_same_v<T, double>) {
      double v = 0;
      ok = ToDouble(value, v);
      if (ok) member = v;
    } else if constexpr (std::is_same_v<T, int32_t>) {
      long v = 0;
      ok = ToInt(value, v, INT32_MIN, INT32_MAX);
      if (ok) member = static_cast<int32_t>(v);
    } else if constexpr (std::is_same_v<T, bool>) {
      ok = value == "0" || value == "1" || value == "true" || value == "false";
      if (ok) member = value == "1" || value == "true";
    } else {
      ok = true;
      member = value;
    }
  });
  if (!found) {
    error = "設定の名前が違います: " + name;
    return false;
  }
  if (!ok) {
    error = "設定 " + name + " の値が正しくありません: " + value;
    return false;
  }
  return true;
}

void SwitchAllLayersOn(Settings& s) {
  for (bool* f : {&s.IsConLine, &s.IsConName, &s.IsStarName, &s.IsStarAlg, &s.IsBscNo, &s.IsFstar, &s.IsPlanet,
                  &s.IsComet, &s.IsM, &s.IsNgc, &s.IsIc, &s.IsUgc, &s.IsHorizLine, &s.IsGrid, &s.IsScale, &s.IsGx,
                  &s.IsNb, &s.IsPl, &s.IsOc, &s.IsGb})
    *f = true;
  s.EtcMag = 99;
  s.EtcSize = 0;
}

bool ParseArgs(const std::vector<std::string>& args, Options& opts, std::string& error) {
  std::optional<double> dateJd, clock;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    auto value = [&]() {
      if (i + 1 >= args.size()) {
        error = "オプション " + a + " には値が必要です";
        return false;
      }
      v = args[++i];
      return true;
    };
    auto bad = [&]() {
      error = a + " の値が正しくありません: " + v;
      return false;
    };
    if (a == "--help" || a == "-h") {
      opts.help = true;
    } else if (a == "--no-store") {
      opts.readStore = false;
    } else if (a == "--all-layers") {
      opts.allLayers = true;
    } else if (a == "--south") {
      opts.south = true;
    } else if (a == "--recording") {
      opts.recording = true;
    } else if (a == "--verbose") {
      opts.verbose = true;
    } else if (a == "--trace-line") {
      opts.runtime.trace.line = true;
    } else if (a == "--satellites") {
      opts.runtime.traceSatellites = true;
    } else if (a == "--asteroids") {
      opts.runtime.plotAsteroids = true;
    } else if (a == "--mode") {
      if (!value()) return false;
      if (v == "horizon" || v == "0" || v == "地平") {
        opts.mode = 0;
      } else if (v == "index" || v == "1" || v == "索引") {
        opts.mode = 1;
      } else if (v == "equatorial" || v == "2" || v == "赤道") {
        opts.mode = 2;
      } else {
        return bad();
      }
    } else if (a == "--direction") {
      if (!value()) return false;
      long d = -1;
      for (int k = 0; k < 8; ++k)
        if (v == kDirectionKeys[k] || v == kHorizonDirectionNames[k]) d = k;
      if (d < 0 && !ToInt(v, d, 0, 7)) return bad();
      opts.direction = static_cast<int>(d);
    } else if (a == "--ra") {
      if (!value()) return false;
      double ra;
      if (!ParseRa(v, ra)) return bad();
      opts.ra = ra;
    } else if (a == "--dec") {
      if (!value()) return false;
      double dec;
      if (!ParseDec(v, dec)) return bad();
      opts.dec = dec;
    } else if (a == "--zoom") {
      if (!value()) return false;
      long z = 0;
      if (!ToInt(v, z, 0, 6)) return bad();
      opts.zoom = static_cast<int>(z);
    } else if (a == "--size") {
      if (!value()) return false;
      const auto parts = Split(v, 'x');
      long w = 0, h = 0;
      if (parts.size() != 2 || !ToInt(parts[0], w, 16, 16384) || !ToInt(parts[1], h, 16, 16384)) return bad();
      opts.width = static_cast<int>(w);
      opts.height = static_cast<int>(h);
    } else if (a == "--lon" || a == "--lat" || a == "--height" || a == "--tz") {
      if (!value()) return false;
      double x;
      const bool ok = ToDouble(v, x) && (a != "--lon" || (x >= -180 && x <= 360)) &&
                      (a != "--lat" || (x >= -90 && x <= 90)) && (a != "--height" || (x >= -1000 && x <= 10000)) &&
                      (a != "--tz" || (x >= -14 && x <= 14));
      if (!ok) return bad();
      if (a == "--lon" && x > 180) x -= 360;
      const char* name = a == "--lon" ? "tLong" : a == "--lat" ? "gLat" : a == "--height" ? "Hobs" : "TimeZone";
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", x);
      opts.sets.push_back({name, buf});
    } else if (a == "--set") {
      if (!value()) return false;
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--set は NAME=VALUE で指定してください: " + v;
        return false;
      }
      Settings probe;
      if (!ApplySetting(probe, v.substr(0, eq), v.substr(eq + 1), error)) return false;
      opts.sets.push_back({v.substr(0, eq), v.substr(eq + 1)});
    } else if (a == "--date") {
      if (!value()) return false;
      double jd;
      if (!ParseDate(v, jd)) return bad();
      dateJd = jd;
    } else if (a == "--time") {
      if (!value()) return false;
      double f;
      if (!ParseClock(v, f)) return bad();
      clock = f;
    } else if (a == "--jd") {
      if (!value()) return false;
      double jd;
      if (!ToDouble(v, jd) || jd < 0 || jd > 1e7) return bad();
      opts.jdUT = jd;
    } else if (a == "--trace") {
      if (!value()) return false;
      long n = 0;
      if (!ToInt(v, n, 1, 99)) return bad();
      opts.runtime.trace.on = true;
      opts.runtime.trace.count = static_cast<int>(n);
    } else if (a == "--trace-step") {
      if (!value()) return false;
      if (v.size() < 2) return bad();
      long q = 0;
      if (!ToInt(v.substr(0, v.size() - 1), q, 1, 100000)) return bad();
      const char unit = v.back();
      const int u = unit == 's' ? kStepSeconds : unit == 'm' ? kStepMinutes : unit == 'h' ? kStepHours
                    : unit == 'd' ? kStepDays : -1;
      if (u < 0) return bad();
      constexpr double kUnitDays[4] = {1.0 / 86400, 1.0 / 1440, 1.0 / 24, 1.0};
      opts.runtime.trace.stepUnit = u;
      opts.runtime.trace.timeStep = static_cast<double>(q) * kUnitDays[u];
    } else if (a == "--trace-objects") {
      if (!value()) return false;
      opts.runtime.trace.objects.fill(false);
      for (const std::string& name : Split(v, ',')) {
        const auto* it = std::find(std::begin(kTraceKeys), std::end(kTraceKeys), name);
        if (it == std::end(kTraceKeys)) return bad();
        opts.runtime.trace.objects[static_cast<size_t>(it - std::begin(kTraceKeys))] = true;
      }
    } else if (a == "--telescope") {
      if (!value()) return false;
      const auto parts = Split(v, ',');
      double ra, dec;
      if (parts.size() != 2 || !ParseRa(parts[0], ra) || !ParseDec(parts[1], dec)) return bad();
      opts.runtime.connected = true;
      opts.runtime.telescope = TelescopePosition{ra, dec};
    } else if (a == "--data") {
      if (!value()) return false;
      opts.dataDir = v;
    } else if (a == "-o" || a == "--output") {
      if (!value()) return false;
      opts.output = v;
    } else if (a == "--repeat") {
      if (!value()) return false;
      long n = 0;
      if (!ToInt(v, n, 1, 100000)) return bad();
      opts.repeat = static_cast<int>(n);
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
  // The local date and time become universal time with the zone of the
  // settings once they are complete.
  if (dateJd) opts.jdLocal = *dateJd + clock.value_or(0.0);
  if (opts.output.empty() && !opts.help && opts.repeat == 0) {
    error = "出力ファイルを -o で指定してください";
    return false;
  }
  return true;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

namespace {

class StatusLog final : public IChartFeedback {
 public:
  explicit StatusLog(std::vector<std::string>& out) : out_(out) {}
  void SetStatusPanel(int panel, const std::string& text) override {
    out_.push_back(std::to_string(panel) + ": " + text);
  }

 private:
  std::vector<std::string>& out_;
};

QFont ChartFont() {
  for (const char* family : {"Noto Sans CJK JP", "IPAGothic", "IPAexGothic"}) {
    if (QFontDatabase::families().contains(QString::fromUtf8(family))) {
      QFont f(QString::fromUtf8(family));
      f.setPixelSize(12);
      return f;
    }
  }
  QFont f;
  f.setPixelSize(12);
  return f;
}

}  // namespace

RenderResult Render(const Options& opts, double jdUT) {
  RenderResult out;
  const Settings& s = opts.settings;
  const std::filesystem::path data = opts.dataDir.empty() ? std::filesystem::path(".") : std::filesystem::path(opts.dataDir);

  TAaContext ctx;
  ctx.tLong = s.tLong;
  ctx.gLat = s.gLat;
  ctx.Hobs = s.Hobs;
  ctx.TimeZone = s.TimeZone;
  ctx.InitSite();
  ctx.SetTime(false, jdUT);
  ctx.OpenPlanetTerms((data / "Vsop.trm").string());

  CatalogFiles files;
  files.Open(data);
  HipCatalog hip(s.HipCat, data);
  hip.LoadHipIndex();
  GscCatalog gsc(s.GscCat, data);
  ChartSources src;
  src.files = &files;
  src.hip = &hip;
  src.gsc = &gsc;
  src.folder = data;
  ChartCaches caches;  // kept between the repeated repaints, as the window keeps them
  src.caches = &caches;

  const ChartOptions copt = ChartOptionsFromSettings(s);
  ChartView view;
  view.viewMode = opts.mode;
  view.indexNorth = !opts.south;
  view.horizonDirection = opts.direction;
  view.zoomIndex = opts.zoom.value_or(s.HscaleIdx);
  view.proj.SetChartRect(opts.width, opts.height);
  if (opts.mode == kViewIndex) {
    view.proj.alpha0 = 0;
    view.proj.delta0 = opts.south ? -kPi / 2 : kPi / 2;
  }
  if (opts.ra) view.proj.alpha0 = *opts.ra;
  if (opts.dec) view.proj.delta0 = *opts.dec;

  StatusLog log(out.status);
  QImage image(opts.width, opts.height, QImage::Format_RGB32);
  const QFont font = ChartFont();
  auto paint = [&](IChartFeedback& fb) {
    if (opts.recording && &fb != &log) {
      RecordingCanvas rec(opts.width, opts.height);
      rec.SetKeepOps(false);
      return PaintChart(ctx, view, copt, opts.runtime, src, rec, &fb);
    }
    QPainter painter(&image);
    painter.setFont(font);
    QtCanvas canvas(painter, opts.width, opts.height);
    return PaintChart(ctx, view, copt, opts.runtime, src, canvas, &fb);
  };
  IChartFeedback quiet;
  for (int i = 0; i < opts.repeat; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    paint(quiet);
    const auto t1 = std::chrono::steady_clock::now();
    out.millis.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  // The image written comes from a normal repaint, whatever was timed.
  const ChartPaintResult r = paint(log);
  if (r.setPanel0) out.status.insert(out.status.begin(), "0: " + r.panel0);
  out.image = image;
  return out;
}

}  // namespace zib::chartcli
