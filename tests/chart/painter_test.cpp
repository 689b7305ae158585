// The chart's layers drawn onto a recording canvas.
#include <climits>
#include <limits>
#include <random>

#include "astro/calendar.h"
#include "astro/orbit.h"
#include "catalog/hipparcos.h"
#include "chart/asteroids.h"
#include "chart/draw.h"
#include "chart/layers.h"
#include "chart_fixture.h"

namespace zib::test {
namespace {

// ------------------------------------------------------------ star symbols

TEST_F(ChartTest, PoleAtTheCentreShowsStarsAtEveryRightAscension) {
  WriteStars(dir.path() / "Bstar.dat",
             {Star(1, 0, 80, 100), Star(2, 120, 80, 100), Star(3, 240, 80, 100), Star(4, 60, 60, 100)});
  OpenOwn();
  opt.IsGrid = false;
  opt.IsPlanet = false;
  Equatorial(0, 90, 3);
  Paint();
  EXPECT_TRUE(view.proj.poleInView);
  const auto circles = Circles(opt.StarCol, true);
  ASSERT_EQ(circles.size(), 3u);  // the star 30° from the pole lies outside the 30° chart
  for (int k = 0; k < 3; ++k) {
    const Pixel p = At(120.0 * k, 80);
    EXPECT_EQ(circles[k].x, p.x) << k;
    EXPECT_EQ(circles[k].y, p.y) << k;
    EXPECT_EQ(circles[k].r, 5) << k;  // 1.00 mag: k = 1, radius 6 − 1
  }
}

TEST_F(ChartTest, RegionAcrossZeroHoursKeepsBothSides) {
  WriteStars(dir.path() / "Bstar.dat", {Star(1, 359, 0, 300), Star(2, 1, 0, 300), Star(3, 180, 0, 300)});
  OpenOwn();
  opt.IsPlanet = false;
  Equatorial(0, 0, 3);
  Paint();
  EXPECT_GT(view.proj.alphaMin, view.proj.alphaMax);
  const auto circles = Circles(opt.StarCol, true);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].x, At(359, 0).x);
  EXPECT_EQ(circles[1].x, At(1, 0).x);
  EXPECT_LT(circles[1].x, circles[0].x);  // east to the left
}

TEST_F(ChartTest, HorizonMapDrawsStarsDownTo450AsADot) {
  // North of the zenith on the meridian, so inside the window facing north.
  const double lst = ctx.LocalSidereal * kRadToDeg;
  WriteStars(dir.path() / "Bstar.dat", {Star(1, lst, 45, 450), Star(2, lst, 55, 451), Star(3, lst, 65, 100)});
  OpenOwn();
  opt.IsGrid = false;
  opt.IsPlanet = false;
  Horizon(0);
  Paint();
  const auto stars = Ops(DrawOp::kEllipse, opt.StarCol);
  ASSERT_EQ(stars.size(), 2u);
  // 4.50 mag: radius 5 − max(5, 1) = 0, the box of one pixel.
  EXPECT_EQ(stars[0].x2 - stars[0].x1, 1);
  EXPECT_EQ(stars[0].y2 - stars[0].y1, 1);
  EXPECT_TRUE(stars[0].solidBrush);
  // 1.00 mag: radius 4.
  EXPECT_EQ(stars[1].x2 - stars[1].x1, 9);
}

TEST_F(ChartTest, SiriusIsRadiusSixOnTheEquatorialChartAndFourOnTheHorizonMap) {
  OpenBundled();
  StarRecord sirius;
  files.ForEachStar(StarFile::kBstar, [&](const StarRecord& r) {
    if (r.number == 2491) sirius = r;
  });
  ASSERT_EQ(sirius.number, 2491);
  ASSERT_EQ(StarSizeClass(sirius.mag100), 0);

  Equatorial(sirius.ra * kRadToDeg, sirius.dec * kRadToDeg, 3);
  Paint();
  ChartScene eq(ctx, view, opt);
  const EquPos f = eq.StarFrame(sirius);
  Pixel p;
  view.proj.ProjectEquatorial(f.ra, f.dec, p.x, p.y);
  bool found = false;
  for (const DrawOp& op : Ops(DrawOp::kEllipse, opt.StarCol)) {
    if (op.x1 == p.x - 6 && op.y1 == p.y - 6 && op.x2 == p.x + 7 && op.y2 == p.y + 7 && op.solidBrush &&
        op.brush == ColourOf(opt.StarCol))
      found = true;
  }
  EXPECT_TRUE(found) << "no radius-6 disc at " << p.x << "," << p.y;

  Horizon(3);  // south-east: Sirius is up at this instant
  Paint();
  ChartScene hz(ctx, view, opt);
  const EquPos h = hz.StarHorizontal(sirius);
  ASSERT_TRUE(hz.CullHorizontal(h.ra, h.dec, p)) << h.ra * kRadToDeg << " " << h.dec * kRadToDeg;
  found = false;
  for (const DrawOp& op : Ops(DrawOp::kEllipse, opt.StarCol))
    if (op.x1 == p.x - 4 && op.y1 == p.y - 4 && op.x2 == p.x + 5 && op.y2 == p.y + 5) found = true;
  EXPECT_TRUE(found);
}

