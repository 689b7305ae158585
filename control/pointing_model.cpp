#include "control/pointing_model.h"

#include <cmath>
#include <cstdio>

#include "astro/angles.h"
#include "control/link_types.h"

namespace zib {
namespace {

constexpr double kDegPerRad = 57.29577951308232;

double Wrap2Pi(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0;  // a tiny negative angle rounds up to a full turn
  return a;
}

// Difference of two angles of a full turn, into -π..π.
double WrapPi(double a) {
  a = Wrap2Pi(a);
  if (a > kPi) a -= kTwoPi;
  return a;
}

PointingCorrection Terms(const PointingModel& m, double a1, double a2) {
  const double t = std::tan(a2);
  PointingCorrection c;
  c.d1 = m.P1 / std::cos(a2) + m.P2 * t - m.P3 * std::cos(a1) * t + m.P4 * std::sin(a1) * t;
  c.d2 = m.P3 * std::sin(a1) + m.P4 * std::cos(a1);
  return c;
}

bool WithinLimit(double a) {
  // 85° exactly applies; the comparison in degrees keeps the edge exact.
  return std::fabs(a * kDegPerRad) <= kPointingLimitDeg + 1e-12;
}

}  // namespace

void HorizontalFromEquatorial(double ha, double dec, double lat, double& az, double& alt) {
  const double sinAlt = std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(ha);
  alt = std::asin(std::fmax(-1.0, std::fmin(1.0, sinAlt)));
  const double y = -std::cos(dec) * std::sin(ha);
  const double x = std::sin(dec) * std::cos(lat) - std::cos(dec) * std::cos(ha) * std::sin(lat);
  az = (x == 0 && y == 0) ? 0.0 : Wrap2Pi(std::atan2(y, x));
}

void EquatorialFromHorizontal(double az, double alt, double lat, double& ha, double& dec) {
  const double sinDec = std::sin(lat) * std::sin(alt) + std::cos(lat) * std::cos(alt) * std::cos(az);
  dec = std::asin(std::fmax(-1.0, std::fmin(1.0, sinDec)));
  const double y = -std::cos(alt) * std::sin(az);
  const double x = std::sin(alt) * std::cos(lat) - std::cos(alt) * std::cos(az) * std::sin(lat);
  ha = (x == 0 && y == 0) ? 0.0 : Wrap2Pi(std::atan2(y, x));
}

PointingCorrection ApplyPointingModel(const PointingModel& m, double ra, double dec, const PointingGeometry& g) {
  if (g.reverseSlew) return {};
  const double ha = Wrap2Pi(g.lst - ra);
  if (g.mountId == kMountAltAz) {
    double az = 0, alt = 0;
    HorizontalFromEquatorial(ha, dec, g.latitude, az, alt);
    if (!WithinLimit(alt)) return {};
    return Terms(m, az, alt);
  }
  if (!WithinLimit(dec)) return {};
  PointingCorrection c = Terms(m, ha, dec);
  if (g.scopePos == 1) {
    c.d1 = -c.d1;
    c.d2 = -c.d2;
  }
  return c;
}

PointingSample MakePointingSample(double targetRA, double targetDC, double scopeRA, double scopeDC,
                                  const PointingGeometry& g) {
  PointingSample s;
  if (g.mountId == kMountAltAz) {
    double tAz = 0, tAlt = 0, sAz = 0, sAlt = 0;
    HorizontalFromEquatorial(Wrap2Pi(g.lst - targetRA), targetDC, g.latitude, tAz, tAlt);
    HorizontalFromEquatorial(Wrap2Pi(g.lst - scopeRA), scopeDC, g.latitude, sAz, sAlt);
    s.err1 = WrapPi(sAz - tAz);
    s.err2 = sAlt - tAlt;
    s.angle1 = tAz;
    s.angle2 = tAlt;
    return s;
  }
  s.err1 = WrapPi(targetRA - scopeRA);
  s.err2 = scopeDC - targetDC;
  if (g.scopePos == 1) {
    s.err1 = -s.err1;
    s.err2 = -s.err2;
  }
  s.angle1 = Wrap2Pi(g.lst - targetRA);
  s.angle2 = targetDC;
  return s;
}

double SolveLinear2(std::array<std::array<double, 2>, 2> a, std::array<double, 2>& b) {
  constexpr int n = 2;
  std::array<double, n> scale{};
  std::array<int, n> perm{};
  double det = 1.0;
  for (int i = 0; i < n; ++i) {
    perm[static_cast<std::size_t>(i)] = i;
    double big = 0;
    for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]));
    if (big == 0) return 0.0;  // a row of zeros
    scale[static_cast<std::size_t>(i)] = 1.0 / big;
  }
  // Pivots below this fraction of their row's size are rounding left over
  // from an exact cancellation: the system is singular.
  constexpr double kTiny = 1e-12;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    double best = -1;
    for (std::size_t i = k; i < n; ++i) {
      const double v = std::fabs(a[i][k]) * scale[i];
      if (v > best) best = v, p = i;
    }
    if (best <= kTiny) return 0.0;
    if (p != k) {
      std::swap(a[p], a[k]);
      std::swap(scale[p], scale[k]);
      std::swap(b[p], b[k]);
      det = -det;
    }
    det *= a[k][k];
    for (std::size_t i = k + 1; i < n; ++i) {
      const double l = a[i][k] / a[k][k];
      a[i][k] = l;
      for (std::size_t j = k + 1; j < n; ++j) a[i][j] -= l * a[k][j];
    }
  }
  // forward (unit lower) and back substitution
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t j = 0; j < i; ++j) b[i] -= a[i][j] * b[j];
  for (std::size_t ii = n; ii-- > 0;) {
    for (std::size_t j = ii + 1; j < n; ++j) b[ii] -= a[ii][j] * b[j];
    b[ii] /= a[ii][ii];
  }
  return det;
}

