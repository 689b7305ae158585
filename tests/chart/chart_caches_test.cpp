// The places kept between repaints: computed once per instant, computed
// afresh when the time, the site or a frame setting changes, and always the
// places a fresh computation gives.
#include "chart/chart_caches.h"

#include <functional>

#include "chart_fixture.h"

namespace zib::test {
namespace {

class SolarSystemPlacesTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    OpenBundled();
    Equatorial(83.8, 5, 5);
    view.PrepareRepaint();
  }
  // Every body through the cache and afresh: the same places.
  void ExpectFreshPlaces(SolarSystemPlaces& cache) {
    const ChartScene s(ctx, view, opt);
    BodyPlace a, b;
    cache.Sun(s, a);
    SunPlace(s, b);
    EXPECT_EQ(a.frame.ra, b.frame.ra);
    EXPECT_EQ(a.frame.dec, b.frame.dec);
    cache.Moon(s, a);
    MoonPlace(s, b);
    EXPECT_EQ(a.frame.ra, b.frame.ra);
    EXPECT_EQ(a.frame.dec, b.frame.dec);
    EXPECT_EQ(a.moonAge, b.moonAge);
    for (int i = 0; i < 7; ++i) {
      ASSERT_TRUE(cache.Planet(s, i, a));
      ASSERT_TRUE(PlanetPlace(s, i, b));
      EXPECT_EQ(a.frame.ra, b.frame.ra) << i;
      EXPECT_EQ(a.frame.dec, b.frame.dec) << i;
      EXPECT_EQ(a.magnitude, b.magnitude) << i;
      EXPECT_EQ(a.diameter, b.diameter) << i;
    }
  }
};

TEST_F(SolarSystemPlacesTest, ComputesEachBodyOncePerInstant) {
  SolarSystemPlaces cache;
  ExpectFreshPlaces(cache);
  EXPECT_EQ(cache.Computations(), 9u);
  ExpectFreshPlaces(cache);
  EXPECT_EQ(cache.Computations(), 9u) << "the same instant computed again";
}

TEST_F(SolarSystemPlacesTest, ComputesAfreshWhenTheInstantSiteOrFrameChanges) {
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"one second later", [this] { ctx.SetTime(false, kJd + 1.0 / 86400); }},
      {"another latitude",
       [this] {
         ctx.gLat = 43.0;
         ctx.InitSite();
         ctx.SetTime(false, kJd);
       }},
      {"another longitude",
       [this] {
         ctx.tLong = 140.0;
         ctx.InitSite();
         ctx.SetTime(false, kJd);
       }},
      {"another height",
       [this] {
         ctx.Hobs = 3000.0;
         ctx.InitSite();
       }},
      {"another pressure", [this] { ctx.AtPress = 800.0; }},
      {"apparent place", [this] { opt.EpochMode = true; }},
      {"full precision", [this] { opt.PrecMode = true; }},
      {"horizon map", [this] {
         Horizon(4);
         view.PrepareRepaint();
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    SolarSystemPlaces cache;
    ExpectFreshPlaces(cache);
    const size_t before = cache.Computations();
    c.apply();
    ExpectFreshPlaces(cache);
    EXPECT_EQ(cache.Computations(), before + 9);
    // Back to the start for the next change.
    ctx.gLat = kDefaultLatitude;
    ctx.tLong = kDefaultLongitude;
    ctx.Hobs = kDefaultHeight;
    ctx.AtPress = 1012.0;
    ctx.InitSite();
    ctx.SetTime(false, kJd);
    opt = ChartOptions{};
    Equatorial(83.8, 5, 5);
    view.PrepareRepaint();
  }
}

// A repaint with caches kept between repaints draws what a repaint without
// them draws, also after the time moved on.
TEST_F(SolarSystemPlacesTest, RepaintsWithKeptCachesDrawWhatAFreshRepaintDraws) {
  opt.IsStarName = true;
  ChartCaches caches;
  for (const double jd : {kJd, kJd, kJd + 0.5, kJd + 0.5, kJd + 30}) {
    SCOPED_TRACE(jd);
    ctx.SetTime(false, jd);
    auto draw = [&](ChartCaches* c) {
      RecordingCanvas rec(800, 600);  // each repaint from the canvas's first state
      src.caches = c;
      PaintChart(ctx, view, opt, rt, src, rec, &feedback);
      return rec.Ops();
    };
    const std::vector<DrawOp> fresh = draw(nullptr);
    const std::vector<DrawOp> kept = draw(&caches);
    ASSERT_EQ(kept.size(), fresh.size());
    for (size_t i = 0; i < kept.size(); ++i)
      ASSERT_TRUE(kept[i] == fresh[i]) << "op " << i << " " << kept[i].text << " (" << kept[i].x1 << ", " << kept[i].y1
                                       << ") instead of " << fresh[i].text << " (" << fresh[i].x1 << ", "
                                       << fresh[i].y1 << ")";
  }
}

}  // namespace
}  // namespace zib::test