TEST(ChartSymbols, StarRadiiByViewAndCatalogue) {
  struct Case {
    int mode, mag100, radius;
  } cases[] = {
      {kViewEquatorial, -146, 6}, {kViewEquatorial, 49, 6},  {kViewEquatorial, 50, 5}, {kViewEquatorial, 550, 0},
      {kViewEquatorial, 900, 0},  {kViewHorizon, -146, 4},   {kViewHorizon, 149, 4},   {kViewHorizon, 150, 3},
      {kViewHorizon, 450, 0},     {kViewIndex, 400, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(BrightStarRadius(c.mode, c.mag100), c.radius) << c.mode << " " << c.mag100;
  // Hipparcos 6 − n/2 and GSC 7 − n/2, n rounded and at least 2, radius at least 1.
  EXPECT_EQ(ExternalStarRadius(-1.5, 6), 5);
  EXPECT_EQ(ExternalStarRadius(4.49, 6), 4);
  EXPECT_EQ(ExternalStarRadius(4.5, 6), 4);  // n = 5
  EXPECT_EQ(ExternalStarRadius(10.4, 6), 1);
  EXPECT_EQ(ExternalStarRadius(10.4, 7), 2);
  EXPECT_EQ(ExternalStarRadius(999, 7), 1);
  EXPECT_EQ(ExternalStarRadius(std::nan(""), 6), 1);
}

TEST_F(ChartTest, EachRepaintChoosesTheKindForItsZoom) {
  OpenOwn();
  Index(true);
  Paint();
  // From the index chart (220°) straight to 60° at δ0 = 45°: pseudo-conic
  // already on the first repaint.
  Equatorial(30, 45, 4);
  Paint();
  EXPECT_EQ(view.proj.kind, kProjPseudoConic);
  for (int zoom : {5, 6}) {
    view.zoomIndex = zoom;
    Paint();
    EXPECT_EQ(view.proj.kind, kProjPolar) << zoom;
  }
  Equatorial(30, 60.1, 0);
  Paint();
  EXPECT_EQ(view.proj.kind, kProjPolar);
  Equatorial(30, -20, 6);
  Paint();
  EXPECT_EQ(view.proj.kind, kProjCylindrical);
}

// -------------------------------------------------------- constellations

TEST_F(ChartTest, EquatorialFiguresDrawTheSegmentsWithAnEndInside) {
  WriteStars(dir.path() / "ConLine.dat",
             {Star(1, 0, 0, 100, "", kFigureStart), Star(2, 5, 5, 100), Star(3, 40, 0, 100),  // in, in, out
              Star(4, 100, 0, 100, "", kFigureStart), Star(5, 110, 0, 100),                  // all outside
              Star(6, 320, 0, 100, "", kFigureStart), Star(7, 330, 0, 100), Star(8, 355, 0, 100),
              Star(9, 350, 5, 100)});
  OpenOwn();
  opt.IsGrid = false;
  opt.IsPlanet = false;
  Equatorial(0, 0, 3);
  Paint();
  std::vector<std::array<int, 4>> lines;
  for (const DrawOp& op : Ops(DrawOp::kLine, opt.StarCol)) lines.push_back({op.x1, op.y1, op.x2, op.y2});
  const Pixel a = At(0, 0), b = At(5, 5), c = At(40, 0), g = At(330, 0), h = At(355, 0), i = At(350, 5);
  const std::vector<std::array<int, 4>> expected = {
      {a.x, a.y, b.x, b.y}, {b.x, b.y, c.x, c.y}, {g.x, g.y, h.x, h.y}, {h.x, h.y, i.x, i.y}};
  EXPECT_EQ(lines, expected);
  // The figure that lies wholly outside leaves no trace, not even a move.
  int moves = 0;
  for (const DrawOp& op : Ops(DrawOp::kMove, opt.StarCol)) {
    const Pixel far = At(100, 0);
    if (op.x1 == far.x && op.y1 == far.y) ++moves;
  }
  EXPECT_EQ(moves, 0);
}

TEST_F(ChartTest, HorizonFiguresSkipFaintVerticesButKeepTheirStartFlag) {
  const double lst = ctx.LocalSidereal * kRadToDeg;
  auto figure = [&](uint8_t faintFlag) {
    return std::vector<StarRecord>{Star(1, lst, 45, 100, "", kFigureStart), Star(2, lst + 10, 50, 100),
                                   Star(3, lst + 20, 50, 600, "", faintFlag), Star(4, lst + 30, 50, 100)};
  };
  opt.IsGrid = false;
  opt.IsPlanet = false;
  Horizon(0);
  WriteStars(dir.path() / "ConLine.dat", figure(kFigureStart));
  OpenOwn();
  Paint();
  EXPECT_EQ(Ops(DrawOp::kLine, opt.StarCol).size(), 1u);  // the faint vertex began a new figure
  files.Close();
  WriteStars(dir.path() / "ConLine.dat", figure(0));
  OpenOwn();
  Paint();
  EXPECT_EQ(Ops(DrawOp::kLine, opt.StarCol).size(), 2u);  // a line passes over the faint vertex
}

// ----------------------------------------------------------- deep sky

TEST(ChartDeepSky, FiltersByViewMagnitudeSizeTypeAndClass) {
  struct Case {
    const char* what;
    int mode;
    DeepSkyRecord d;
    int etcMag, etcSize;
    bool passes;
  } cases[] = {
      {"known, bright, large", kViewEquatorial, DeepSky("N1", 1, 1, "OC", 80, 100), 18, 1, true},
      {"too faint", kViewEquatorial, DeepSky("N1", 1, 1, "OC", 181, 100), 18, 1, false},
      {"too small", kViewEquatorial, DeepSky("N1", 1, 1, "OC", 80, 9), 18, 1, false},
      {"unknown magnitude", kViewEquatorial, DeepSky("N1", 1, 1, "OC", 999, 100), 18, 1, false},
      {"unknown magnitude, no limit", kViewEquatorial, DeepSky("N1", 1, 1, "OC", 999, 100), 99, 1, true},
      {"unknown size", kViewEquatorial, DeepSky("N1", 1, 1, "OC", 80, 9999), 18, 1, false},
      {"unknown size, no limit", kViewEquatorial, DeepSky("N1", 1, 1, "OC", 80, 9999), 18, 0, true},
      {"unusual type", kViewEquatorial, DeepSky("N1", 1, 1, "*", 80, 100), 18, 1, false},
      {"unusual type, EtcMag 99", kViewEquatorial, DeepSky("N1", 1, 1, "D*", 80, 100), 99, 1, true},
      {"unusual type, EtcSize 0", kViewEquatorial, DeepSky("N1", 1, 1, "Ast", 80, 100), 18, 0, true},
      {"horizon: unknown magnitude", kViewHorizon, DeepSky("M1", 1, 1, "Nb", 999, 100), 99, 0, false},
      {"horizon: unknown size", kViewHorizon, DeepSky("M1", 1, 1, "Nb", 80, 9999), 99, 0, false},
      {"horizon: unusual type", kViewHorizon, DeepSky("M1", 1, 1, "*", 80, 100), 99, 0, false},
      {"horizon: usual", kViewHorizon, DeepSky("M1", 1, 1, "Nb", 80, 100), 18, 1, true},
      {"extreme limits pass all", kViewEquatorial, DeepSky("N1", 1, 1, "Gx", 32000, -32000), INT_MAX, INT_MIN, true},
      {"extreme limits pass none", kViewEquatorial, DeepSky("N1", 1, 1, "Gx", -32000, 32000), INT_MIN, INT_MAX, false},
  };
  for (const Case& c : cases) {
    ChartOptions o;
    o.EtcMag = c.etcMag;
    o.EtcSize = c.etcSize;
    EXPECT_EQ(DeepSkyPasses(c.d, c.mode, o), c.passes) << c.what;
  }
  // The class switches.
  ChartOptions o;
  for (const char* t : {"Gx", "OC", "Gb", "Nb", "C+N", "Pl"}) {
    const DeepSkyRecord d = DeepSky("N1", 1, 1, t, 80, 100);
    o = ChartOptions{};
    EXPECT_TRUE(DeepSkyPasses(d, kViewEquatorial, o)) << t;
    o.IsGx = o.IsOc = o.IsGb = o.IsNb = o.IsPl = false;
    EXPECT_FALSE(DeepSkyPasses(d, kViewEquatorial, o)) << t;
  }
  // Which sections each view draws.
  o = ChartOptions{};
  o.IsM = o.IsNgc = o.IsIc = o.IsUgc = true;
  EXPECT_EQ(DeepSkySections(kViewEquatorial, o).size(), 3u);  // NGC holds the Messier objects again
  o.IsGx = false;
  EXPECT_EQ(DeepSkySections(kViewEquatorial, o).size(), 2u);  // no UGC without galaxies
  EXPECT_EQ(DeepSkySections(kViewHorizon, o).size(), 1u);     // Messier only
  EXPECT_EQ(DeepSkySections(kViewIndex, o).front().first, kMessierSection.first);
}

TEST_F(ChartTest, UgcNeedsTheGalaxiesAndGalaxiesTakeTheirColour) {
  WriteDeepSky(dir.path() / "NonStell.dat",
               {{13336 + 100, DeepSky("U100", 10, 20, "Gx", 140, 20)},
                {111, DeepSky("N1", 12, 20, "OC", 999, 50)},
                {7951, DeepSky("I1", 8, 20, "*", 120, 10)},
                {7952, DeepSky("I2", 0, 0, "Gx", 120, 10)}});
  OpenOwn();
  opt.IsGrid = opt.IsPlanet = opt.IsConLine = false;
  opt.IsUgc = opt.IsNgc = opt.IsIc = true;
  opt.IsStarName = true;
  opt.GxCol = 13;
  Equatorial(10, 20, 3);
  Paint();
  auto squares = Ops(DrawOp::kRectangle);
  ASSERT_EQ(squares.size(), 1u);
  const Pixel u = At(10, 20);
  EXPECT_EQ(squares[0].x1, u.x - 3);
  EXPECT_EQ(squares[0].y2, u.y + 3);
  EXPECT_EQ(squares[0].pen, ColourOf(13));
  EXPECT_FALSE(squares[0].solidBrush);
  EXPECT_TRUE(HasText("U100"));

  opt.IsGx = false;  // UGC is not drawn, whatever IsUgc says
  Paint();
  EXPECT_TRUE(Ops(DrawOp::kRectangle).empty());

  opt.IsGx = true;
  opt.EtcMag = 99;  // unknown magnitudes and unusual types come in
  Paint();
  squares = Ops(DrawOp::kRectangle);
  ASSERT_EQ(squares.size(), 3u);  // N1, I1, U100 (I2 has no position)
  EXPECT_EQ(squares[0].pen, ColourOf(opt.NgcIcCol));
}

// ------------------------------------------------- Hipparcos and GSC layers

TEST_F(ChartTest, GscAtZoomOneReplacesGridLinesAndStars) {
  OpenBundled();
  src.folder = dir.path();  // the work files are written here, not beside the data
  opt.FStarCatID = 2;
  opt.IsFstar = true;
  opt.IsBscNo = true;
  Equatorial(83.8, -5.4, 1);
  Paint();
  EXPECT_TRUE(Ops(DrawOp::kLine, opt.GridCol).empty());
  EXPECT_TRUE(Ops(DrawOp::kLine, opt.StarCol).empty());
  EXPECT_TRUE(Circles(opt.StarCol, true).empty());
  EXPECT_EQ(panels, std::vector<std::string>{std::string("3:") + kWorkFileOpenFailed});

  // One star in the work file, at the centre.
  GscStar g;
  g.ra = 83.8;
  g.dec = -5.4;
  g.region = 123;
  g.number = 456;
  g.mag = 10.4f;
  std::string bytes(kGscTmpRecordSize, '\0');
  EncodeGscTmp(g, reinterpret_cast<unsigned char*>(bytes.data()));
  WriteFile(dir.path() / kGscWorkFileName, bytes);
  Paint();
  const auto circles = Circles(opt.StarCol, true);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].r, 2);  // 7 − 10 / 2
  EXPECT_NEAR(circles[0].x, view.proj.centerX, 1);
  EXPECT_TRUE(HasText("GSC0123-00456"));

  view.zoomIndex = 2;  // the own star files again, with grid and figures
  Paint();
  EXPECT_FALSE(Ops(DrawOp::kLine, opt.GridCol).empty());
  EXPECT_FALSE(Ops(DrawOp::kLine, opt.StarCol).empty());

  view.zoomIndex = 1;
  opt.FStarCatID = 0;  // "Fstar.dat" is one of the own files
  Paint();
  EXPECT_FALSE(Ops(DrawOp::kLine, opt.GridCol).empty());
}

