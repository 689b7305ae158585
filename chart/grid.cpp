// Symbols and the coordinate grids of the three views.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chart/draw.h"

namespace zib {

void FilledCircle(Canvas& c, Rgb colour, int x, int y, int r) {
  c.SetPen(colour);
  c.SetBrush(colour, true);
  c.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

void OpenCircle(Canvas& c, Rgb colour, int x, int y, int r) {
  c.SetPen(colour);
  c.SetBrush(colour, false);
  c.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

void Cross(Canvas& c, int x, int y, int s) {
  c.MoveTo(x - s, y);
  c.LineTo(x + s + 1, y);
  c.MoveTo(x, y - s);
  c.LineTo(x, y + s + 1);
}

void Label(Canvas& c, Rgb colour, int x, int y, std::string_view text) {
  c.SetFontColour(colour);
  c.TextOut(x, y, text);
}

std::string AzimuthLabel(int degrees) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%3dﾟ", degrees);
  return buf;
}

std::string AltitudeLabel(int degrees) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+02dﾟ", degrees);
  return buf;
}

std::string RaGridLabel(int raDegrees, bool minutesForm) {
  char buf[32];
  if (minutesForm && raDegrees % 15 != 0) {
    std::snprintf(buf, sizeof buf, "%02dm", (raDegrees % 15) * 4);
  } else {
    std::snprintf(buf, sizeof buf, "%02dh", raDegrees / 15 % 24);
  }
  return buf;
}

std::string DecGridLabel(int decDegrees) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+03dd", decDegrees);
  return buf;
}

GridSpacing EquatorialGridSpacing(int zoomIndex, double delta0) {
  if (zoomIndex <= 2 && std::fabs(delta0) < 80 * kDegToRad) return {1, 1};
  return {10, 15};
}

// ---------------------------------------------------------------- horizon map

namespace {
constexpr int kLabelHeight = 12;    // pixels of a label in the window's font
constexpr int kLabelCharWidth = 7;  // pixels of a digit or letter in it
}  // namespace

void DrawHorizonGrid(const ChartScene& s, Canvas& c, bool connected) {
  const ChartProjection& p = s.proj;
  const double a0 = p.azimuth0;
  c.SetPen(ColourOf(s.opt.GridCol));
  // A dash of half a step from each point of the run; a run ends at its
  // first point outside the chart.
  auto dash = [&](double az1, double alt1, double az2, double alt2, bool endAtOutside, bool& ended) {
    int x1, y1, x2, y2;
    p.ProjectHorizon(az1, alt1, x1, y1);
    if (!p.InRect(x1, y1)) {
      if (endAtOutside) ended = true;
      return;
    }
    p.ProjectHorizon(az2, alt2, x2, y2);
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  };
  // Altitude circles, outwards from the centre direction to either side.
  for (int alt = 0; alt <= 80; alt += 10) {
    const double step = (alt <= 60 ? 1.25 : 2.5) * kDegToRad;
    const double h = alt * kDegToRad;
    for (int side : {-1, 1}) {
      bool ended = false;
      for (int i = 0; !ended; ++i) {
        const double d = i * step;
        if (d > kPi / 2 + 1e-9) break;
        dash(a0 + side * d, h, a0 + side * (d + step / 2), h, true, ended);
      }
    }
  }
  // Azimuth lines at the centre direction and every 10° to either side,
  // downwards from altitude 80° to 1°.
  const double altStep = 0.625 * kDegToRad;
  auto azimuthLine = [&](double az, bool endAtOutside) {
    bool ended = false;
    for (int i = 0; !ended; ++i) {
      const double h = 80 * kDegToRad - i * altStep;
      if (h < 1 * kDegToRad - 1e-9) break;
      dash(az, h, az, h - altStep / 2, endAtOutside, ended);
    }
  };
  for (int off = -90; off <= 90; off += 10) azimuthLine(a0 + off * kDegToRad, true);
  // The south meridian while the telescope is connected and the map faces
  // east to west through south.
  const int dir = s.view.horizonDirection;
  if (connected && dir >= 2 && dir <= 6) {
    c.SetPen(ColourOf(s.opt.CometCol));
    azimuthLine(kPi, false);
  }
  if (!s.opt.IsScale) return;
  const Rgb scal = ColourOf(s.opt.ScalCol);
  for (int off = -90; off <= 90; off += 10) {
    int x, y;
    p.ProjectHorizon(a0 + off * kDegToRad, 0.0, x, y);
    int deg = static_cast<int>(std::lround(a0 * kRadToDeg)) + off;
    deg = ((deg % 360) + 360) % 360;
    // The horizon runs along the chart's bottom row, so a label below it
    // would never be seen: it goes just above the horizon instead.
    const int below = y + 2;
    Label(c, scal, x - 20, below + kLabelHeight - 1 > p.bottom ? y - kLabelHeight - 2 : below, AzimuthLabel(deg));
  }
  for (int alt = 0; alt <= 80; alt += 10) {
    int x, y;
    p.ProjectHorizon(a0, alt * kDegToRad, x, y);
    Label(c, scal, x + 4, y + 2, AltitudeLabel(alt));
  }
}

