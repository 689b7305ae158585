// The places kept between repaints: computed once per instant, computed
// afresh when the time, the site or a frame setting changes, and always the
// places a fresh computation gives.
#include "chart/chart_caches.h"

#include "chart/asteroids.h"

#include <functional>

#include "chart_fixture.h"

namespace zib::test {
namespace {

class ChartCachesTest : public ChartTest {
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

TEST_F(ChartCachesTest, ComputesEachBodyOncePerInstant) {
  SolarSystemPlaces cache;
  ExpectFreshPlaces(cache);
  EXPECT_EQ(cache.Computations(), 9u);
  ExpectFreshPlaces(cache);
  EXPECT_EQ(cache.Computations(), 9u) << "the same instant computed again";
}

TEST_F(ChartCachesTest, ComputesAfreshWhenTheInstantSiteOrFrameChanges) {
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
TEST_F(ChartCachesTest, RepaintsWithKeptCachesDrawWhatAFreshRepaintDraws) {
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

// The asteroid layer with its candidates kept: the first drawing at an
// instant, the same chart again, other charts at that instant (records not
// yet placed), and a new instant, a new limit or a new file: each draws what
// a drawing without kept candidates draws.
TEST_F(ChartCachesTest, KeptAsteroidsDrawWhatAFreshPassDraws) {
  const std::filesystem::path file = dir.path() / kAsterBinFileName;
  WriteSyntheticAsterBin(file, 6000);
  opt.IsStarName = true;
  AsteroidCandidates kept;
  struct Step {
    const char* what;
    double jd;
    double raDeg, decDeg;
    int zoom;
    int etcMag;
    bool readsTheFile;  // the whole file, or the kept candidates
  };
  const Step steps[] = {
      {"first drawing", kJd, 120, 20, 5, 14, true},
      {"the same chart", kJd, 120, 20, 5, 14, false},
      {"panned", kJd, 160, 0, 5, 14, false},
      {"zoomed in", kJd, 125, 22, 3, 14, false},
      {"back to the first", kJd, 120, 20, 5, 14, false},
      {"a day later", kJd + 1, 120, 20, 5, 14, true},
      {"fainter limit", kJd + 1, 120, 20, 5, 99, true},
      {"fainter limit again", kJd + 1, 120, 20, 5, 99, false},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    ctx.SetTime(false, st.jd);
    Equatorial(st.raDeg, st.decDeg, st.zoom);
    view.PrepareRepaint();
    opt.EtcMag = st.etcMag;
    const ChartScene s(ctx, view, opt);
    IChartFeedback fb;
    RecordingCanvas fresh(800, 600), withKept(800, 600);
    AsteroidPassStats freshStats, keptStats;
    ASSERT_TRUE(DrawAsteroids(s, fresh, file, fb, &freshStats));
    ASSERT_TRUE(DrawAsteroids(s, withKept, file, fb, &keptStats, &kept));
    EXPECT_GT(freshStats.drawn, 0u);
    EXPECT_EQ(keptStats.drawn, freshStats.drawn);
    EXPECT_TRUE(withKept.Ops() == fresh.Ops());
    EXPECT_EQ(keptStats.fromCandidates, !st.readsTheFile);
  }
  // A new file at the same instant is read again.
  WriteSyntheticAsterBin(file, 3000);
  const ChartScene s(ctx, view, opt);
  IChartFeedback fb;
  RecordingCanvas fresh(800, 600), withKept(800, 600);
  AsteroidPassStats keptStats;
  DrawAsteroids(s, fresh, file, fb);
  DrawAsteroids(s, withKept, file, fb, &keptStats, &kept);
  EXPECT_FALSE(keptStats.fromCandidates);
  EXPECT_EQ(keptStats.records, 3000u);
  EXPECT_TRUE(withKept.Ops() == fresh.Ops());
}

}  // namespace
}  // namespace zib::test