TEST_F(ChartTest, HipparcosLayerReadsTheWorkFile) {
  OpenBundled();
  src.folder = dir.path();
  opt.FStarCatID = 1;
  opt.IsFstar = true;
  opt.IsBscNo = true;
  HipRecord h;
  h.hip = 26311;
  h.ra = 84.05;
  h.dec = -1.2;
  h.vmag = 1.69;
  std::string bytes(kHipTmpRecordSize, '\0');
  EncodeHipTmp(h, reinterpret_cast<unsigned char*>(bytes.data()));
  WriteFile(dir.path() / kHipWorkFileName, bytes);
  Equatorial(84.05, -1.2, 0);
  Paint();
  const auto circles = Circles(opt.StarCol, true);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].r, 5);  // n = 2: 6 − 1
  EXPECT_TRUE(HasText("HIP26311"));
}

// ------------------------------------------------------------ status

TEST_F(ChartTest, StatusTextAndMenuStatesByView) {
  OpenOwn();
  opt.BackCol = 4;
  rt.synchronised = true;
  Horizon(4);
  ChartPaintResult r = Paint();
  // 2025 Jan 15 12h UT, 15.56 days after the new moon of 2024 Dec 30 22:27 UT.
  EXPECT_EQ(r.panel0, "地平図(南) 月齢(15.6)");
  EXPECT_TRUE(r.setPanel0 && r.enableSyncCommands);
  EXPECT_FALSE(r.plotAstorbEnabled || r.deliverEnabled);
  EXPECT_EQ(canvas.Ops().front().kind, DrawOp::kFill);
  EXPECT_EQ(canvas.Ops().front().brush, ColourOf(4));
  EXPECT_EQ(r.windowColour, ColourOf(4));
  opt.IsPlanet = false;
  EXPECT_EQ(Paint().panel0, "地平図(南)");

  Index(false);
  r = Paint();
  EXPECT_EQ(r.panel0, "索引図（南）");
  EXPECT_EQ(r.moveNorthEnabled, std::optional<bool>(true));
  EXPECT_EQ(r.moveSouthEnabled, std::optional<bool>(false));
  Index(true);
  EXPECT_EQ(Paint().panel0, "索引図（北）");

  Equatorial(0, 0, 3);
  r = Paint();
  EXPECT_FALSE(r.setPanel0);
  EXPECT_TRUE(r.plotAstorbEnabled && r.deliverEnabled);
  EXPECT_FALSE(r.moveNorthEnabled.has_value());
}

