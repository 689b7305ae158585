#pragma once
// A chart at a fixed site and instant over data files written for the test
// (or the bundled ones), drawn onto a recording canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "astro/context.h"
#include "astro/orbit.h"
#include "catalog/catalog_files.h"
#include "catalog/gsc.h"
#include "catalog/records.h"
#include "chart/chart_options.h"
#include "chart/painter.h"
#include "chart/recording_canvas.h"
#include "chart/scene.h"
#include "chart/view.h"
#include "temp_dir.h"

namespace zib::test {

inline constexpr double kDeg = kDegToRad;
// 2025-01-15 12:00 UT (21:00 at the default site's +9 h).
inline constexpr double kJd = 2460691.0;

inline std::filesystem::path BundledData() { return std::filesystem::path(ZIB_SOURCE_DIR) / "data"; }

inline StarRecord Star(int number, double raDeg, double decDeg, int mag100, std::string designation = "",
                       uint8_t lineFlag = 0) {
  StarRecord r;
  r.number = number;
  r.ra = raDeg * kDeg;
  r.dec = decDeg * kDeg;
  r.mag100 = static_cast<int16_t>(mag100);
  r.designation = std::move(designation);
  r.constellation = r.designation.empty() ? "" : "Ori";
  r.lineFlag = lineFlag;
  return r;
}

inline DeepSkyRecord DeepSky(std::string designation, double raDeg, double decDeg, std::string type, int mag10,
                             int size10) {
  DeepSkyRecord d;
  d.designation = std::move(designation);
  d.ra = raDeg * kDeg;
  d.dec = decDeg * kDeg;
  d.type = std::move(type);
  d.mag10 = static_cast<int16_t>(mag10);
  d.size10 = static_cast<int16_t>(size10);
  return d;
}

inline void WriteStars(const std::filesystem::path& file, const std::vector<StarRecord>& stars) {
  std::string bytes(stars.size() * kStarRecordSize, '\0');
  for (size_t i = 0; i < stars.size(); ++i)
    EncodeStarRecord(stars[i], reinterpret_cast<unsigned char*>(bytes.data() + i * kStarRecordSize));
  WriteFile(file, bytes);
}

// "NonStell.dat" of the full length, empty but for the given records
// (record numbers counted from 1).
inline void WriteDeepSky(const std::filesystem::path& file, const std::vector<std::pair<int, DeepSkyRecord>>& recs) {
  std::string bytes(static_cast<size_t>(kDeepSkyRecordCount) * kDeepSkyRecordSize, '\0');
  for (const auto& [number, d] : recs)
    EncodeDeepSkyRecord(d, reinterpret_cast<unsigned char*>(bytes.data() + (number - 1) * kDeepSkyRecordSize));
  WriteFile(file, bytes);
}

// An "Aster.bin" of main-belt asteroids from H 8 to 18 at the test's
// instant, from a deterministic generator (no library distribution, so that
// the list is the same everywhere).
inline void WriteSyntheticAsterBin(const std::filesystem::path& file, int count) {
  uint64_t state = 433;
  auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::string bytes;
  unsigned char rec[kOrbitRecordBytes];
  for (int i = 0; i < count; ++i) {
    OrbitElements el;
    const double a = 2.1 + 1.3 * next();
    el.Name = i % 3 == 0 ? "Ast" + std::to_string(i) : std::to_string(i + 1);
    el.Kind = 1;
    el.Unnumbered = i % 3 == 0 ? 1 : 0;
    el.Ecc = 0.25 * next();
    el.AxisOrQ = a;
    OrientationVectors(next() * kTwoPi, next() * kTwoPi, 20 * next() * kDeg, el.VecP, el.VecQ);
    const double n = 0.01720209895 / (a * std::sqrt(a));
    el.PeriJd = kJd - next() * kTwoPi / n;
    el.Mag1 = 8 + 10 * next();
    el.Mag2 = 0.15;
    WriteOrbitRecord(el, rec);
    bytes.append(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  WriteFile(file, bytes);
}

class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.SetTime(false, kJd);
    view.proj.SetChartRect(800, 600);
  }
  // Opens the files of the test's folder (or another one).
  void Open(const std::filesystem::path& folder) {
    files.Open(folder);
    src.files = &files;
    src.folder = folder;
    ctx.OpenPlanetTerms((folder / "Vsop.trm").string());
  }
  void OpenOwn() { Open(dir.path()); }
  void OpenBundled() { Open(BundledData()); }

  void Equatorial(double raDeg, double decDeg, int zoom) {
    view.viewMode = kViewEquatorial;
    view.proj.alpha0 = raDeg * kDeg;
    view.proj.delta0 = decDeg * kDeg;
    view.zoomIndex = zoom;
  }
  void Horizon(int direction) {
    view.viewMode = kViewHorizon;
    view.horizonDirection = direction;
  }
  void Index(bool north) {
    view.viewMode = kViewIndex;
    view.indexNorth = north;
  }

  ChartPaintResult Paint() {
    canvas.Clear();
    panels.clear();
    return PaintChart(ctx, view, opt, rt, src, canvas, &feedback);
  }

  // The ops of one kind drawn with a pen (or font) colour.
  std::vector<DrawOp> Ops(DrawOp::Kind kind, int colourIndex) const {
    std::vector<DrawOp> out;
    const Rgb c = ColourOf(colourIndex);
    for (const DrawOp& op : canvas.Ops()) {
      if (op.kind != kind) continue;
      if ((kind == DrawOp::kText ? op.font : op.pen) == c) out.push_back(op);
    }
    return out;
  }
  std::vector<DrawOp> Ops(DrawOp::Kind kind) const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : canvas.Ops())
      if (op.kind == kind) out.push_back(op);
    return out;
  }
  // Filled circles of the star colour: (centre x, centre y, radius).
  struct Circle {
    int x, y, r;
  };
  std::vector<Circle> Circles(int colourIndex, bool solid) const {
    std::vector<Circle> out;
    for (const DrawOp& op : Ops(DrawOp::kEllipse, colourIndex)) {
      if (op.solidBrush != solid) continue;
      const int r = (op.x2 - op.x1 - 1) / 2;
      out.push_back({op.x1 + r, op.y1 + r, r});
    }
    return out;
  }
  bool HasText(const std::string& text) const {
    for (const DrawOp& op : Ops(DrawOp::kText))
      if (op.text == text) return true;
    return false;
  }
  // The pixel of a chart-frame place.
  Pixel At(double raDeg, double decDeg) const {
    Pixel p;
    view.proj.ProjectEquatorial(raDeg * kDeg, decDeg * kDeg, p.x, p.y);
    return p;
  }

  struct Feedback : IChartFeedback {
    explicit Feedback(std::vector<std::string>& out) : panels(out) {}
    void SetStatusPanel(int panel, const std::string& text) override {
      panels.push_back(std::to_string(panel) + ":" + text);
    }
    void SetBusy(bool on) override { busy.push_back(on); }
    std::vector<std::string>& panels;
    std::vector<bool> busy;
  };

  TempDir dir;
  TAaContext ctx;
  CatalogFiles files;
  ChartSources src;
  ChartOptions opt;
  ChartRuntime rt;
  ChartView view;
  RecordingCanvas canvas{800, 600};
  std::vector<std::string> panels;
  Feedback feedback{panels};
};

}  // namespace zib::test
