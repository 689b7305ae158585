#include "chart/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "astro/calendar.h"
#include "astro/satellite.h"
#include "catalog/tables.h"
#include "common/vector_state.h"
#include "chart/asteroids.h"
#include "chart/chart_caches.h"
#include "chart/draw.h"
#include "chart/layers.h"

namespace zib {

std::string TraceTimeLabel(double jdUT, double timeZoneHours, int stepUnit) {
  // Whole seconds of local time counted from a day's start (JD + 0.5), so
  // that rounding carries through minutes and hours into the date.
  const double local = jdUT + timeZoneHours / 24.0 + 0.5;
  double secondsTotal = std::floor(local) * 86400.0 + std::round((local - std::floor(local)) * 86400.0);
  if (!std::isfinite(secondsTotal)) secondsTotal = 0;
  const double days = std::floor(secondsTotal / 86400.0);
  const auto secondOfDay = static_cast<int>(secondsTotal - days * 86400.0);
  char buf[32];
  if (stepUnit == kStepDays) {
    const CalendarDate d = JdToCalendar(days - 0.5 + 0.25);  // 06:00 of that civil day
    std::snprintf(buf, sizeof buf, "%02d/%02d", d.month, static_cast<int>(d.day));
  } else if (stepUnit == kStepSeconds) {
    std::snprintf(buf, sizeof buf, "%02d:%02d", secondOfDay / 60 % 60, secondOfDay % 60);
  } else {
    std::snprintf(buf, sizeof buf, "%02d:%02d", secondOfDay / 3600, secondOfDay / 60 % 60);
  }
  return buf;
}

std::string HorizonStatusText(int direction, bool withMoonAge, double moonAge) {
  const char* name = kHorizonDirectionNames[std::clamp(direction, 0, 7)];
  char buf[96];
  if (withMoonAge) {
    std::snprintf(buf, sizeof buf, "地平図(%s) 月齢(%.1f)", name, moonAge);
  } else {
    std::snprintf(buf, sizeof buf, "地平図(%s)", name);
  }
  return buf;
}

std::string IndexStatusText(bool north) { return north ? "索引図（北）" : "索引図（南）"; }

namespace {

IChartFeedback& NoFeedback() {
  static IChartFeedback none;
  return none;
}

double NormaliseRa(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

class Painter {
 public:
  Painter(TAaContext& ctx, ChartView& view, const ChartOptions& opt, const ChartRuntime& rt, ChartSources& src,
          Canvas& canvas, IChartFeedback& fb)
      : ctx_(ctx),
        view_(view),
        o_(opt),
        rt_(rt),
        src_(src),
        c_(canvas),
        fb_(fb),
        caches_(src.caches != nullptr ? *src.caches : local_) {}

  ChartPaintResult Run();

 private:
  void Status(const ChartScene& s);
  void HorizonLayers(const ChartScene& s);
  void IndexLayers(const ChartScene& s);
  void EquatorialLayers(const ChartScene& s);

  void ConstellationLinesByVertex(const ChartScene& s);
  void ConstellationLinesByFigure(const ChartScene& s);
  void BrightStars(const ChartScene& s);
  void FaintStars(const ChartScene& s);
  void ExternalStars(const ChartScene& s);
  void ConstellationNames(const ChartScene& s);
  void StarNames(const ChartScene& s);
  void Designations(const ChartScene& s);
  void SolarSystem(const ChartScene& s, bool ecliptic);
  void Ecliptic(const ChartScene& s);
  void Comets(const ChartScene& s);
  void Satellites(const ChartScene& s);
  void DeepSky(const ChartScene& s);
  void HorizonLine(const ChartScene& s);
  void TrackedObject(const ChartScene& s);
  void TelescopeMarker(const ChartScene& s);

  // Number of trace positions, and the chart time of position k.
  int TracePasses() const { return std::clamp(rt_.trace.count, 1, 99); }
  void SetTracePass(double jd0, int k) {
    if (k > 0) ctx_.SetTime(false, jd0 + k * rt_.trace.timeStep);
  }
  void RestoreTime(double jd0, int passes) {
    if (passes > 1) ctx_.SetTime(false, jd0);
  }

  bool Files(bool (CatalogFiles::*available)() const) const {
    return src_.files != nullptr && (src_.files->*available)();
  }

  TAaContext& ctx_;
  ChartView& view_;
  const ChartOptions& o_;
  const ChartRuntime& rt_;
  ChartSources& src_;
  Canvas& c_;
  IChartFeedback& fb_;
  ChartCaches local_;
  ChartCaches& caches_;
  ChartPaintResult result_;
};

ChartPaintResult Painter::Run() {
  view_.PrepareRepaint();
  const ChartScene s(ctx_, view_, o_);
  Status(s);
  c_.Fill(result_.windowColour);
  switch (s.mode) {
    case kViewHorizon: HorizonLayers(s); break;
    case kViewIndex: IndexLayers(s); break;
    default: EquatorialLayers(s); break;
  }
  TelescopeMarker(s);
  return result_;
}

void Painter::Status(const ChartScene& s) {
  result_.windowColour = ColourOf(o_.BackCol);
  result_.enableSyncCommands = rt_.synchronised;
  switch (s.mode) {
    case kViewHorizon: {
      double age = 0;
      if (o_.IsPlanet) {
        BodyPlace moon;
        caches_.solarSystem.Moon(s, moon);
        age = moon.moonAge;
      }
      result_.setPanel0 = true;
      result_.panel0 = HorizonStatusText(view_.horizonDirection, o_.IsPlanet, age);
      break;
    }
    case kViewIndex:
      result_.setPanel0 = true;
      result_.panel0 = IndexStatusText(view_.indexNorth);
      result_.moveNorthEnabled = !view_.indexNorth;
      result_.moveSouthEnabled = view_.indexNorth;
      break;
    default:
      result_.plotAstorbEnabled = true;
      result_.deliverEnabled = true;
      break;
  }
}

void Painter::HorizonLayers(const ChartScene& s) {
  if (o_.IsGrid) DrawHorizonGrid(s, c_, rt_.connected);
  if (!rt_.trace.on) {
    if (o_.IsConLine && Files(&CatalogFiles::ConLine)) ConstellationLinesByVertex(s);
    if (Files(&CatalogFiles::Bstar)) BrightStars(s);
    if (o_.IsConName) ConstellationNames(s);
    if (o_.IsStarName && Files(&CatalogFiles::StarName)) StarNames(s);
  }
  if (o_.IsPlanet) SolarSystem(s, !rt_.trace.on);
  Comets(s);
  if (rt_.traceSatellites) Satellites(s);
  if (o_.IsM && Files(&CatalogFiles::NonStell)) DeepSky(s);
}

void Painter::IndexLayers(const ChartScene& s) {
  if (o_.IsGrid) DrawIndexGrid(s, c_, rt_.connected);
  if (o_.IsConLine && Files(&CatalogFiles::ConLine)) ConstellationLinesByVertex(s);
  if (Files(&CatalogFiles::Bstar)) BrightStars(s);
  if (o_.IsConName) ConstellationNames(s);
  if (o_.IsStarName && Files(&CatalogFiles::StarName)) StarNames(s);
  if (o_.IsPlanet) SolarSystem(s, true);
  Comets(s);
  if (o_.IsM && Files(&CatalogFiles::NonStell)) DeepSky(s);
  if (o_.IsHorizLine) HorizonLine(s);
}

void Painter::EquatorialLayers(const ChartScene& s) {
  if (!ExternalStarLayer(s)) {
    if (o_.IsGrid) DrawEquatorialGrid(s, c_, rt_.connected);
    if (o_.IsConLine && Files(&CatalogFiles::ConLine)) ConstellationLinesByFigure(s);
    if (Files(&CatalogFiles::Bstar)) BrightStars(s);
    if (o_.IsConName) ConstellationNames(s);
    if (o_.IsFstar && Files(&CatalogFiles::Fstar)) FaintStars(s);
  } else {
    ExternalStars(s);
  }
  if (Files(&CatalogFiles::Bstar) && o_.IsStarAlg) Designations(s);
  if (o_.IsStarName && Files(&CatalogFiles::StarName)) StarNames(s);
  if (rt_.plotAsteroids) {
    // The candidates are worth keeping only when the caches outlive the repaint.
    DrawAsteroids(s, c_, src_.folder / kAsterBinFileName, fb_, nullptr,
                  src_.caches != nullptr ? &src_.caches->asteroids : nullptr);
  }
  if (o_.IsPlanet) SolarSystem(s, true);
  Comets(s);
  if ((o_.IsM || o_.IsNgc || o_.IsIc || o_.IsUgc) && Files(&CatalogFiles::NonStell)) DeepSky(s);
  if (o_.IsHorizLine) HorizonLine(s);
  TrackedObject(s);
}

// Horizon map and index chart: vertex by vertex, faint vertices left out.
void Painter::ConstellationLinesByVertex(const ChartScene& s) {
  const int limit = s.Horizon() ? kHorizonStarLimit : kIndexStarLimit;
  c_.SetPen(ColourOf(o_.StarCol));
  bool figureStart = true;
  bool prevVisible = false;
  src_.files->ForEachStar(StarFile::kConLine, [&](const StarRecord& r) {
    if (r.lineFlag == kFigureStart) figureStart = true;
    if (r.mag100 > limit) return;  // skipped, but its flag has taken effect
    Pixel p;
    bool visible;
    if (s.Horizon()) {
      visible = s.CullStar(r, p);
    } else {
      const EquPos f = s.StarFrame(r);
      visible = s.CullDeclinationOnly(f.ra, f.dec, p);
    }
    if (visible) {
      if (figureStart || !prevVisible) {
        c_.MoveTo(p.x, p.y);
      } else {
        c_.LineTo(p.x, p.y);
      }
    }
    prevVisible = visible;
    figureStart = false;
  });
}

// Equatorial chart: figure by figure; a segment is drawn when one of its
// ends lies inside the chart.
void Painter::ConstellationLinesByFigure(const ChartScene& s) {
  c_.SetPen(ColourOf(o_.StarCol));
  std::vector<StarRecord> figure;
  const ChartProjection& p = s.proj;
  auto flush = [&] {
    if (figure.empty()) return;
    bool mayShow = false;
    for (const StarRecord& v : figure) mayShow = mayShow || s.MayBeVisible(v.ra, v.dec);
    if (mayShow) {
      std::vector<EquPos> places;
      places.reserve(figure.size());
      bool any = false;
      for (const StarRecord& v : figure) {
        places.push_back(s.StarFrame(v));
        Pixel px;
        any = any || s.Cull(places.back().ra, places.back().dec, px);
      }
      if (any) {
        bool prevInside = false;
        for (size_t i = 0; i < places.size(); ++i) {
          int x, y;
          p.ProjectEquatorial(places[i].ra, places[i].dec, x, y);
          const bool inside = p.InRect(x, y);
          if (i > 0 && (inside || prevInside)) {
            c_.LineTo(x, y);
          } else {
            c_.MoveTo(x, y);
          }
          prevInside = inside;
        }
      }
    }
    figure.clear();
  };
  src_.files->ForEachStar(StarFile::kConLine, [&](const StarRecord& r) {
    if (r.lineFlag == kFigureStart) flush();
    figure.push_back(r);
  });
  flush();
}

void Painter::BrightStars(const ChartScene& s) {
  const Rgb col = ColourOf(o_.StarCol);
  const bool numbers = s.Equatorial() && o_.IsBscNo;
  VisitBrightStars(s, *src_.files, [&](const StarRecord& r, Pixel p) {
    FilledCircle(c_, col, p.x, p.y, BrightStarRadius(s.mode, r.mag100));
    if (numbers) Label(c_, col, p.x + 2, p.y + 6, BscLabel(r.number));
  });
}

void Painter::FaintStars(const ChartScene& s) {
  const Rgb col = ColourOf(o_.StarCol);
  VisitFaintStars(s, *src_.files, [&](const StarRecord& r, Pixel p) {
    FilledCircle(c_, col, p.x, p.y, 1);
    if (o_.IsBscNo) Label(c_, col, p.x + 2, p.y + 6, BscLabel(r.number));
  });
}

void Painter::ExternalStars(const ChartScene& s) {
  const Rgb col = ColourOf(o_.StarCol);
  const ChartProjection& p = s.proj;
  bool opened;
  if (FaintCatalogue(o_) == 1) {
    if (src_.hip != nullptr) {
      SkyRegion region{p.alphaMin * kRadToDeg, p.alphaMax * kRadToDeg, p.deltaMin * kRadToDeg,
                       p.deltaMax * kRadToDeg};
      src_.hip->ExtractHip(region, o_.StarMag);
    }
    const std::filesystem::path folder = src_.hip != nullptr ? src_.hip->WorkFile().parent_path() : src_.folder;
    opened = VisitHipStars(s, folder, [&](const HipRecord& h, const StarRecord&, Pixel px) {
      FilledCircle(c_, col, px.x, px.y, ExternalStarRadius(h.vmag, 6));
      if (o_.IsBscNo) Label(c_, col, px.x + 2, px.y + 6, HipLabel(h.hip));
    });
  } else {
    if (src_.gsc != nullptr) {
      // The centre goes to the extraction as text and back.
      char text[64];
      std::snprintf(text, sizeof text, "%.6f %+.6f", p.alpha0 * kRadToDeg, p.delta0 * kRadToDeg);
      double ra = 0, dec = 0;
      if (std::sscanf(text, "%lf %lf", &ra, &dec) == 2) {
        const double radius = GscSearchRadius(ra, dec, p.alphaMin * kRadToDeg, p.deltaMin * kRadToDeg);
        src_.gsc->ExtractGsc(ra, dec, radius, o_.StarMag);
      }
    }
    const std::filesystem::path folder = src_.gsc != nullptr ? src_.gsc->WorkFile().parent_path() : src_.folder;
    opened = VisitGscStars(s, folder, [&](const GscStar& g, const StarRecord&, Pixel px) {
      FilledCircle(c_, col, px.x, px.y, ExternalStarRadius(g.mag, 7));
      if (o_.IsBscNo) Label(c_, col, px.x + 2, px.y + 6, GscLabel(g.region, g.number));
    });
  }
  if (!opened) fb_.SetStatusPanel(3, kWorkFileOpenFailed);
}

void Painter::ConstellationNames(const ChartScene& s) {
  const Rgb col = ColourOf(o_.ConNameCol);
  for (int i = 0; i < kConstellationCount; ++i) {
    double ra, dec;
    if (!ConstellationLabelPosition(i, ra, dec)) continue;
    Pixel p;
    bool visible;
    if (s.Horizon()) {
      const EquPos h = s.J2000Horizontal(ra, dec);
      visible = s.CullHorizontal(h.ra, h.dec, p);
    } else {
      visible = s.Cull(ra, dec, p);  // the J2000 label position as it stands
    }
    if (visible) Label(c_, col, p.x, p.y, ConstellationLabelText(i, o_.LangMode));
  }
}

void Painter::StarNames(const ChartScene& s) {
  const Rgb col = ColourOf(o_.StarCol);
  src_.files->ForEachNamedStar([&](int i, const StarRecord& r, const NamedStar&) {
    Pixel p;
    // The horizon map places the name with the whole record, the charts
    // from the J2000 position alone.
    const bool visible = s.Horizon() ? s.CullStar(r, p) : s.CullJ2000(r.ra, r.dec, p);
    if (visible) Label(c_, col, p.x - 12, p.y - 20, NamedStarLabel(i, o_.LangMode));
  });
}

void Painter::Designations(const ChartScene& s) {
  const Rgb col = ColourOf(o_.StarCol);
  src_.files->ForEachStar(StarFile::kBstar, [&](const StarRecord& r) {
    if (r.designation.empty()) return;
    Pixel p;
    if (s.CullJ2000(r.ra, r.dec, p)) Label(c_, col, p.x - 12, p.y + 6, r.designation);
  });
}

void Painter::Ecliptic(const ChartScene& s) {
  // The ecliptic of the chart's frame: of J2000 on a J2000 chart, of date
  // on an apparent chart and on the horizon map.
  const bool j2000 = !s.Horizon() && s.epoch == 0;
  const double eps = j2000 ? ctx_.Epsilon2000 : ctx_.Obliquity;
  const double ce = std::cos(eps), se = std::sin(eps);
  auto place = [&](double lambda, Pixel& p) {
    const double cl = std::cos(lambda), sl = std::sin(lambda);
    const double ra = NormaliseRa(std::atan2(sl * ce, cl));
    const double dec = std::asin(std::clamp(sl * se, -1.0, 1.0));
    if (!s.Horizon()) return s.Cull(ra, dec, p);
    const EquPos h = s.ApparentToHorizontal(ra, dec);
    return s.CullHorizontal(h.ra, h.dec, p);
  };
  c_.SetPen(ColourOf(o_.PlanetCol));
  for (int deg = 0; deg < 360; ++deg) {
    Pixel a, b;
    if (place(deg * kDegToRad, a) && place((deg + 0.5) * kDegToRad, b)) {
      c_.MoveTo(a.x, a.y);
      c_.LineTo(b.x, b.y);
    }
  }
}

void Painter::SolarSystem(const ChartScene& s, bool ecliptic) {
  if (ecliptic) Ecliptic(s);
  const Rgb col = ColourOf(o_.PlanetCol);
  const bool tracing = rt_.trace.on;
  const bool small = tracing && s.Horizon();  // symbols one pixel smaller
  const int passes = tracing ? TracePasses() : 1;
  const double jd0 = ctx_.JdUT;
  struct Track {
    int pass = -2;
    Pixel p;
  };
  Track tracks[9];  // Moon, Sun, Mercury … Neptune
  for (int k = 0; k < passes; ++k) {
    SetTracePass(jd0, k);
    const std::string timeLabel =
        k > 0 ? TraceTimeLabel(ctx_.JdUT, ctx_.TimeZone, rt_.trace.stepUnit) : std::string();
    auto body = [&](int slot, int traceFlag, const BodyPlace& b, int radius, const char* jp, const char* en) {
      if (tracing && !rt_.trace.objects[static_cast<size_t>(traceFlag)]) return;
      Pixel p;
      if (!CullBody(s, b, p)) return;
      FilledCircle(c_, col, p.x, p.y, radius);
      if (o_.IsStarName) Label(c_, col, p.x - 12, p.y - 20, k == 0 ? std::string(s.Japanese() ? jp : en) : timeLabel);
      if (tracing && rt_.trace.line && tracks[slot].pass == k - 1) {
        c_.MoveTo(tracks[slot].p.x, tracks[slot].p.y);
        c_.LineTo(p.x, p.y);
      }
      tracks[slot] = {k, p};
    };
    // The repaint's own instant is computed once for the repaints that
    // follow; the other positions of a trace are computed as they come.
    SolarSystemPlaces* places = k == 0 ? &caches_.solarSystem : nullptr;
    BodyPlace moon, sun;
    if (places != nullptr) {
      places->Moon(s, moon);
    } else {
      MoonPlace(s, moon);
    }
    body(0, kTraceMoon, moon, small ? 5 : 6, "月", "Moon");
    if (places != nullptr) {
      places->Sun(s, sun);
    } else {
      SunPlace(s, sun);
    }
    body(1, kTraceSun, sun, small ? 6 : 7, "太陽", "Sun");
    if (!s.Horizon() && !tracing) {
      // The point opposite the Sun.
      Pixel p;
      if (s.Cull(NormaliseRa(sun.frame.ra + kPi), -sun.frame.dec, p)) {
        c_.SetPen(col);
        Cross(c_, p.x, p.y, 8);
        if (o_.IsStarName) Label(c_, col, p.x - 12, p.y - 20, s.Japanese() ? "衝" : "Opps.");
      }
    }
    for (int i = 0; i < 7; ++i) {
      BodyPlace planet;
      if (!(places != nullptr ? places->Planet(s, i, planet) : PlanetPlace(s, i, planet))) continue;
      const int radius = (i < 5 ? 5 : 3) - (small ? 1 : 0);
      body(2 + i, kTraceMercury + i, planet, radius, TAaContext::PlanetNameJp[i], TAaContext::PlanetNameEn[i]);
    }
  }
  RestoreTime(jd0, passes);
}

void Painter::Comets(const ChartScene& s) {
  if (!o_.IsComet || !Files(&CatalogFiles::CometElm)) return;
  const bool tracing = rt_.trace.on;
  if (tracing && !rt_.trace.objects[kTraceComet]) return;
  const Rgb col = ColourOf(o_.CometCol);
  const int passes = tracing ? TracePasses() : 1;
  const double jd0 = ctx_.JdUT;
  struct Track {
    int pass = -2;
    Pixel p;
  };
  std::vector<Track> tracks;
  for (int k = 0; k < passes; ++k) {
    SetTracePass(jd0, k);
    const std::string timeLabel =
        k > 0 ? TraceTimeLabel(ctx_.JdUT, ctx_.TimeZone, rt_.trace.stepUnit) : std::string();
    VisitComets(
        s, *src_.files,
        [&](int ordinal, const OrbitElements& el, const BodyPlace& b, Pixel p) {
          OpenCircle(c_, col, p.x, p.y, 4);
          if (o_.IsStarName) {
            if (k == 0) {
              Label(c_, col, p.x - 12, p.y - 20, el.Name);
              Label(c_, col, p.x - 12, p.y + 6, MagnitudeLabel(b.magnitude));
            } else {
              Label(c_, col, p.x - 12, p.y - 20, timeLabel);
            }
          }
          const auto slot = static_cast<size_t>(ordinal);
          if (tracks.size() <= slot) tracks.resize(slot + 1);
          if (tracing && rt_.trace.line && tracks[slot].pass == k - 1) {
            c_.MoveTo(tracks[slot].p.x, tracks[slot].p.y);
            c_.LineTo(p.x, p.y);
          }
          tracks[slot] = {k, p};
        },
        [&] { fb_.SetStatusPanel(3, kCometConvertError); });
  }
  RestoreTime(jd0, passes);
}

void Painter::Satellites(const ChartScene& s) {
  const Rgb col = ColourOf(o_.CometCol);
  SatelliteTracer local;
  SatelliteTracer& tracer = src_.satellites != nullptr ? *src_.satellites : local;
  const int passes = TracePasses();
  const double jd0 = ctx_.JdUT;
  c_.SetPen(col);
  for (int k = 0; k < passes; ++k) {
    SetTracePass(jd0, k);
    std::string status;
    const bool ok = tracer.Trace(
        ctx_, src_.folder.string(),
        [&](double az, double alt, const std::string& name) {
          Pixel p;
          if (!s.CullHorizontal(az, alt, p)) return;
          Cross(c_, p.x, p.y, 3);
          if (o_.IsStarName && k == 0) Label(c_, col, p.x - 12, p.y - 20, name);
        },
        status);
    if (!ok) {
      fb_.SetStatusPanel(3, status);
      break;
    }
  }
  RestoreTime(jd0, passes);
}

void Painter::DeepSky(const ChartScene& s) {
  const Rgb gx = ColourOf(o_.GxCol);
  const Rgb other = ColourOf(o_.NgcIcCol);
  const int big = s.Horizon() ? 2 : 3;  // the horizon map's squares are a pixel smaller
  bool havePen = false;
  Rgb pen;
  for (DeepSkySection section : DeepSkySections(s.mode, o_)) {
    VisitDeepSky(s, *src_.files, section, [&](int, const DeepSkyRecord& d, Pixel p) {
      const Rgb col = IsGalaxy(d) ? gx : other;
      if (!havePen || !(pen == col)) {
        c_.SetPen(col);
        c_.SetBrush(col, false);
        pen = col;
        havePen = true;
      }
      c_.Rectangle(p.x - 3, p.y - 3, p.x + big, p.y + big);
      if (o_.IsStarName) Label(c_, col, p.x - 12, p.y - 16, d.designation);
    });
  }
}

void Painter::HorizonLine(const ChartScene& s) {
  const double phi = ctx_.gLat * kDegToRad;
  const double sp = std::sin(phi), cp = std::cos(phi);
  const double lst = ctx_.LocalSidereal;
  auto place = [&](double az, Pixel& p) {
    const double ca = std::cos(az), sa = std::sin(az);
    const double dec = std::asin(std::clamp(ca * cp, -1.0, 1.0));
    const double H = std::atan2(-sa, -ca * sp);
    return s.Cull(NormaliseRa(lst - H), dec, p);
  };
  c_.SetPen(ColourOf(o_.CometCol));
  for (int deg = 0; deg < 360; ++deg) {
    Pixel a, b;
    if (place(deg * kDegToRad, a) && place((deg + 0.5) * kDegToRad, b)) {
      c_.MoveTo(a.x, a.y);
      c_.LineTo(b.x, b.y);
    }
  }
}

void Painter::TrackedObject(const ChartScene& s) {
  if (!rt_.trackMovingObject || !rt_.trackedObject) return;
  const OrbitElements& el = *rt_.trackedObject;
  const bool comet = el.Kind == 0;
  if ((comet && o_.IsComet) || (!comet && rt_.plotAsteroids)) return;  // its own layer shows it
  BodyPlace b;
  Pixel p;
  if (!MinorBodyPlace(s, el, b) || !CullBody(s, b, p)) return;
  const Rgb col = ColourOf(comet ? o_.CometCol : o_.AsterCol);
  if (comet) {
    OpenCircle(c_, col, p.x, p.y, 4);
  } else {
    c_.SetPen(col);
    Cross(c_, p.x, p.y, 2);
  }
  if (o_.IsStarName) {
    Label(c_, col, p.x - 12, p.y - 20, el.Name);
    Label(c_, col, p.x - 12, p.y + 6, MagnitudeLabel(b.magnitude));
  }
}

void Painter::TelescopeMarker(const ChartScene& s) {
  if (!rt_.telescope) return;
  const TelescopePosition& t = *rt_.telescope;
  const Rgb col = ColourOf(o_.CometCol);
  Pixel p;
  if (s.Horizon()) {
    const EquPos h = s.epoch == 0 ? s.J2000Horizontal(t.ra, t.dec) : s.ApparentToHorizontal(t.ra, t.dec);
    if (!s.CullHorizontal(h.ra, h.dec, p)) return;
  } else if (!s.Cull(t.ra, t.dec, p)) {
    return;
  }
  c_.SetPen(col);
  c_.SetBrush(col, false);
  int g = 8;
  if (s.Equatorial()) {
    // Half the pixel length of an arc north of the telescope, rounded up.
    auto halfNorth = [&](int arcmin) {
      int x2, y2;
      s.proj.ProjectEquatorial(t.ra, t.dec + arcmin / 60.0 * kDegToRad, x2, y2);
      const long long d = std::llabs(static_cast<long long>(y2) - p.y);
      return static_cast<int>(std::min<long long>((d + 1) / 2, 1 << 28));
    };
    if (o_.ScopeScale != 0) {
      const int r = halfNorth(o_.ScopeScale);
      if (r > 16) {
        c_.Ellipse(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
        if (o_.IsStarName) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "D%d'", o_.ScopeScale);
          Label(c_, col, p.x - 12, p.y - r - 16, buf);
        }
        g = 5;
      }
    } else {
      const int hh = halfNorth(o_.CcdSizeV);
      const int hw = halfNorth(o_.CcdSizeH);
      if (hh >= 9 && hw >= 9) c_.Rectangle(p.x - hw, p.y - hh, p.x + hw, p.y + hh);
    }
  }
  c_.MoveTo(p.x - 3 * g, p.y);
  c_.LineTo(p.x - 2 * g, p.y);
  c_.MoveTo(p.x + 2 * g, p.y);
  c_.LineTo(p.x + 3 * g, p.y);
  c_.MoveTo(p.x, p.y - 3 * g);
  c_.LineTo(p.x, p.y - 2 * g + 1);
  c_.MoveTo(p.x, p.y + 2 * g);
  c_.LineTo(p.x, p.y + 3 * g + 1);
}

}  // namespace

ChartPaintResult PaintChart(TAaContext& ctx, ChartView& view, const ChartOptions& opt, const ChartRuntime& rt,
                            ChartSources& src, Canvas& canvas, IChartFeedback* feedback) {
  // Whoever called us (the window system, the painter) may have left the
  // upper vector state dirty: every SSE instruction of the repaint would pay.
  ClearUpperVectorState();
  Painter painter(ctx, view, opt, rt, src, canvas, feedback != nullptr ? *feedback : NoFeedback());
  return painter.Run();
}

}  // namespace zib