// --------------------------------------------------- Sun, Moon, planets

TEST_F(ChartTest, MoonSunAndPlanetsWithTheirLabels) {
  OpenBundled();
  opt.IsStarName = true;
  opt.IsGrid = false;
  // Mars near opposition: centre the chart on it.
  BodyPlace mars;
  view.viewMode = kViewEquatorial;
  ASSERT_TRUE(PlanetPlace(ChartScene(ctx, view, opt), 2, mars));
  Equatorial(mars.frame.ra * kRadToDeg, mars.frame.dec * kRadToDeg, 4);
  Paint();
  bool marsDisc = false;
  for (const Circle& c : Circles(opt.PlanetCol, true))
    if (c.r == 5 && std::abs(c.x - view.proj.centerX) <= 1 && std::abs(c.y - view.proj.centerY) <= 1) marsDisc = true;
  EXPECT_TRUE(marsDisc);
  EXPECT_TRUE(HasText("火星"));
  EXPECT_TRUE(HasText("衝"));  // the opposition point is a few degrees away
  opt.LangMode = 1;
  Paint();
  EXPECT_TRUE(HasText("Mars"));
  EXPECT_TRUE(HasText("Opps."));
}

TEST(ChartTrace, TimeLabelsByStepUnitWithCarries) {
  // 2025-01-15 12:34:56.6 UT is 21:34:56.6 at +9 h.
  const double jd = kJd + (34 * 60 + 56.6) / 86400.0;
  EXPECT_EQ(TraceTimeLabel(jd, 9, kStepSeconds), "34:57");
  EXPECT_EQ(TraceTimeLabel(jd, 9, kStepMinutes), "21:34");
  EXPECT_EQ(TraceTimeLabel(jd, 9, kStepHours), "21:34");
  EXPECT_EQ(TraceTimeLabel(jd, 9, kStepDays), "01/15");
  // 23:59:59.6 local rounds into the next day.
  const double late = kJd + (2 * 3600 + 59 * 60 + 59.6) / 86400.0;
  EXPECT_EQ(TraceTimeLabel(late, 9, kStepMinutes), "00:00");
  EXPECT_EQ(TraceTimeLabel(late, 9, kStepDays), "01/16");
  EXPECT_EQ(TraceTimeLabel(late, 9, kStepSeconds), "00:00");
  const double newYear = 2460676.5 - 9 / 24.0 - 0.3 / 86400;  // 2024-12-31 23:59:59.7 local
  EXPECT_EQ(TraceTimeLabel(newYear, 9, kStepDays), "01/01");
}

