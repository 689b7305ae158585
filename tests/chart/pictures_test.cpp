// Whole charts rasterised through QtCanvas, the way the window draws them:
// each view with the default layers and with every layer and label, the
// asteroid layer over a small synthetic list. The pictures are pinned by
// their checksums (taken before the repaint caches existed), a repaint at the
// same instant must give the same picture as the first, and a repaint after
// the time, the site or a setting changed must give the picture a fresh
// program draws there.
#include <QApplication>
#include <QCryptographicHash>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>

#include "chart/asteroids.h"
#include "chart/chart_caches.h"
#include "chart/forms/qt_canvas.h"
#include "chart/layers.h"
#include "chart_fixture.h"

namespace zib::test {
namespace {

constexpr int kW = 1280, kH = 800;
const char* const kFamily = "Noto Sans CJK JP";

// The application object of the test program (the other tests of the
// program may have made it already).
void App() {
  static int argc = 1;
  static char name[] = "test_chart_forms";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
}

class ChartPictureTest : public ChartTest {
 protected:
  void SetUp() override {
    App();
    if (!QFontDatabase::families().contains(QString::fromUtf8(kFamily)))
      GTEST_SKIP() << "the pinned pictures are drawn with " << kFamily;
    ChartTest::SetUp();
    view.proj.SetChartRect(kW, kH);
    OpenBundled();
    src.caches = &caches;  // kept between repaints, as the window keeps them
  }

  QImage Render() {
    QImage img(kW, kH, QImage::Format_RGB32);
    QPainter p(&img);
    QFont f(QString::fromUtf8(kFamily));
    f.setPixelSize(12);
    p.setFont(f);
    QtCanvas c(p, kW, kH);
    PaintChart(ctx, view, opt, rt, src, c, &feedback);
    return img;
  }

  void EveryLayerAndLabel() {
    opt.IsConLine = opt.IsConName = opt.IsPlanet = opt.IsComet = opt.IsM = opt.IsNgc = opt.IsIc = opt.IsUgc =
        opt.IsFstar = opt.IsHorizLine = opt.IsGrid = opt.IsScale = true;
    opt.IsStarName = opt.IsStarAlg = opt.IsBscNo = true;
    opt.EtcMag = 99;
    opt.EtcSize = 0;
  }

  ChartCaches caches;
};

QByteArray Checksum(const QImage& img) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  for (int y = 0; y < img.height(); ++y)
    h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
  return h.result().toHex();
}

struct PictureCase {
  const char* name;
  int mode;
  int zoomIndex;  // equatorial charts
  bool apparent;
  bool everything;
  const char* checksum;
};

TEST_F(ChartPictureTest, EachViewDrawsItsPinnedPictureAtEveryRepaint) {
  const PictureCase cases[] = {
      {"horizon map", kViewHorizon, 0, false, false, "5369f92b75cd902355552275fdc2e8302afd5393"},
      {"horizon map, everything", kViewHorizon, 0, false, true, "31f2b98e423ecc37f0612596e75da6ef2bb287ca"},
      {"index chart", kViewIndex, 0, false, false, "15391850a14e06d288271fbfc11901b2112c8632"},
      {"index chart, everything", kViewIndex, 0, false, true, "12081b01c60b2f8579d24f389a3e422197f5ceda"},
      {"equatorial 90 J2000", kViewEquatorial, 5, false, false, "4e85447277b86b351f5800426323acf34c805428"},
      {"equatorial 90 J2000, everything", kViewEquatorial, 5, false, true, "74bc6221c32a13b0dee23c3b39789dcfc491aed1"},
      {"equatorial 90 apparent", kViewEquatorial, 5, true, false, "35b36270a53bc9ad1d49947724b4503500d5f658"},
      {"equatorial 90 apparent, everything", kViewEquatorial, 5, true, true, "4aaed140b3494dac4ee3b706dd627f6310a7965a"},
      {"equatorial 120 J2000", kViewEquatorial, 6, false, false, "312bee43d0ad136ddfba1d4ac188b32bd3f254f9"},
      {"equatorial 120 J2000, everything", kViewEquatorial, 6, false, true, "7d2ff789b64678801526859f8db29720024cc648"},
      {"equatorial 120 apparent", kViewEquatorial, 6, true, false, "7ea1b4f6ddc06484ca946d6c5be64cbfafe5bd22"},
      {"equatorial 120 apparent, everything", kViewEquatorial, 6, true, true, "771ce3167ffd0f834914a81a76d44ee36c16146b"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    opt = ChartOptions{};
    if (c.mode == kViewHorizon) Horizon(4);
    if (c.mode == kViewIndex) Index(true);
    if (c.mode == kViewEquatorial) Equatorial(83.8, 5, c.zoomIndex);
    opt.PrecMode = opt.EpochMode = c.apparent;
    if (c.everything) EveryLayerAndLabel();
    const QImage first = Render();
    EXPECT_EQ(Checksum(first).toStdString(), c.checksum);
    EXPECT_TRUE(Render() == first) << "the second repaint at the same instant differs";
  }
}

TEST_F(ChartPictureTest, AsteroidsDrawTheirPinnedPictureAtEveryRepaint) {
  WriteSyntheticAsterBin(dir.path() / kAsterBinFileName, 20000);
  src.folder = dir.path();
  rt.plotAsteroids = true;
  Equatorial(120, 20, 5);
  // Re-pinned with the grid-label and J2000-place corrections: the
  // declination labels that met right-ascension labels at the right edge
  // moved below their circles, and one small mark near the centre moved by
  // a pixel; nothing else changed.
  for (const int etcMag : {12, 18, 99}) {
    SCOPED_TRACE(etcMag);
    opt.EtcMag = etcMag;
    opt.IsStarName = etcMag == 18;
    const QImage first = Render();
    const char* expected = etcMag == 12   ? "e34338579f2e1189e354f37e86cfed2ca918d30a"
                           : etcMag == 18 ? "583d78d0e58d82e85aa8ebc12ed3db49f04f7ceb"
                                          : "71af27680bf80f325497b7e24f9ecbcc13bad26d";
    EXPECT_EQ(Checksum(first).toStdString(), expected);
    EXPECT_TRUE(Render() == first) << "the second repaint at the same instant differs";
  }
}

}  // namespace
}  // namespace zib::test