// ---------------------------------------------------------------- index chart

void DrawIndexGrid(const ChartScene& s, Canvas& c, bool connected) {
  const ChartProjection& p = s.proj;
  const bool north = p.delta0 >= 0;
  const double sign = north ? 1.0 : -1.0;
  int px, py;
  p.ProjectEquatorial(0.0, sign * kPi / 2, px, py);
  const Rgb grid = ColourOf(s.opt.GridCol);
  c.SetPen(grid);
  c.SetBrush(grid, false);
  // Declination circles every 10° about the pole, to the edge of the
  // window (−10° on the north chart, +10° on the south chart).
  for (int d = 80; d >= -10; d -= 10) {
    int x, y;
    p.ProjectEquatorial(0.0, sign * d * kDegToRad, x, y);
    const int r = static_cast<int>(std::lround(std::hypot(x - px, y - py)));
    c.Ellipse(px - r, py - r, px + r + 1, py + r + 1);
  }
  // Hour lines every hour, from the equator to ±80°.
  for (int h = 0; h < 24; ++h) {
    const double a = h * 15 * kDegToRad;
    int x1, y1, x2, y2;
    p.ProjectEquatorial(a, 0.0, x1, y1);
    p.ProjectEquatorial(a, sign * 80 * kDegToRad, x2, y2);
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
  }
  if (connected) {
    int x1, y1;
    p.ProjectEquatorial(s.ctx.LocalSidereal, 0.0, x1, y1);
    c.SetPen(ColourOf(s.opt.CometCol));
    c.MoveTo(x1, y1);
    c.LineTo(px, py);
  }
  // Hour labels, always drawn, outside the equator.
  const Rgb scal = ColourOf(s.opt.ScalCol);
  int x, y;
  p.ProjectEquatorial(0.0, 0.0, x, y);
  Label(c, scal, x - 10, y > p.centerY ? y : y - 12, " 0h");
  p.ProjectEquatorial(6 * 15 * kDegToRad, 0.0, x, y);
  Label(c, scal, x - 20, y - 6, " 6h");
  p.ProjectEquatorial(12 * 15 * kDegToRad, 0.0, x, y);
  Label(c, scal, x - 5, y < p.centerY ? y - 12 : y, "12h");
  p.ProjectEquatorial(18 * 15 * kDegToRad, 0.0, x, y);
  Label(c, scal, x + 2, y - 6, "18h");
}

// ----------------------------------------------------------- equatorial chart

namespace {

struct Run {
  double from, to;  // radians
};

// The right-ascension runs of the visible region: one, or two across 0h.
std::vector<Run> RaRuns(const ChartProjection& p) {
  if (p.poleInView || (p.alphaMin <= 0 && p.alphaMax >= kTwoPi)) return {{0, kTwoPi}};
  if (p.alphaMin < p.alphaMax) return {{p.alphaMin, p.alphaMax}};
  return {{p.alphaMin, kTwoPi}, {0, p.alphaMax}};
}

}  // namespace

