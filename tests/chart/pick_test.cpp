// Picking objects on the chart, the object information model and what an
// accepted pick does.
#include <cctype>
#include <cstdlib>

#include "astro/orbit.h"
#include "astro/textfmt.h"
#include "chart/layers.h"
#include "chart/pick.h"
#include "chart/view_move.h"
#include "chart_fixture.h"

namespace zib::test {
namespace {

// Whether a text has the given shape: '#' stands for a digit, anything
// else for itself.
bool Shaped(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '#' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

class FakeLink : public ITelescopeLink {
 public:
  bool Connected() const override { return connected; }
  bool Synchronised() const override { return synchronised; }
  bool ErrorTestMode() const override { return testMode; }
  bool LearningChecked() const override { return learning; }
  bool TrackingChecked() const override { return tracking; }
  void StartSlew(const PickedObject& t, bool errorCorrection) override {
    slews.push_back(t.name);
    corrections.push_back(errorCorrection);
  }
  void SlewRefused() override { ++refused; }
  void Align(const PickedObject& o, double az, double alt) override {
    aligned.push_back(o.name);
    alignAz = az;
    alignAlt = alt;
  }
  bool connected = true, synchronised = false, testMode = false, learning = false, tracking = false;
  std::vector<std::string> slews;
  std::vector<bool> corrections;
  int refused = 0;
  std::vector<std::string> aligned;
  double alignAz = 0, alignAlt = 0;
};

class PickTest : public ChartTest {
 protected:
  // Paints (which prepares the view), then picks at p.
  PickSearch Search(Pixel p) {
    Paint();
    return PickSearch(ctx, view, opt, src, p.x, p.y);
  }
  std::vector<std::string> Names(const PickSearch& s) {
    std::vector<std::string> out;
    for (const PickCandidate& c : s.Candidates()) out.push_back(c.name);
    return out;
  }
  // Shows every candidate and answers from the script; after the script
  // runs out, "次候補".
  PickOutcome Run(PickSearch& s, std::vector<ObjInfoResult> script, ITelescopeLink* link = nullptr,
                  bool answer = true) {
    shown.clear();
    asked.clear();
    size_t i = 0;
    return RunPick(
        s, model, view, link,
        [&](ObjInfoModel& m) {
          shown.push_back(m.texts.name);
          const ObjInfoResult r = i < script.size() ? script[i++] : ObjInfoResult::kNext;
          // A disabled button cannot be pressed.
          if (r == ObjInfoResult::kDeliver) {
            EXPECT_TRUE(m.deliverEnabled);
          }
          if (r == ObjInfoResult::kAlign) {
            EXPECT_TRUE(m.alignEnabled);
          }
          return r;
        },
        [&](const std::string& q) {
          asked.push_back(q);
          return answer;
        });
  }
  // The chart-frame place of Mars at the test's instant.
  EquPos MarsPlace() {
    view.viewMode = kViewEquatorial;
    BodyPlace mars;
    EXPECT_TRUE(PlanetPlace(ChartScene(ctx, view, opt), 2, mars));
    return mars.frame;
  }

  ObjInfoModel model;
  std::vector<std::string> shown, asked;
};

TEST_F(PickTest, TwoStarsInFileOrderThenThePlanets) {
  ctx.OpenPlanetTerms((BundledData() / "Vsop.trm").string());
  const EquPos mars = MarsPlace();
  const double ra = mars.ra * kRadToDeg, dec = mars.dec * kRadToDeg;
  WriteStars(dir.path() / "Bstar.dat",
             {Star(11, ra + 0.01, dec, 300, "α"), Star(12, ra - 0.01, dec + 0.01, 450), Star(13, ra + 3, dec, 100)});
  files.Open(dir.path());
  src.files = &files;
  Equatorial(ra, dec, 4);
  PickSearch search = Search(At(ra, dec));
  EXPECT_EQ(Names(search), (std::vector<std::string>{"BSC11(αOri)", "BSC12", "火星"}));
  const PickCandidate& mars1 = search.Candidates()[2];
  EXPECT_EQ(mars1.type, kNoValue);
  EXPECT_TRUE(Shaped(mars1.size, "##.#\"")) << mars1.size;  // Mars near opposition: 14.5″
  EXPECT_TRUE(Shaped(mars1.mag, "-#.#")) << mars1.mag;      // about −1.4
  EXPECT_EQ(search.Candidates()[0].catalogueId, "BSC11");

  // "次候補" through all of them: the search fails.
  PickOutcome out = Run(search, {});
  EXPECT_EQ(shown, Names(search));
  EXPECT_FALSE(out.accepted);
  EXPECT_TRUE(out.searchFailed);
  EXPECT_FALSE(out.picked);

  // The dialog closed on the last one: nothing is shown.
  out = Run(search, {ObjInfoResult::kNext, ObjInfoResult::kNext, ObjInfoResult::kClosed});
  EXPECT_FALSE(out.searchFailed);

  // The second star taken with "視野移動" and "画面中央".
  model.moveCenterChecked = true;
  out = Run(search, {ObjInfoResult::kNext, ObjInfoResult::kDeliver});
  EXPECT_EQ(shown.size(), 2u);
  ASSERT_TRUE(out.accepted && out.picked);
  EXPECT_EQ(out.picked->name, "BSC12           ");
  EXPECT_EQ(out.picked->catalogueId, "BSC12");
  EXPECT_FALSE(out.picked->isComet);
  EXPECT_TRUE(out.picked->moveToCentre);
  EXPECT_TRUE(out.resetSlewDialog);
  EXPECT_FALSE(out.trkMoveObjEnabled);  // only while connected
  EXPECT_NEAR(view.proj.alpha0, (ra - 0.01) * kDeg, 1e-9);
  EXPECT_NEAR(view.proj.delta0, (dec + 0.01) * kDeg, 1e-9);
  EXPECT_TRUE(out.viewChanged);
}

TEST_F(PickTest, NothingUnderTheCursorFailsAtOnce) {
  OpenOwn();
  Equatorial(0, 0, 3);
  PickSearch search = Search({5, 5});
  EXPECT_TRUE(search.Candidates().empty());
  const PickOutcome out = Run(search, {});
  EXPECT_FALSE(out.offered);
  EXPECT_TRUE(out.searchFailed);
}

TEST_F(PickTest, MessierRecordOnlyWhenNgcIsOffOnTheEquatorialChart) {
  WriteDeepSky(dir.path() / "NonStell.dat",
               {{1, DeepSky("M1", 83.63, 22.01, "Nb", 84, 80)}, {110 + 1952, DeepSky("N1952", 83.63, 22.01, "Nb", 84, 80)}});
  OpenOwn();
  opt.IsM = opt.IsNgc = true;
  Equatorial(83.63, 22.01, 3);
  PickSearch both = Search(At(83.63, 22.01));
  EXPECT_EQ(Names(both), std::vector<std::string>{"N1952"});
  EXPECT_EQ(both.Candidates()[0].catalogueId, "NGC1952");
  EXPECT_EQ(both.Candidates()[0].mag, "8.4");
  EXPECT_EQ(both.Candidates()[0].size, "8.0'");
  EXPECT_EQ(both.Candidates()[0].type, "Nb");
  opt.IsNgc = false;
  EXPECT_EQ(Names(Search(At(83.63, 22.01))), std::vector<std::string>{"M1"});
  // The index chart draws the Messier objects whatever IsNgc says, and so
  // offers them.
  opt.IsNgc = true;
  Index(true);
  Paint();
  Pixel p;
  view.proj.ProjectEquatorial(83.63 * kDeg, 22.01 * kDeg, p.x, p.y);
  EXPECT_EQ(Names(Search(p)), std::vector<std::string>{"M1"});
}

TEST_F(PickTest, UnknownMagnitudeAndSizeShowDashes) {
  WriteDeepSky(dir.path() / "NonStell.dat", {{111, DeepSky("N1", 1.8, 27.7, "Gx", 999, 9999)}});
  OpenOwn();
  opt.IsNgc = true;
  opt.EtcMag = 99;
  opt.EtcSize = 0;
  Equatorial(1.8, 27.7, 3);
  PickSearch s = Search(At(1.8, 27.7));
  ASSERT_EQ(s.Candidates().size(), 1u);
  EXPECT_EQ(s.Candidates()[0].mag, " ---");
  EXPECT_EQ(s.Candidates()[0].size, " ---");
}

TEST_F(PickTest, HorizonMapOffersOnlyItsBrightStars) {
  const double lst = ctx.LocalSidereal * kRadToDeg;
  WriteStars(dir.path() / "Bstar.dat", {Star(21, lst, 50, 460)});
  OpenOwn();
  Horizon(0);
  Paint();
  const ChartScene s(ctx, view, opt);
  StarRecord r = Star(21, lst, 50, 460);
  Pixel p;
  ASSERT_TRUE(s.CullStar(r, p));
  EXPECT_TRUE(Search(p).Candidates().empty());
  Equatorial(lst, 50, 3);
  EXPECT_EQ(Names(Search(At(lst, 50))), std::vector<std::string>{"BSC21"});
}

TEST_F(PickTest, ExternalCatalogueAtTheFinestZoomsHidesTheBrightStars) {
  WriteStars(dir.path() / "Bstar.dat", {Star(31, 50, 10, 300)});
  WriteStars(dir.path() / "Fstar.dat", {Star(32, 50, 10, 600)});
  OpenOwn();
  opt.IsFstar = true;
  opt.FStarCatID = 1;
  Equatorial(50, 10, 1);
  EXPECT_TRUE(Search(At(50, 10)).Candidates().empty());  // no "Hip.tmp" either
  Equatorial(50, 10, 2);
  EXPECT_EQ(Names(Search(At(50, 10))), (std::vector<std::string>{"BSC31", "BSC32"}));
  // With the faint stars off the bright stars are drawn at zoom 1, and offered.
  opt.IsFstar = false;
  Equatorial(50, 10, 1);
  EXPECT_EQ(Names(Search(At(50, 10))), std::vector<std::string>{"BSC31"});
  // "Fstar.dat" itself comes before the deep sky at the finest zooms.
  opt.IsFstar = true;
  opt.FStarCatID = 0;
  EXPECT_EQ(Names(Search(At(50, 10))), (std::vector<std::string>{"BSC32", "BSC31"}));
}

TEST_F(PickTest, LowTargetAsksAndNoKeepsThePreviousTarget) {
  // Due south at about 4° altitude.
  const double lst = ctx.LocalSidereal * kRadToDeg;
  const double dec = 4 - (90 - ctx.gLat);
  WriteStars(dir.path() / "Bstar.dat", {Star(41, lst, dec, 200)});
  OpenOwn();
  Equatorial(lst, dec, 3);
  PickSearch s = Search(At(lst, dec));
  ASSERT_EQ(s.Candidates().size(), 1u);
  FakeLink link;
  PickOutcome out = Run(s, {ObjInfoResult::kDeliver}, &link, false);
  EXPECT_GT(ctx.TargetHorizontal.dec, 3 * kDeg);
  EXPECT_LT(ctx.TargetHorizontal.dec, 5 * kDeg);
  EXPECT_EQ(asked, std::vector<std::string>{kMsgAltitudeTooLow});
  EXPECT_EQ(link.refused, 1);
  EXPECT_TRUE(link.slews.empty());
  EXPECT_TRUE(out.accepted);
  EXPECT_FALSE(out.picked);  // the previous target stays
  EXPECT_EQ(out.trkMoveObjEnabled, std::optional<bool>(false));  // E-DAVE2, not a comet
  EXPECT_EQ(model.deliverCaption, "導入する(&D)");

  // Yes: the slew starts; a fork mount asks about the declination too.
  opt.MountId = 1;
  opt.DCAlarm = 45;
  out = Run(s, {ObjInfoResult::kDeliver}, &link, true);
  EXPECT_EQ(asked, (std::vector<std::string>{kMsgAltitudeTooLow, kMsgDeclinationTooHigh}));
  ASSERT_EQ(link.slews.size(), 1u);
  EXPECT_EQ(link.slews[0], "BSC41           ");
  ASSERT_TRUE(out.picked);
  // Connected without "画面中央": the chart stays where it was.
  EXPECT_FALSE(out.viewChanged);
}

TEST_F(PickTest, ErrorCorrectionFollowsTheBoxUnlessLearning) {
  WriteStars(dir.path() / "Bstar.dat", {Star(51, ctx.LocalSidereal * kRadToDeg, 35, 200)});  // near the zenith
  OpenOwn();
  Equatorial(ctx.LocalSidereal * kRadToDeg, 35, 3);
  PickSearch s = Search(At(ctx.LocalSidereal * kRadToDeg, 35));
  FakeLink link;
  link.synchronised = true;
  struct Case {
    bool learning, testMode, box, expected;
  } cases[] = {{false, false, true, true}, {false, false, false, false}, {true, false, true, false},
               {true, true, true, true}};
  for (const Case& c : cases) {
    link.learning = c.learning;
    link.testMode = c.testMode;
    link.slews.clear();
    link.corrections.clear();
    model.errorModChecked = c.box;
    Run(s, {ObjInfoResult::kDeliver}, &link);
    ASSERT_EQ(link.corrections.size(), 1u);
    EXPECT_EQ(link.corrections[0], c.expected) << c.learning << c.testMode << c.box;
  }
  EXPECT_TRUE(asked.empty());
}

TEST_F(PickTest, AlignSyncsAndRepaints) {
  WriteStars(dir.path() / "Bstar.dat", {Star(61, 100, 20, 200)});
  OpenOwn();
  Horizon(0);
  Equatorial(100, 20, 3);
  PickSearch s = Search(At(100, 20));
  FakeLink link;
  model.moveCenterChecked = false;
  const PickOutcome out = Run(s, {ObjInfoResult::kAlign}, &link);
  EXPECT_EQ(link.aligned, std::vector<std::string>{"BSC61           "});
  EXPECT_DOUBLE_EQ(link.alignAz, ctx.TargetHorizontal.ra);
  EXPECT_DOUBLE_EQ(link.alignAlt, ctx.TargetHorizontal.dec);
  ASSERT_TRUE(out.picked);
  EXPECT_TRUE(out.viewChanged);
  EXPECT_FALSE(out.resetSlewDialog);
}

TEST_F(PickTest, AcceptedCometKeepsItsElementsAndEnablesTracking) {
  const std::string line =
      "2P              2017 03 10.03668  0.3359495 0.8483395 186.54728 334.56778  11.78142 15.4   0.0";
  WriteFile(dir.path() / "Comet.elm", line + "\r\n");
  OpenOwn();
  opt.IsComet = true;
  opt.EtcMag = 99;
  opt.IsPlanet = false;
  OrbitElements el;
  ASSERT_TRUE(CometRecordFromText(line, el));
  view.viewMode = kViewEquatorial;
  BodyPlace b;
  ASSERT_TRUE(MinorBodyPlace(ChartScene(ctx, view, opt), el, b));
  Equatorial(b.frame.ra * kRadToDeg, b.frame.dec * kRadToDeg, 3);
  PickSearch s = Search({view.proj.centerX, view.proj.centerY});
  ASSERT_EQ(Names(s), std::vector<std::string>{"2P"});
  EXPECT_EQ(s.Candidates()[0].size, " ---");
  EXPECT_EQ(s.Candidates()[0].mag, MagnitudeLabel(b.magnitude));
  FakeLink link;
  const PickOutcome out = Run(s, {ObjInfoResult::kDeliver}, &link);
  ASSERT_TRUE(out.picked);
  EXPECT_TRUE(out.picked->isComet);
  ASSERT_TRUE(out.picked->elements);
  EXPECT_EQ(out.picked->elements->Name, "2P");
  EXPECT_EQ(out.picked->catalogueId, "2P");
  EXPECT_EQ(out.trkMoveObjEnabled, std::optional<bool>(true));
  EXPECT_EQ(ctx.CurrentElements, nullptr);  // the context does not keep the pick's record
}

TEST_F(PickTest, SunShowsItsCoordinatesRiseTransitAndSet) {
  OpenOwn();
  opt.PrecMode = opt.EpochMode = true;  // as zib-ephem computes
  view.viewMode = kViewEquatorial;
  BodyPlace sun;
  SunPlace(ChartScene(ctx, view, opt), sun);
  Equatorial(sun.frame.ra * kRadToDeg, sun.frame.dec * kRadToDeg, 3);
  PickSearch s = Search({view.proj.centerX, view.proj.centerY});
  ASSERT_EQ(Names(s), std::vector<std::string>{"太陽"});
  Run(s, {ObjInfoResult::kClosed});
  const ObjInfoTexts& t = model.texts;
  EXPECT_EQ(t.mag, " ---");
  EXPECT_EQ(t.ra, FormatRaHm(ctx.TargetApparent.ra));
  EXPECT_EQ(t.ra, "19:50.25");  // zib-ephem: apparent 19:50.25 −21:01.4
  EXPECT_EQ(t.dc, "-21:01.4");
  EXPECT_TRUE(Shaped(t.ha, "##:##.##")) << t.ha;
  EXPECT_EQ(t.ha.substr(0, 2), "08");  // +8.84 h
  EXPECT_EQ(t.az, "275:42");           // 275.7149°
  EXPECT_EQ(t.alt, "-46:21");          // −46.3554°
  // zib-ephem rounds to 07:08, 12:09, 17:11; the window cuts the seconds off.
  EXPECT_EQ(t.rise, "07:07");
  EXPECT_EQ(t.transit, "12:09");
  EXPECT_EQ(t.set, "17:11");
  EXPECT_EQ(model.epochItem, 1);
  EXPECT_EQ(model.moveCenterCaption, "画面中央(&C)");
  // J2000 coordinates when the chart is in J2000: the astrometric place, the
  // annual aberration (20.5″ against the Sun's motion, 1.3 s of α) taken off.
  opt.EpochMode = false;
  SunPlace(ChartScene(ctx, view, opt), sun);
  Equatorial(sun.frame.ra * kRadToDeg, sun.frame.dec * kRadToDeg, 3);
  PickSearch j = Search({view.proj.centerX, view.proj.centerY});
  Run(j, {ObjInfoResult::kClosed});
  EXPECT_EQ(model.texts.ra, "19:48.79");
  EXPECT_EQ(model.epochItem, 0);
}

TEST_F(PickTest, MoonNameCarriesItsAge) {
  OpenOwn();
  opt.LangMode = 1;
  view.viewMode = kViewEquatorial;
  BodyPlace moon;
  MoonPlace(ChartScene(ctx, view, opt), moon);
  Equatorial(moon.frame.ra * kRadToDeg, moon.frame.dec * kRadToDeg, 3);
  PickSearch s = Search({view.proj.centerX, view.proj.centerY});
  // 2025 Jan 15 12h UT, 15.56 days after the new moon of 2024 Dec 30 22:27 UT.
  EXPECT_EQ(Names(s), std::vector<std::string>{"Moon (age:15.6)"});
  opt.LangMode = 0;
  EXPECT_EQ(Names(Search({view.proj.centerX, view.proj.centerY})), std::vector<std::string>{"月 (月齢:15.6)"});
}

TEST(ObjInfoModel, ButtonsByLinkState) {
  PickCandidate c;
  c.name = "BSC1";
  ObjInfoModel m;
  // Closed link: "視野移動" needs the box; no alignment, no correction.
  m.Show(c, {}, kViewHorizon, false, nullptr);
  EXPECT_EQ(m.deliverCaption, "視野移動(&D)");
  EXPECT_EQ(m.moveCenterCaption, "詳細表示(&C)");
  EXPECT_FALSE(m.deliverEnabled);
  EXPECT_FALSE(m.alignEnabled);
  EXPECT_FALSE(m.errorModEnabled);
  m.MoveCenterClicked(true);
  EXPECT_TRUE(m.deliverEnabled);
  m.MoveCenterClicked(false);
  EXPECT_FALSE(m.deliverEnabled);
  m.MoveCenterClicked(true);
  m.Show(c, {}, kViewIndex, false, nullptr);  // the box keeps its state
  EXPECT_TRUE(m.deliverEnabled);
  EXPECT_EQ(m.texts.name, "BSC1");

  FakeLink link;
  struct Case {
    bool synchronised, tracking, learning, testMode;
    bool enabled;
  } cases[] = {
      {false, false, false, false, false}, {true, false, false, false, true}, {true, true, false, false, false},
      {true, false, true, false, false},   {true, false, false, true, false},
  };
  for (const Case& k : cases) {
    link.synchronised = k.synchronised;
    link.tracking = k.tracking;
    link.learning = k.learning;
    link.testMode = k.testMode;
    m.errorModChecked = false;
    m.Show(c, {}, kViewEquatorial, true, &link);
    EXPECT_EQ(m.deliverCaption, "導入する(&D)");
    EXPECT_TRUE(m.deliverEnabled && m.alignEnabled);
    EXPECT_EQ(m.errorModEnabled, k.enabled) << k.synchronised << k.tracking << k.learning << k.testMode;
    EXPECT_EQ(m.errorModChecked, k.testMode);  // the test mode ticks it
  }
  // Connected, the box does not lock the slew button.
  m.MoveCenterClicked(false);
  EXPECT_TRUE(m.deliverEnabled);
}

TEST(PickedName, PaddedToSixteenShiftJisColumns) {
  EXPECT_EQ(PadName16("M31"), "M31             ");
  EXPECT_EQ(PadName16("火星"), "火星            ");  // 4 bytes of Shift-JIS
  EXPECT_EQ(PadName16("C/1995 O1 (Hale-Bopp)"), "C/1995 O1 (Hale-Bopp)");
}

TEST(ViewMove, OpensAtTheStepIndexFacingNorthAndMovesOnce) {
  ChartView v;
  v.viewMode = kViewEquatorial;
  v.ZoomTo(4);
  ViewMoveModel m;
  m.dirIndex = kMoveWest;
  m.Show(v);
  EXPECT_EQ(m.qtyIndex, 2);
  EXPECT_EQ(m.dirIndex, kMoveNorth);
  v.proj.alpha0 = 2 * kDeg;
  m.qtyIndex = 1;
  m.dirIndex = kMoveWest;
  m.Accept(v);
  EXPECT_NEAR(v.proj.alpha0, kTwoPi - 3 * kDeg, 1e-12);
  m.qtyIndex = 3;
  m.dirIndex = kMoveNorth;
  v.proj.delta0 = 80 * kDeg;
  m.Accept(v);
  EXPECT_EQ(v.proj.delta0, kPi / 2);
  // The repaint puts back the zoom's own step.
  v.proj.SetChartRect(640, 480);
  v.PrepareRepaint();
  EXPECT_EQ(v.moveStepIndex, 2);
}

}  // namespace
}  // namespace zib::test
