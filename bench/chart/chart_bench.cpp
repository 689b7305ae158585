// Full repaints of every view with the bundled data at a fixed instant,
// into the window-sized image through QtCanvas and onto a recording canvas
// (the drawing logic alone, no rasterising); the asteroid layer over a
// synthetic "Aster.bin" of the full list's size; and the process's peak
// resident memory. Qt's application object exists throughout, as in the
// program.
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "astro/orbit.h"
#include "catalog/catalog_files.h"
#include "chart/asteroids.h"
#include "chart/chart_caches.h"
#include "chart/forms/qt_canvas.h"
#include "chart/layers.h"
#include "chart/painter.h"
#include "chart/recording_canvas.h"
#include "chart/scene.h"

namespace zib {
namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr double kJd = 2460691.0;  // 2025-01-15 21:00 at +9 h

// The font zib-chart draws with.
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

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct Chart {
  TAaContext ctx;
  CatalogFiles files;
  ChartSources src;
  ChartOptions opt;
  ChartRuntime rt;
  ChartView view;
  ChartCaches caches;  // kept between repaints, as the window keeps them
  Chart() {
    const std::filesystem::path data = std::filesystem::path(ZIB_SOURCE_DIR) / "data";
    ctx.SetTime(false, kJd);
    ctx.OpenPlanetTerms((data / "Vsop.trm").string());
    files.Open(data);
    src.files = &files;
    src.folder = std::filesystem::temp_directory_path();
    src.caches = &caches;
    view.proj.SetChartRect(kWidth, kHeight);
  }
  void AllCatalogueLayers() {
    opt.IsConLine = opt.IsConName = opt.IsPlanet = opt.IsComet = opt.IsM = opt.IsNgc = opt.IsIc = opt.IsUgc =
        opt.IsFstar = opt.IsHorizLine = opt.IsGrid = opt.IsScale = true;
    opt.EtcMag = 99;  // every deep-sky object, known magnitude or not
    opt.EtcSize = 0;
  }
  void AllLabels() { opt.IsStarName = opt.IsStarAlg = opt.IsBscNo = true; }
};

// Arg 0: rasterised into an image; arg 1: recording canvas (logic only);
// arg 2: into an image, each repaint the first at its instant (no places or
// label pixels kept from the repaint before).
void Run(benchmark::State& state, Chart& c) {
  const bool recording = state.range(0) == 1;
  const bool first = state.range(0) == 2;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  RecordingCanvas rec(kWidth, kHeight);
  rec.SetKeepOps(false);
  size_t ops = 0;
  const QFont font = ChartFont();
  for (auto _ : state) {
    if (recording) {
      const size_t before = rec.Count();
      PaintChart(c.ctx, c.view, c.opt, c.rt, c.src, rec);
      ops = rec.Count() - before;
    } else {
      if (first) {
        c.caches.solarSystem = SolarSystemPlaces{};
        QtCanvas::ForgetLabels();
      }
      QPainter painter(&image);
      painter.setFont(font);
      QtCanvas canvas(painter, kWidth, kHeight);
      PaintChart(c.ctx, c.view, c.opt, c.rt, c.src, canvas);
    }
  }
  if (recording) state.counters["draw_ops"] = static_cast<double>(ops);
  state.SetLabel(recording ? "logic only" : first ? "into an image, first at the instant" : "into an image");
}

// The charts of the window: each view with the default layers, and with
// every catalogue layer and every label (names, designations, catalogue
// numbers: thousands of texts).
struct ChartCase {
  const char* name;
  int mode;
  int zoomIndex;
  bool apparent;
};
constexpr ChartCase kCharts[] = {
    {"Horizon", kViewHorizon, 0, false},
    {"Index", kViewIndex, 0, false},
    {"Equatorial90J2000", kViewEquatorial, 5, false},
    {"Equatorial90Apparent", kViewEquatorial, 5, true},
    {"Equatorial120J2000", kViewEquatorial, 6, false},
    {"Equatorial120Apparent", kViewEquatorial, 6, true},
};

void SetUpChart(Chart& c, const ChartCase& k, bool everything) {
  if (everything) {
    c.AllCatalogueLayers();
    c.AllLabels();
  }
  c.opt.PrecMode = c.opt.EpochMode = k.apparent;
  c.view.viewMode = k.mode;
  c.view.horizonDirection = 4;  // south
  c.view.indexNorth = true;
  if (k.mode == kViewEquatorial) {
    c.view.zoomIndex = k.zoomIndex;
    c.view.proj.alpha0 = 83.8 * kDegToRad;
    c.view.proj.delta0 = 5 * kDegToRad;
  }
}

void BM_Chart(benchmark::State& state, ChartCase k, bool everything) {
  Chart c;
  SetUpChart(c, k, everything);
  Run(state, c);
}

void RegisterCharts() {
  for (const ChartCase& k : kCharts) {
    for (const bool everything : {false, true}) {
      const std::string name = std::string("BM_Chart/") + k.name + (everything ? "/EveryLayerAndLabel" : "/Default");
      benchmark::RegisterBenchmark(name.c_str(), BM_Chart, k, everything)
          ->Arg(0)
          ->Arg(1)
          ->Arg(2)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// ------------------------------------------------------------- asteroids

// A synthetic "Aster.bin" the size of the full published list: main-belt
// orbits with H from 10 to 19 (more faint than bright) and one in a
// hundred crossing the Earth's orbit. Written once.
std::filesystem::path AsterBin() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("zib-bench-aster-" + std::to_string(::getpid()) + ".bin");
    constexpr int kRecords = 1400000;
    std::mt19937 rng(433);
    std::uniform_real_distribution<double> u(0, 1);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    unsigned char rec[kOrbitRecordBytes];
    for (int i = 0; i < kRecords; ++i) {
      const bool nea = i % 100 == 0;
      const double a = nea ? 1.0 + 0.8 * u(rng) : 2.1 + 1.3 * u(rng);
      const double e = nea ? 0.2 + 0.4 * u(rng) : 0.3 * u(rng);
      const double inc = (nea ? 40 : 30) * u(rng) * kDegToRad;
      OrbitElements el;
      char name[16];
      std::snprintf(name, sizeof name, "%06d", i + 1);
      el.Name = name;
      el.Kind = 1;
      el.Unnumbered = 0;
      el.Ecc = e;
      el.AxisOrQ = a;
      OrientationVectors(u(rng) * kTwoPi, u(rng) * kTwoPi, inc, el.VecP, el.VecQ);
      const double n = 0.01720209895 / (a * std::sqrt(a));
      el.PeriJd = kJd - u(rng) * kTwoPi / n;
      el.Mag1 = 10 + 9 * std::sqrt(u(rng));
      el.Mag2 = 0.15;
      WriteOrbitRecord(el, rec);
      std::fwrite(rec, 1, sizeof rec, f);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

// Process CPU time in milliseconds (the first drawing is timed outside the
// benchmark's loop).
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Args: EtcMag (99 for no limit); 0 each drawing reads the whole file, 1 the
// candidates are kept: the first drawing at the instant (counter first_ms)
// reads the file, the repaints measured go through the candidates; 2 the
// same, each repaint panned 30° further along the ecliptic (places not
// computed yet are read from the file). The layer
// alone, on a recording canvas, in a 90° equatorial chart on the ecliptic.
void BM_AsteroidLayerFullList(benchmark::State& state) {
  Chart c;
  c.opt.EtcMag = static_cast<int>(state.range(0));
  const bool keep = state.range(1) >= 1;
  const bool pan = state.range(1) == 2;
  c.view.viewMode = kViewEquatorial;
  c.view.zoomIndex = 5;
  c.view.proj.alpha0 = 120 * kDegToRad;  // near the opposition point
  c.view.proj.delta0 = 20 * kDegToRad;
  c.view.PrepareRepaint();
  const std::filesystem::path file = AsterBin();
  RecordingCanvas rec(kWidth, kHeight);
  rec.SetKeepOps(false);
  IChartFeedback fb;
  AsteroidPassStats st;
  AsteroidCandidates kept;
  if (keep) {
    const double t0 = CpuMs();
    const ChartScene s(c.ctx, c.view, c.opt);
    DrawAsteroids(s, rec, file, fb, &st, &kept);
    state.counters["first_ms"] = CpuMs() - t0;
    state.counters["candidates"] = static_cast<double>(kept.candidates.size());
  }
  for (auto _ : state) {
    if (pan) {
      c.view.proj.alpha0 += 30 * kDegToRad;
      c.view.PrepareRepaint();
    }
    const ChartScene s(c.ctx, c.view, c.opt);
    DrawAsteroids(s, rec, file, fb, &st, keep ? &kept : nullptr);
  }
  state.counters["records"] = static_cast<double>(st.records);
  state.counters["magnitude_cut"] = static_cast<double>(st.magnitudeCut);
  state.counters["computed"] = static_cast<double>(st.computed);
  state.counters["drawn"] = static_cast<double>(st.drawn);
  state.counters["peak_rss_MB"] = PeakRssMb();
}
BENCHMARK(BM_AsteroidLayerFullList)
    ->Args({12, 0})
    ->Args({18, 0})
    ->Args({99, 0})
    ->Args({12, 1})
    ->Args({18, 1})
    ->Args({99, 1})
    ->Args({18, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The whole equatorial chart with every layer on, the full asteroid list
// included, into an image: the first drawing at the instant (first_ms) and
// the repaints after it; the peak resident memory of the process after it.
void BM_EquatorialEverythingWithFullAsteroidList(benchmark::State& state) {
  Chart c;
  c.AllCatalogueLayers();
  c.AllLabels();
  c.opt.EtcMag = 18;
  c.rt.plotAsteroids = true;
  // The layer reads "Aster.bin" in the sources' folder: a folder of its own.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zib-bench-chart-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(AsterBin(), folder / kAsterBinFileName);
  c.src.folder = folder;
  c.view.viewMode = kViewEquatorial;
  c.view.zoomIndex = 5;
  c.view.proj.alpha0 = 120 * kDegToRad;
  c.view.proj.delta0 = 20 * kDegToRad;
  {
    // The first drawing at the instant reads the whole list.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(ChartFont());
    QtCanvas canvas(painter, kWidth, kHeight);
    const double t0 = CpuMs();
    PaintChart(c.ctx, c.view, c.opt, c.rt, c.src, canvas);
    state.counters["first_ms"] = CpuMs() - t0;
  }
  Run(state, c);
  state.counters["peak_rss_MB"] = PeakRssMb();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EquatorialEverythingWithFullAsteroidList)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::temp_directory_path() /
                                ("zib-bench-aster-" + std::to_string(::getpid()) + ".bin"),
                            ec);
  }
} cleanup;

}  // namespace
}  // namespace zib

// The program draws its chart after Qt's application object exists, and so
// does every benchmark here.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  zib::RegisterCharts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