TEST_F(ChartTest, TraceDrawsTracedObjectsAtEachStepAndRestoresTheTime) {
  OpenBundled();
  opt.IsStarName = true;
  opt.IsGrid = false;
  BodyPlace moon;
  view.viewMode = kViewEquatorial;
  MoonPlace(ChartScene(ctx, view, opt), moon);
  Equatorial(moon.frame.ra * kRadToDeg, moon.frame.dec * kRadToDeg, 5);
  rt.trace.on = true;
  rt.trace.count = 3;
  rt.trace.objects = {};
  rt.trace.objects[kTraceMoon] = true;
  rt.trace.line = true;
  rt.trace.timeStep = 1.0 / 24;
  rt.trace.stepUnit = kStepHours;
  Paint();
  EXPECT_EQ(ctx.JdUT, kJd);
  const auto discs = Circles(opt.PlanetCol, true);
  ASSERT_EQ(discs.size(), 3u);  // the Moon three times, nothing else
  for (const Circle& c : discs) EXPECT_EQ(c.r, 6);
  EXPECT_TRUE(HasText("月"));
  EXPECT_TRUE(HasText("22:00"));
  EXPECT_TRUE(HasText("23:00"));
  EXPECT_FALSE(HasText("太陽"));
  EXPECT_FALSE(HasText("衝"));
  int joins = 0;
  for (const DrawOp& op : Ops(DrawOp::kLine, opt.PlanetCol))
    if (op.x1 == discs[0].x && op.y1 == discs[0].y && op.x2 == discs[1].x && op.y2 == discs[1].y) ++joins;
  EXPECT_EQ(joins, 1);
  // The Moon moves east: its second position lies left of the first.
  EXPECT_LT(discs[1].x, discs[0].x);

  // On the horizon map a traced Moon is one pixel smaller, and the stars
  // are left out.
  Horizon(2);
  Paint();
  for (const Circle& c : Circles(opt.PlanetCol, true)) EXPECT_EQ(c.r, 5);
  EXPECT_TRUE(Circles(opt.StarCol, true).empty());
}

// ------------------------------------------------------------ comets

TEST_F(ChartTest, CometsAndTheirConversionErrors) {
  const std::string good =
      "2P              2017 03 10.03668  0.3359495 0.8483395 186.54728 334.56778  11.78142 15.4   0.0";
  const std::string bad =
      "1P              1986 xx 09.89532  0.5859781 0.9671429 111.33249  58.42008 162.26269  5.5  13.6";
  WriteFile(dir.path() / "Comet.elm", "; comets\r\n" + bad + "\r\n" + good + "\r\nshort line\r\n");
  OpenOwn();
  opt.IsComet = true;
  opt.IsStarName = true;
  opt.EtcMag = 99;
  opt.IsPlanet = false;
  OrbitElements el;
  ASSERT_TRUE(CometRecordFromText(good, el));
  view.viewMode = kViewEquatorial;
  BodyPlace b;
  ASSERT_TRUE(MinorBodyPlace(ChartScene(ctx, view, opt), el, b));
  Equatorial(b.frame.ra * kRadToDeg, b.frame.dec * kRadToDeg, 3);
  Paint();
  const auto rings = Circles(opt.CometCol, false);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].r, 4);
  EXPECT_NEAR(rings[0].x, view.proj.centerX, 1);
  EXPECT_TRUE(HasText("2P"));
  EXPECT_TRUE(HasText(MagnitudeLabel(b.magnitude)));
  EXPECT_EQ(panels, std::vector<std::string>{std::string("3:") + kCometConvertError});
  // A magnitude limit brighter than the comet hides it.
  opt.EtcMag = static_cast<int>(std::floor(b.magnitude)) - 1;
  Paint();
  EXPECT_TRUE(Circles(opt.CometCol, false).empty());
}

// ---------------------------------------------------- telescope marker

TEST_F(ChartTest, TelescopeFieldCircleOnlyWhenLargerThanSixteenPixels) {
  OpenOwn();
  opt.IsGrid = false;
  opt.IsPlanet = false;
  opt.IsStarName = true;
  rt.connected = true;
  rt.telescope = TelescopePosition{83.8 * kDeg, -5.4 * kDeg};
  auto reticleLeft = [&](int g) {
    const Pixel p = At(83.8, -5.4);
    for (const DrawOp& op : Ops(DrawOp::kLine, opt.CometCol))
      if (op.x1 == p.x - 3 * g && op.y1 == p.y && op.x2 == p.x - 2 * g && op.y2 == p.y) return true;
    return false;
  };
  Equatorial(83.8, -5.4, 3);  // 60′ is about 27 pixels: radius 14
  Paint();
  EXPECT_TRUE(Circles(opt.CometCol, false).empty());
  EXPECT_TRUE(reticleLeft(8));
  Equatorial(83.8, -5.4, 2);  // 60′ is 80 pixels: radius 40
  Paint();
  const auto rings = Circles(opt.CometCol, false);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].r, 40);
  EXPECT_TRUE(HasText("D60'"));
  EXPECT_TRUE(reticleLeft(5));
  // The CCD frame when no field circle is set.
  opt.ScopeScale = 0;
  Paint();
  const auto frames = Ops(DrawOp::kRectangle, opt.CometCol);
  ASSERT_EQ(frames.size(), 1u);
  const Pixel p = At(83.8, -5.4);
  EXPECT_EQ(frames[0].x1, p.x - 16);  // 24′ → 32 px → half 16
  EXPECT_EQ(frames[0].y1, p.y - 12);  // 18′ → 24 px → half 12
  EXPECT_TRUE(reticleLeft(8));
}

// ------------------------------------------------------------ grids

TEST(ChartGrid, LabelFormats) {
  EXPECT_EQ(AzimuthLabel(0), "  0ﾟ");
  EXPECT_EQ(AzimuthLabel(270), "270ﾟ");
  EXPECT_EQ(AltitudeLabel(0), "+0ﾟ");
  EXPECT_EQ(AltitudeLabel(30), "+30ﾟ");
  EXPECT_EQ(RaGridLabel(90, false), "06h");
  EXPECT_EQ(RaGridLabel(91, true), "04m");
  EXPECT_EQ(RaGridLabel(105, true), "07h");
  EXPECT_EQ(DecGridLabel(-5), "-05d");
  EXPECT_EQ(DecGridLabel(0), "+00d");
  EXPECT_EQ(EquatorialGridSpacing(2, 79 * kDeg).raDeg, 1);
  EXPECT_EQ(EquatorialGridSpacing(2, 80 * kDeg).raDeg, 15);
  EXPECT_EQ(EquatorialGridSpacing(3, 0).decDeg, 10);
}