void DrawEquatorialGrid(const ChartScene& s, Canvas& c, bool connected) {
  const ChartProjection& p = s.proj;
  const GridSpacing g = EquatorialGridSpacing(s.view.zoomIndex, p.delta0);
  const double dDec = g.decDeg * kDegToRad;
  const double dRa = g.raDeg * kDegToRad;
  const std::vector<Run> runs = RaRuns(p);
  const bool labels = s.opt.IsScale;
  const Rgb scal = ColourOf(s.opt.ScalCol);

  // The declination circles: the multiples of the spacing from below the
  // region to just beyond its top. (Starting below δ min, rounded down
  // rather than toward zero, keeps the circle that crosses the bottom
  // corners of a southern region.)
  const int firstDec = static_cast<int>(std::floor(p.deltaMin * kRadToDeg / g.decDeg)) * g.decDeg;
  std::vector<int> decs;
  for (int d = std::max(firstDec, -90); d <= 90 && d * kDegToRad <= p.deltaMax + 0.1 * dDec; d += g.decDeg) {
    if (std::abs(d) < 90) decs.push_back(d);
  }
  const Rgb grid = ColourOf(s.opt.GridCol);
  c.SetPen(grid);
  struct DecLabel {
    int x, y, deg;
    bool found;
  };
  std::vector<DecLabel> decLabels;
  for (int d : decs) {
    const double dec = d * kDegToRad;
    const double step = (std::abs(d) <= 70 ? dRa / 16 : dRa / 8);
    DecLabel best{0, 0, d, false};
    for (const Run& r : runs) {
      const int n = static_cast<int>(std::ceil((r.to - r.from) / step - 1e-9));
      for (int i = 0; i <= n; ++i) {
        const double a = r.from + i * step;
        int x1, y1, x2, y2;
        p.ProjectEquatorial(a, dec, x1, y1);
        if (!p.InRect(x1, y1)) continue;
        p.ProjectEquatorial(a + step / 2, dec, x2, y2);
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
        if (!best.found || x1 > best.x) best = {x1, y1, d, true};
      }
    }
    if (best.found) decLabels.push_back(best);
  }

  // The hour circles, along declination, short of the poles.
  const double decStep = dDec / 16;
  const double decFrom = std::max(firstDec * kDegToRad, -kPi / 2);
  const double decTo = std::min(p.deltaMax + 0.1 * dDec, kPi / 2);
  auto hourCircle = [&](double a) {
    for (int i = 0;; ++i) {
      const double d = decFrom + i * decStep;
      if (d > decTo || d + decStep / 2 >= kPi / 2) break;
      if (d <= -kPi / 2) continue;
      int x1, y1, x2, y2;
      p.ProjectEquatorial(a, d, x1, y1);
      if (!p.InRect(x1, y1)) continue;
      p.ProjectEquatorial(a, d + decStep / 2, x2, y2);
      c.MoveTo(x1, y1);
      c.LineTo(x2, y2);
    }
  };
  std::vector<int> ras;
  const bool full = runs.size() == 1 && runs[0].from == 0 && runs[0].to == kTwoPi;
  for (size_t k = 0; k < runs.size(); ++k) {
    const Run& r = runs[k];
    int a = static_cast<int>(std::floor(r.from * kRadToDeg / g.raDeg)) * g.raDeg;
    // The first run of a region across 0h ends at 24h (0h starts the second).
    const bool stopBefore360 = full || (runs.size() == 2 && k == 0);
    for (; a * kDegToRad <= r.to + 0.1 * dRa; a += g.raDeg) {
      if (stopBefore360 && a >= 360) break;
      ras.push_back(a % 360);
    }
  }
  for (int a : ras) hourCircle(a * kDegToRad);

  if (labels) {
    // The labels drawn so far, as boxes of the window's font, so that a
    // later label never overprints an earlier one.
    struct Box {
      int x1, y1, x2, y2;
    };
    std::vector<Box> placed;
    auto boxOf = [](int x, int y, const std::string& text) {
      return Box{x, y, x + kLabelCharWidth * static_cast<int>(text.size()), y + kLabelHeight};
    };
    auto isFree = [&](const Box& b) {
      for (const Box& o : placed)
        if (b.x1 < o.x2 && o.x1 < b.x2 && b.y1 < o.y2 && o.y1 < b.y2) return false;
      return true;
    };
    // Right ascension where each hour circle meets the outermost declination
    // circle inside the chart (the one farthest from the visible pole).
    const bool north = p.delta0 >= 0;
    for (int a : ras) {
      const double ra = a * kDegToRad;
      for (size_t j = 0; j < decs.size(); ++j) {
        const int d = north ? decs[j] : decs[decs.size() - 1 - j];
        int x, y;
        p.ProjectEquatorial(ra, d * kDegToRad, x, y);
        if (!p.InRect(x, y)) continue;
        const std::string text = RaGridLabel(a, s.view.zoomIndex <= 2);
        const Box b = boxOf(x + 2, y - 14, text);
        if (isFree(b)) {
          Label(c, scal, b.x1, b.y1, text);
          placed.push_back(b);
        }
        break;
      }
    }
    // Declination beside the chart's right-hand side, where each circle
    // comes nearest to it: above the circle, or below it where a
    // right-ascension label already stands above; left out when neither
    // place is free.
    for (const DecLabel& l : decLabels) {
      const std::string text = DecGridLabel(l.deg);
      for (int y : {l.y - 14, l.y + 2}) {
        const Box b = boxOf(l.x - 34, y, text);
        if (!isFree(b)) continue;
        Label(c, scal, b.x1, b.y1, text);
        placed.push_back(b);
        break;
      }
    }
  }

  if (!connected) return;
  // The local meridian and the zenith.
  const Rgb comet = ColourOf(s.opt.CometCol);
  c.SetPen(comet);
  hourCircle(s.ctx.LocalSidereal);
  Pixel z;
  if (s.Cull(s.ctx.LocalSidereal, s.ctx.gLat * kDegToRad, z)) {
    c.MoveTo(z.x - 6, z.y - 6);
    c.LineTo(z.x + 7, z.y + 7);
    c.MoveTo(z.x - 6, z.y + 7);
    c.LineTo(z.x + 7, z.y - 6);
    if (s.opt.IsStarName) Label(c, comet, z.x - 12, z.y - 20, s.Japanese() ? "天頂" : "Zenith");
  }
}

}  // namespace zib
