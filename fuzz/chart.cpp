// The chart over fuzzed data files: the star files, the star names, the
// constellation lines, the deep-sky file, the comet elements and the
// planetary terms, drawn in every kind of view onto a recording canvas.
#include <cstdint>

#include "astro/context.h"
#include "catalog/catalog_files.h"
#include "chart/chart_options.h"
#include "chart/painter.h"
#include "chart/recording_canvas.h"
#include "chart/scene.h"
#include "chart/view.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), 8);
  const auto& dir = fuzz::Scratch();
  const char* names[] = {kBstarFileName, kFstarFileName,    kStarNameFileName, kConLineFileName,
                         kNonStellFileName, kCometElmFileName, "Vsop.trm",        "Aster.bin"};
  for (size_t i = 0; i < 8; ++i) fuzz::Write(dir / names[i], parts[i]);
  TAaContext ctx;
  ctx.SetTime(false, 2460691.0);
  CatalogFiles files;
  files.Open(dir);
  ChartSources src;
  src.files = &files;
  src.folder = dir;
  ctx.OpenPlanetTerms((dir / "Vsop.trm").string());
  ChartOptions opt;
  opt.IsStarName = opt.IsStarAlg = opt.IsConName = opt.IsComet = opt.IsM = opt.IsNgc = opt.IsIc = opt.IsUgc = true;
  opt.IsBscNo = opt.IsFstar = opt.IsHorizLine = true;
  ChartRuntime rt;
  RecordingCanvas canvas(640, 480);
  ChartView view;
  view.proj.SetChartRect(640, 480);
  struct {
    int mode;
    double ra, dec;
    int zoom;
  } views[] = {{kViewEquatorial, 90, 20, 4}, {kViewEquatorial, 0, 89, 0}, {kViewHorizon, 0, 0, 0}, {kViewIndex, 0, 0, 0}};
  for (const auto& v : views) {
    view.viewMode = v.mode;
    view.proj.alpha0 = v.ra * kDegToRad;
    view.proj.delta0 = v.dec * kDegToRad;
    view.zoomIndex = v.zoom;
    canvas.Clear();
    PaintChart(ctx, view, opt, rt, src, canvas);
  }
  files.Close();
  return 0;
}
