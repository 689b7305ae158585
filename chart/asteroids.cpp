#include "chart/asteroids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "chart/chart_caches.h"
#include "chart/draw.h"
#include "chart/layers.h"

namespace zib {

namespace {
constexpr double kEarthAphelion = 1.0167;  // AU

// The heliocentric place of an elliptic orbit to about 1e-7 of its size,
// enough to cull by: Kepler's equation from a second-order start, a few
// Newton steps. Other orbits take the exact computation.
bool QuickHeliocentric(const TAaContext& ctx, const OrbitElements& el, double jd, Vec3& v, double& r) {
  const double a = el.AxisOrQ, e = el.Ecc;
  if (!(e >= 0 && e < 0.95 && a > 0) || !std::isfinite(a) || !std::isfinite(el.PeriJd)) {
    EquPos ecl;
    if (!OrbitHeliocentric(ctx, el, jd, v, ecl)) return false;
    r = ecl.r;
    return true;
  }
  const double M = std::remainder(kOrbitConstants.k * (jd - el.PeriJd) / (a * std::sqrt(a)), kTwoPi);
  const double sM = std::sin(M), cM = std::cos(M);
  double E = M + e * sM * (1 + e * cM);
  for (int i = 0; i < 8; ++i) {
    const double step = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
    E -= step;
    if (std::fabs(step) < 1e-7) break;
  }
  const double x = a * (std::cos(E) - e), y = a * std::sqrt(1 - e * e) * std::sin(E);
  for (int i = 0; i < 3; ++i) v[i] = x * el.VecP[i] + y * el.VecQ[i];
  r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return std::isfinite(r) && r > 0;
}

}  // namespace

double AsteroidBrightestMagnitude(const OrbitElements& el) {
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  // The phase term is never negative only for 0 ≤ G ≤ 1.
  if (el.Kind != 1 || !(el.Mag2 >= 0 && el.Mag2 <= 1) || !std::isfinite(el.Mag1)) return kNone;
  const double q = el.Ecc < 0.95 ? el.AxisOrQ * (1 - el.Ecc) : el.AxisOrQ;
  if (!(q > kEarthAphelion + 0.01) || !std::isfinite(q)) return kNone;
  return el.Mag1 + 5 * std::log10(q * (q - kEarthAphelion));
}

namespace {

// The key of the candidates: the instant, the file and the limit.
AsteroidCandidates::Key CandidateKey(const ChartScene& s, const std::filesystem::path& file) {
  AsteroidCandidates::Key k;
  k.instant = InstantKeyOf(s);
  k.file = file.string();
  std::error_code ec;
  k.bytes = std::filesystem::file_size(file, ec);
  const auto modified = std::filesystem::last_write_time(file, ec);
  k.modified = ec ? 0 : static_cast<int64_t>(modified.time_since_epoch().count());
  k.etcMag = s.opt.EtcMag;
  return k;
}

}  // namespace

bool DrawAsteroids(const ChartScene& s, Canvas& c, const std::filesystem::path& file, IChartFeedback& fb,
                   AsteroidPassStats* stats, AsteroidCandidates* candidates) {
  std::FILE* probe = std::fopen(file.c_str(), "rb");
  if (probe == nullptr) return false;
  std::fclose(probe);
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  const size_t total = ec ? 0 : static_cast<size_t>(bytes / kOrbitRecordBytes);

  fb.SetBusy(true);
  fb.SetStatusPanel(3, kMsgBusy);
  AsteroidPassStats local;
  AsteroidPassStats& st = stats != nullptr ? *stats : local;
  st = {};
  TAaContext& ctx = s.ctx;
  const Vec3 earth = ctx.EarthHelio;
  const double R = std::sqrt(earth[0] * earth[0] + earth[1] * earth[1] + earth[2] * earth[2]);
  const int limit = s.opt.EtcMag;
  const bool byMagnitude = limit != 99;
  const Rgb col = ColourOf(s.opt.AsterCol);
  c.SetPen(col);
  constexpr size_t kProgressEvery = 1 << 16;

  // The apparent place, and whether it is shown; names that are drawn (not
  // numbers) go to names.
  std::vector<std::string> scratchNames;
  std::vector<std::string>& names = candidates != nullptr ? candidates->names : scratchNames;
  auto place = [&](const OrbitElements& el) {
    AsteroidCandidates::Place pl;
    ++st.computed;
    BodyPlace b;
    if (!MinorBodyPlace(s, el, b) || !MinorBodyMagnitudePasses(b.magnitude, limit)) return pl;
    pl.shown = true;
    pl.ra = b.frame.ra;
    pl.dec = b.frame.dec;
    pl.magnitude = b.magnitude;
    if (!el.Name.empty() && !(el.Name[0] >= '0' && el.Name[0] <= '9')) {
      pl.name = static_cast<int32_t>(names.size());
      names.push_back(el.Name);
    }
    return pl;
  };
  auto draw = [&](const AsteroidCandidates::Place& pl) {
    if (!pl.shown) return;
    Pixel p;
    if (!s.Cull(pl.ra, pl.dec, p)) return;
    ++st.drawn;
    c.SetPen(col);
    Cross(c, p.x, p.y, 2);
    if (s.opt.IsStarName) {
      if (pl.name >= 0) Label(c, col, p.x - 12, p.y - 16, names[static_cast<size_t>(pl.name)]);
      Label(c, col, p.x - 12, p.y + 6, MagnitudeLabel(pl.magnitude));
    }
  };

  const AsteroidCandidates::Key key = candidates != nullptr ? CandidateKey(s, file) : AsteroidCandidates::Key{};
  if (candidates != nullptr && candidates->Holds(key)) {
    // The same instant again: the kept candidates in file order; a record is
    // read again only the first time a chart shows its place.
    std::FILE* f = nullptr;
    unsigned char rec[kOrbitRecordBytes];
    st.fromCandidates = true;
    st.records = candidates->records;
    st.magnitudeCut = candidates->records - candidates->candidates.size();
    size_t done = 0;
    for (AsteroidCandidates::Candidate& cand : candidates->candidates) {
      if (++done % kProgressEvery == 0) fb.Progress(done, candidates->candidates.size());
      const Vec3 u = {cand.u[0], cand.u[1], cand.u[2]};
      if (!s.MayBeVisibleDirection(u, cand.margin)) {
        ++st.positionCut;
        continue;
      }
      if (cand.place < 0) {
        if (f == nullptr) f = std::fopen(file.c_str(), "rb");
        if (f == nullptr ||
            std::fseek(f, static_cast<long>(cand.record) * static_cast<long>(kOrbitRecordBytes), SEEK_SET) != 0 ||
            std::fread(rec, 1, sizeof rec, f) != sizeof rec) {
          continue;
        }
        cand.place = static_cast<int32_t>(candidates->places.size());
        candidates->places.push_back(place(ReadOrbitRecord(rec)));
      }
      draw(candidates->places[static_cast<size_t>(cand.place)]);
    }
    if (f != nullptr) std::fclose(f);
    fb.Progress(total, total);
    fb.SetStatusPanel(3, kMsgDone);
    fb.SetBusy(false);
    return true;
  }
  if (candidates != nullptr) {
    candidates->Start(key);
    // Without a limit every record is a candidate.
    if (!byMagnitude) candidates->candidates.reserve(total);
  }

  ForEachOrbitRecord(file.string(), [&](const OrbitElements& el) {
    const size_t index = st.records;
    if (++st.records % kProgressEvery == 0) fb.Progress(st.records, total);
    // Too faint wherever it is in its orbit.
    if (byMagnitude && AsteroidBrightestMagnitude(el) > limit + 0.05) {
      ++st.magnitudeCut;
      return true;
    }
    // The geometric place at the instant: its magnitude, and its direction
    // against the chart's cone. The apparent place differs from it by the
    // light time, parallax and aberration, which the margins cover.
    Vec3 v;
    double r;
    if (!QuickHeliocentric(ctx, el, ctx.JdTT, v, r)) return true;
    const Vec3 g = {v[0] - earth[0], v[1] - earth[1], v[2] - earth[2]};
    const double delta = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    if (!(delta > 0)) return true;
    const Vec3 u = {g[0] / delta, g[1] / delta, g[2] / delta};
    const double margin = std::asin(std::min(1.0, 4.2635e-5 / delta)) + std::min(1.0, 0.001 / delta);
    auto tooFaint = [&] {
      if (!byMagnitude) return false;
      const double cosPhase = std::clamp((r * r + delta * delta - R * R) / (2 * r * delta), -1.0, 1.0);
      const double m = el.Kind == 1 ? AsteroidMagnitude(el.Mag1, el.Mag2, r, delta, std::acos(cosPhase))
                                    : CometMagnitude(el.Mag1, el.Mag2, r, delta);
      return m > limit + 0.1;
    };
    if (candidates != nullptr) {
      // Kept for the other charts at this instant whatever this one shows:
      // the magnitude first, then the direction.
      if (tooFaint()) {
        ++st.positionCut;
        return true;
      }
      AsteroidCandidates::Candidate cand;
      cand.record = static_cast<uint32_t>(index);
      for (int i = 0; i < 3; ++i) cand.u[i] = static_cast<float>(u[i]);
      // Single precision moves the direction by less than 1e-7.
      cand.margin = static_cast<float>(margin + 1e-5);
      if (s.MayBeVisibleDirection(u, margin)) {
        cand.place = static_cast<int32_t>(candidates->places.size());
        candidates->places.push_back(place(el));
        draw(candidates->places.back());
      } else {
        ++st.positionCut;
      }
      candidates->candidates.push_back(cand);
      return true;
    }
    if (!s.MayBeVisibleDirection(u, margin) || tooFaint()) {
      ++st.positionCut;
      return true;
    }
    draw(place(el));
    scratchNames.clear();
    return true;
  });
  if (candidates != nullptr) {
    candidates->records = st.records;
    candidates->Finish();
  }
  fb.Progress(st.records, total);
  fb.SetStatusPanel(3, kMsgDone);
  fb.SetBusy(false);
  return true;
}

}  // namespace zib