namespace {

// Normal equations of e = c0·x0 + c1·x1 over the samples.
double FitPair(const std::array<std::array<double, 2>, 2>& xs, const std::array<double, 2>& es,
               std::array<double, 2>& out) {
  std::array<std::array<double, 2>, 2> a{};
  std::array<double, 2> b{};
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t r = 0; r < 2; ++r) {
      for (std::size_t c = 0; c < 2; ++c) a[r][c] += xs[i][r] * xs[i][c];
      b[r] += es[i] * xs[i][r];
    }
  }
  const double det = SolveLinear2(a, b);
  out = b;
  return det;
}

std::string FormatParam(const char* name, double rad) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s = %+.4lf", name, rad * kDegPerRad);
  return buf;
}

}  // namespace

LearnResult LearnPointingModel(PointingModel& m) {
  LearnResult r;
  std::array<std::array<double, 2>, 2> xs{};
  std::array<double, 2> es{};
  for (std::size_t i = 0; i < 2; ++i) {
    xs[i] = {std::sin(m.samples[i].angle1), std::cos(m.samples[i].angle1)};
    es[i] = m.samples[i].err2;
  }
  const double oldP3 = m.P3, oldP4 = m.P4;
  std::array<double, 2> sol{};
  if (FitPair(xs, es, sol) == 0.0) {
    r.message = kMsgLearnFailed;
    return r;
  }
  m.P3 = sol[0];
  m.P4 = sol[1];
  for (std::size_t i = 0; i < 2; ++i) {
    const PointingSample& s = m.samples[i];
    const double t = std::tan(s.angle2);
    es[i] = s.err1 + m.P3 * std::cos(s.angle1) * t - m.P4 * std::sin(s.angle1) * t;
    xs[i] = {1.0 / std::cos(s.angle2), t};
  }
  if (FitPair(xs, es, sol) == 0.0) {
    m.P3 = oldP3;
    m.P4 = oldP4;
    r.message = kMsgLearnFailed;
    return r;
  }
  m.P1 = sol[0];
  m.P2 = sol[1];
  r.ok = true;
  r.logLines = {"------", FormatParam("P1", m.P1), FormatParam("P2", m.P2), FormatParam("P3", m.P3),
                FormatParam("P4", m.P4)};
  r.message = kMsgLearnDone;
  return r;
}

bool CorrectionInUse(const PointingModel& m, bool chosen) {
  if (m.learning && !m.errorTestMode) return false;
  return chosen;
}

LearnToggle ToggleLearning(PointingModel& m, bool confirmStop) {
  LearnToggle t;
  if (m.learning) {
    t.askStop = true;
    if (confirmStop) m.learning = false;
    return t;
  }
  m.learning = true;
  m.sampleCount = 0;
  if (!m.errorTestMode) m.P1 = m.P2 = m.P3 = m.P4 = 0;
  t.message = kMsgLearnStart;
  return t;
}

SampleOutcome AddLearningSample(PointingModel& m, const PointingSample& s) {
  SampleOutcome o;
  if (!m.learning) return o;
  if (m.sampleCount < 2) m.samples[static_cast<std::size_t>(m.sampleCount)] = s;
  ++m.sampleCount;
  if (m.sampleCount > 1) {
    o.fitted = true;
    o.fit = LearnPointingModel(m);
    m.learning = false;
  }
  return o;
}

}  // namespace zib