TEST_F(ChartTest, GridDashesStayInsideTheChart) {
  OpenOwn();
  opt.IsPlanet = false;
  for (int zoom : {0, 2, 5, 6}) {
    for (double dec : {0.0, 45.0, 89.0, 90.0, -60.0}) {
      Equatorial(10, dec, zoom);
      Paint();
      const auto dashes = Ops(DrawOp::kLine, opt.GridCol);
      // (A 1° field on the pole lies between the points of its 10° grid.)
      if (!(zoom == 0 && dec == 90.0)) {
        EXPECT_FALSE(dashes.empty()) << zoom << " " << dec;
      }
      for (const DrawOp& op : dashes) {
        ASSERT_TRUE(view.proj.InRect(op.x1, op.y1)) << zoom << " " << dec;
      }
    }
  }
  Horizon(0);
  Paint();
  EXPECT_FALSE(Ops(DrawOp::kLine, opt.GridCol).empty());
  EXPECT_TRUE(HasText("+80ﾟ"));
  Index(true);
  Paint();
  EXPECT_FALSE(Ops(DrawOp::kEllipse, opt.GridCol).empty());
  EXPECT_TRUE(HasText(" 6h"));
  EXPECT_TRUE(HasText("18h"));
}

TEST_F(ChartTest, GridLabelsNeverOverprintEachOther) {
  // Across centres and fields of the equatorial chart, no two grid labels
  // share pixels (a label taken as 7 pixels a character by 12, the window's
  // font); where the right-ascension and declination labels meet at the
  // chart's edge the declination label gives way.
  OpenOwn();
  opt.IsPlanet = false;
  opt.IsScale = true;
  struct Box { int x1, y1, x2, y2; std::string text; };
  int labels = 0;
  for (int zoom : {3, 4, 5}) {
    for (int ra = 0; ra < 360; ra += 15) {
      for (int dec : {-60, -30, 0, 30, 60}) {
        Equatorial(ra, dec, zoom);
        Paint();
        std::vector<Box> boxes;
        for (const DrawOp& op : Ops(DrawOp::kText, opt.ScalCol)) {
          const int w = 7 * static_cast<int>(op.text.size());
          boxes.push_back({op.x1, op.y1, op.x1 + w, op.y1 + 12, op.text});
        }
        labels += static_cast<int>(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
          for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            const bool overlap = a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
            EXPECT_FALSE(overlap) << zoom << " " << ra << " " << dec << ": \"" << a.text << "\" at " << a.x1 << ","
                                  << a.y1 << " and \"" << b.text << "\" at " << b.x1 << "," << b.y1;
          }
        }
      }
    }
  }
  EXPECT_GT(labels, 0);
}

// ---------------------------------------------- the quick cull is safe

TEST_F(ChartTest, TheQuickTestNeverLosesAVisibleStar) {
  std::mt19937 rng(2025);
  std::uniform_real_distribution<double> ra(0, kTwoPi), sinDec(-1, 1), pm(-1e-3, 1e-3);
  std::vector<StarRecord> stars(5000);
  for (StarRecord& s : stars) {
    s.ra = ra(rng);
    s.dec = std::asin(sinDec(rng));
    s.pmRa = pm(rng);
    s.pmDec = pm(rng);
  }
  size_t visible = 0;
  for (double jd : {kJd, 2378496.5 /* 1800 */, 2524593.5 /* 2200 */}) {
    ctx.SetTime(false, jd);
    for (bool apparent : {false, true}) {
      opt.EpochMode = apparent;
      opt.PrecMode = apparent;
      for (int zoom : {0, 3, 6}) {
        for (double dec : {0.0, 50.0, 89.5, -75.0}) {
          Equatorial(123, dec, zoom);
          view.PrepareRepaint();
          const ChartScene s(ctx, view, opt);
          for (const StarRecord& r : stars) {
            const EquPos f = s.StarFrame(r);
            Pixel a, b;
            const bool full = s.Cull(f.ra, f.dec, a);
            visible += full;
            if (full) {
              ASSERT_TRUE(s.CullStar(r, b)) << jd << " " << apparent << " " << zoom << " " << dec;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(visible, 500u);
}

// --------------------------------------------------- bad settings, no data

TEST_F(ChartTest, BadSettingsAndMissingFilesNeverBreakTheChart) {
  struct Bad {
    const char* what;
    void (*apply)(ChartOptions&, ChartView&, ChartRuntime&);
  } bads[] = {
      {"colours below the table",
       [](ChartOptions& o, ChartView&, ChartRuntime&) {
         o.StarCol = o.PlanetCol = o.CometCol = o.AsterCol = o.NgcIcCol = o.GxCol = o.ConNameCol = o.BackCol =
             o.GridCol = o.ScalCol = -7;
       }},
      {"colours above the table",
       [](ChartOptions& o, ChartView&, ChartRuntime&) {
         o.StarCol = o.PlanetCol = o.CometCol = o.AsterCol = o.NgcIcCol = o.GxCol = o.ConNameCol = o.BackCol =
             o.GridCol = o.ScalCol = 1000;
       }},
      {"zoom index beyond the table", [](ChartOptions&, ChartView& v, ChartRuntime&) { v.zoomIndex = 42; }},
      {"zoom index below the table", [](ChartOptions&, ChartView& v, ChartRuntime&) { v.zoomIndex = -3; }},
      {"largest limits",
       [](ChartOptions& o, ChartView&, ChartRuntime&) {
         o.EtcMag = INT_MAX;
         o.EtcSize = INT_MAX;
         o.StarMag = INT_MAX;
       }},
      {"smallest limits",
       [](ChartOptions& o, ChartView&, ChartRuntime&) {
         o.EtcMag = INT_MIN;
         o.EtcSize = INT_MIN;
         o.StarMag = INT_MIN;
       }},
      {"odd language, catalogue, field",
       [](ChartOptions& o, ChartView& v, ChartRuntime& r) {
         o.LangMode = 9;
         o.FStarCatID = -4;
         o.ScopeScale = INT_MAX;
         v.horizonDirection = 11;
         r.telescope = TelescopePosition{1, 1.5};
         r.trace.on = true;
         r.trace.count = 100000;
         r.trace.timeStep = -30;  // the longest step the time dialog offers, backwards
       }},
      {"CCD frame of extreme size",
       [](ChartOptions& o, ChartView&, ChartRuntime& r) {
         o.ScopeScale = 0;
         o.CcdSizeH = INT_MIN;
         o.CcdSizeV = INT_MAX;
         r.telescope = TelescopePosition{1, -1.5};
       }},
  };
  auto allOn = [](ChartOptions& o) {
    o.IsConLine = o.IsConName = o.IsStarName = o.IsStarAlg = o.IsBscNo = o.IsFstar = o.IsComet = o.IsM = o.IsNgc =
        o.IsIc = o.IsUgc = o.IsHorizLine = true;
  };
  for (bool withData : {true, false}) {
    files.Close();
    if (withData) {
      OpenBundled();
      src.folder = dir.path();
    } else {
      OpenOwn();  // an empty folder: every file missing
    }
    for (const Bad& bad : bads) {
      for (int mode : {kViewHorizon, kViewIndex, kViewEquatorial}) {
        for (int zoom : {0, 3}) {
          opt = ChartOptions{};
          rt = ChartRuntime{};
          view = ChartView{};
          view.proj.SetChartRect(800, 600);
          allOn(opt);
          view.viewMode = mode;
          view.zoomIndex = zoom;
          view.proj.delta0 = 0.3;
          rt.plotAsteroids = true;
          rt.traceSatellites = true;
          bad.apply(opt, view, rt);
          Paint();
          if (mode == kViewEquatorial) {
            EXPECT_GE(view.zoomIndex, 0) << bad.what;
            EXPECT_LE(view.zoomIndex, 6) << bad.what;
          }
          EXPECT_EQ(ctx.JdUT, kJd) << bad.what;
          if (!withData) {
            // Only the Sun and the Moon, which need no file, can be discs.
            size_t discs = 0;
            for (const DrawOp& op : Ops(DrawOp::kEllipse)) discs += op.solidBrush;
            EXPECT_LE(discs, 2u) << bad.what;
          }
        }
      }
    }
  }
  // No sources at all.
  src = ChartSources{};
  src.folder = dir.path();
  opt = ChartOptions{};
  view.viewMode = kViewEquatorial;
  Paint();
  EXPECT_FALSE(canvas.Ops().empty());
}

}  // namespace
}  // namespace zib::test

namespace zib::test {
namespace {

// ---------------------------------------------- satellites and asteroids

std::string AsatLine(const char* name, int y, int m, double d, double M0, double n, double e, double w, double node,
                     double inc) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%-24s%4d %02d %011.8f  %8.4f  %11.8f  %.7f  %8.4f  %8.4f  %8.4f\r\n", name, y, m, d,
                M0, n, e, w, node, inc);
  return buf;
}

TEST_F(ChartTest, SatellitesAtEachInstantNamedAtTheFirst) {
  OpenOwn();
  opt.IsGrid = opt.IsPlanet = false;
  opt.IsStarName = true;
  rt.traceSatellites = true;
  rt.trace.count = 3;
  rt.trace.timeStep = 1.0 / 24;
  Horizon(4);
  Paint();
  EXPECT_EQ(panels, std::vector<std::string>{"3:衛星データのオープンに失敗！！"});
  EXPECT_TRUE(Ops(DrawOp::kLine, opt.CometCol).empty());

  // A geostationary satellite over the site's meridian: due south, about
  // 49° up, in the same place at each instant.
  const double theta = SiderealSeconds(ctx, 0.0, ctx.JdUT) * kDegToRad / 240.0;
  const double M0 = std::fmod(theta * kRadToDeg + ctx.tLong, 360.0);
  const CalendarDate d = JdToCalendar(ctx.JdUT);
  WriteFile(dir.path() / "Asat.elm", AsatLine("GEO", d.year, d.month, d.day, M0, 1.00273791, 0, 0, 0, 0));
  Paint();
  EXPECT_TRUE(panels.empty());
  const auto lines = Ops(DrawOp::kLine, opt.CometCol);
  ASSERT_EQ(lines.size(), 6u);  // a plus at each of three instants
  EXPECT_EQ(lines[0].x2 - lines[0].x1, 7);  // half-size 3: (x − 3, y)→(x + 4, y)
  EXPECT_NEAR(lines[0].x1 + 3, view.proj.centerX, 1);
  std::vector<std::string> names;
  for (const DrawOp& op : Ops(DrawOp::kText, opt.CometCol)) names.push_back(op.text);
  EXPECT_EQ(names, std::vector<std::string>{"GEO"});
  EXPECT_EQ(ctx.JdUT, kJd);
}

// An asteroid record from its elements at the test's instant.
OrbitElements Asteroid(const char* name, double M, double H) {
  AsteroidText t;
  t.name = name;
  t.epochJd = kJd;
  t.M = M * kDeg;
  t.a = 2.5;
  t.e = 0.1;
  t.omega = 30 * kDeg;
  t.node = 80 * kDeg;
  t.inc = 5 * kDeg;
  t.H = H;
  t.G = 0.15;
  OrbitElements el;
  AsteroidRecordFromText(t, el);
  el.Name = name;
  el.Unnumbered = name[0] >= '0' && name[0] <= '9' ? 0 : 1;
  return el;
}

TEST_F(ChartTest, AsteroidsFromTheRecordFileWithBusyAndDoneTexts) {
  OpenOwn();
  opt.IsGrid = opt.IsPlanet = false;
  opt.IsStarName = true;
  rt.plotAsteroids = true;
  const OrbitElements numbered = Asteroid("000433", 10, 8), named = Asteroid("K25A00B", 10.5, 9),
                      faint = Asteroid("000999", 11, 30);
  view.viewMode = kViewEquatorial;
  BodyPlace b;
  ASSERT_TRUE(MinorBodyPlace(ChartScene(ctx, view, opt), numbered, b));
  Equatorial(b.frame.ra * kRadToDeg, b.frame.dec * kRadToDeg, 4);
  Paint();  // no "Aster.bin": nothing drawn, nothing said
  EXPECT_TRUE(panels.empty());
  EXPECT_TRUE(feedback.busy.empty());

  std::string bytes(3 * kOrbitRecordBytes, '\0');
  int i = 0;
  for (const OrbitElements* el : {&numbered, &named, &faint})
    WriteOrbitRecord(*el, reinterpret_cast<unsigned char*>(bytes.data()) + kOrbitRecordBytes * i++);
  WriteFile(dir.path() / "Aster.bin", bytes);
  Paint();
  EXPECT_EQ(panels, (std::vector<std::string>{"3:処理中...", "3:完了"}));
  EXPECT_EQ(feedback.busy, (std::vector<bool>{true, false}));
  const auto lines = Ops(DrawOp::kLine, opt.AsterCol);
  ASSERT_EQ(lines.size(), 4u);  // two pluses; the 30th-magnitude one is left out
  EXPECT_EQ(lines[0].x1 + 2, view.proj.centerX);
  EXPECT_EQ(lines[0].x2 - lines[0].x1, 5);  // (x − 2, y)→(x + 3, y)
  EXPECT_TRUE(HasText("K25A00B"));   // a name that does not begin with a digit
  EXPECT_FALSE(HasText("000433"));
  EXPECT_TRUE(HasText(MagnitudeLabel(b.magnitude)));
  opt.EtcMag = 99;
  Paint();
  EXPECT_EQ(Ops(DrawOp::kLine, opt.AsterCol).size(), 6u);
  // The bound that culls before the place is computed holds at the instant.
  EXPECT_LE(AsteroidBrightestMagnitude(numbered), b.magnitude);
  EXPECT_GT(AsteroidBrightestMagnitude(faint), 28);
  OrbitElements crossing = numbered;
  crossing.Ecc = 0.7;  // perihelion inside the Earth's orbit: no bound
  EXPECT_EQ(AsteroidBrightestMagnitude(crossing), -std::numeric_limits<double>::infinity());
}

TEST_F(ChartTest, TrackedAsteroidDrawnUnlessItsLayerIsOn) {
  OpenOwn();
  opt.IsGrid = opt.IsPlanet = false;
  opt.IsStarName = true;
  rt.trackMovingObject = true;
  rt.trackedObject = Asteroid("K25A00B", 10, 8);
  view.viewMode = kViewEquatorial;
  BodyPlace b;
  ASSERT_TRUE(MinorBodyPlace(ChartScene(ctx, view, opt), *rt.trackedObject, b));
  Equatorial(b.frame.ra * kRadToDeg, b.frame.dec * kRadToDeg, 3);
  Paint();
  EXPECT_EQ(Ops(DrawOp::kLine, opt.AsterCol).size(), 2u);
  EXPECT_TRUE(HasText("K25A00B"));
  rt.plotAsteroids = true;  // the asteroid layer would show it (no file here)
  Paint();
  EXPECT_TRUE(Ops(DrawOp::kLine, opt.AsterCol).empty());
}

// ------------------------------------------- horizon line and ecliptic

TEST_F(ChartTest, HorizonLineAndEclipticLieWhereTheyShould) {
  OpenOwn();
  opt.IsGrid = false;
  opt.IsHorizLine = true;
  const double phi = ctx.gLat * kDeg, lst = ctx.LocalSidereal;
  for (int mode : {kViewIndex, kViewEquatorial}) {
    if (mode == kViewIndex) {
      Index(true);
    } else {
      Equatorial(lst * kRadToDeg - 90, 0, 6);  // the western horizon crosses the chart
    }
    Paint();
    const auto horizon = Ops(DrawOp::kLine, opt.CometCol);
    ASSERT_GT(horizon.size(), 20u) << mode;
    for (const DrawOp& op : horizon) {
      double a, d;
      view.proj.UnprojectEquatorial(op.x1, op.y1, a, d);
      const double alt = std::asin(std::sin(d) * std::sin(phi) + std::cos(d) * std::cos(phi) * std::cos(lst - a));
      EXPECT_NEAR(alt * kRadToDeg, 0, 0.5) << mode;
    }
    const auto ecliptic = Ops(DrawOp::kLine, opt.PlanetCol);
    ASSERT_GT(ecliptic.size(), 20u) << mode;
    const double eps = ctx.Epsilon2000;
    for (const DrawOp& op : ecliptic) {
      if (std::abs(op.x2 - op.x1) + std::abs(op.y2 - op.y1) > 12) continue;  // the opposition cross
      double a, d;
      view.proj.UnprojectEquatorial(op.x1, op.y1, a, d);
      const double beta = std::asin(std::sin(d) * std::cos(eps) - std::cos(d) * std::sin(eps) * std::sin(a));
      EXPECT_NEAR(beta * kRadToDeg, 0, 0.5) << mode;
    }
  }
}

}  // namespace
}  // namespace zib::test
