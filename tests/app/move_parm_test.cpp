// The slew dialog: the search of each kind, the order of the checks of
// "設定", the locked and unlocked states, and the reservation entries.
#include <gtest/gtest.h>

#include <cmath>

#include "app/move_parm.h"
#include "astro/textfmt.h"
#include "slew_fixture.h"

namespace zib {
namespace {

using test::kDeg;

struct SearchCase {
  int kind;
  const char* id;
  bool found;
  const char* expect;  // the name when found, else the message
};

TEST(ObjectSearch, EachKindFoundAndNotFound) {
  test::SlewData data;
  const SearchCase cases[] = {
      {kObjBsc, "1708", true, "BSC1708(αAur)"},
      {kObjBsc, "9000", true, "BSC9000"},  // only in "Fstar.dat"
      {kObjBsc, "5000", false, kMsgNotFound},
      {kObjBsc, "9111", false, kMsgCatalogNumber},
      {kObjBsc, "0", false, kMsgCatalogNumber},
      {kObjBsc, "x", false, kMsgCatalogNumber},
      {kObjMessier, "1", true, "M1"},
      {kObjMessier, "111", false, kMsgCatalogNumber},
      {kObjNgc, "224", true, "N224"},
      {kObjNgc, "7841", false, kMsgCatalogNumber},
      {kObjIc, "1", true, "I1"},
      {kObjIc, "5387", false, kMsgCatalogNumber},
      {kObjUgc, "12", true, "U12"},
      {kObjUgc, "12A", true, "U12A"},
      {kObjUgc, "13", false, kMsgNotFound},
      {kObjUgc, "12922", false, kMsgCatalogNumber},
      {kObjComet, "1P", true, "1P"},
      {kObjComet, test::kKanjiCometName, true, test::kKanjiCometName},
      {kObjComet, "2P", false, kMsgNotFound},
      {kObjComet, "1", false, kMsgNotFound},  // names compare exactly
      {kObjAsteroid, "433", true, "000433"},   // "Aster.elm"
      {kObjAsteroid, "1", true, "000001"},     // not in "Aster.elm": "Aster.bin"
      {kObjAsteroid, "99999", false, kMsgNoElements},
      {kObjAsteroid, "1995 XA", false, kMsgNoElements},
      {kObjAsteroid, "Ceres", false, kMsgAsteroidId},
      {kObjAsteroid, "", false, kMsgAsteroidId},
      {kObjPlanet, "4", true, "土星"},
      {kObjPlanet, "0", true, "水星"},
      {kObjPlanet, "7", false, kMsgPlanetNumber},
      {kObjPlanet, "8", false, kMsgNumber},
      {kObjPlanet, "x", false, kMsgNumber},
      {kObjPlanet, "", false, kMsgNumber},
      {kObjHipparcos, "91", true, "HIP91"},
      {kObjHipparcos, "118323", false, kMsgCatalogNumber},
      {kObjGsc, "4774-1234", true, "GSC4774-01234"},
      {kObjGsc, "4774 1234", false, kMsgGscForm},
      {kObjGsc, "1-2-3", false, kMsgGscForm},
      {kObjGsc, "abc", false, kMsgGscForm},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.id);
    const SearchResult r = SearchObject(data.ctx, data.src, c.kind, c.id, false, 1, 0);
    EXPECT_EQ(r.found, c.found);
    if (c.found) {
      EXPECT_EQ(r.name, c.expect);
      EXPECT_TRUE(r.message.empty());
    } else {
      EXPECT_EQ(r.message, c.expect);
    }
  }
}

TEST(ObjectSearch, MissingFilesAndTheirMessages) {
  test::TempDir empty;
  CatalogFiles files;
  files.Open(empty.path());
  SearchSources src;
  src.files = &files;
  src.folder = empty.path();
  TAaContext ctx;
  ctx.SetTime(false, test::kJd);
  const SearchCase cases[] = {
      {kObjBsc, "1708", false, kMsgNoCatalogFile},  {kObjBsc, "9999", false, kMsgCatalogNumber},
      {kObjMessier, "1", false, kMsgNoCatalogFile}, {kObjUgc, "12", false, kMsgNoCatalogFile},
      {kObjComet, "1P", false, kMsgNoElementFile},  {kObjAsteroid, "433", false, kMsgNoElementFile},
      {kObjHipparcos, "1", false, kMsgNotFound},    {kObjGsc, "1-1", false, kMsgNotFound},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.id);
    const SearchResult r = SearchObject(ctx, src, c.kind, c.id, false, 1, 0);
    EXPECT_FALSE(r.found);
    EXPECT_FALSE(r.goOn);
    EXPECT_EQ(r.message, c.expect);
  }
}

TEST(ObjectSearch, PlacesTextsAndIdentifiers) {
  test::SlewData data;
  // A star without motion comes back at its catalogue place at J2000, and
  // precessed by about 0.35° for 2025 as apparent place.
  SearchResult j2000 = SearchObject(data.ctx, data.src, kObjBsc, "2061", false, 1, 0);
  ASSERT_TRUE(j2000.found);
  EXPECT_NEAR(j2000.ra, 88.79 * kDeg, 1e-9);
  EXPECT_NEAR(j2000.dec, 7.41 * kDeg, 1e-9);
  EXPECT_EQ(j2000.mag, "0.5");
  EXPECT_EQ(j2000.size, " ---");
  EXPECT_EQ(j2000.catalogueId, "BSC2061");
  SearchResult apparent = SearchObject(data.ctx, data.src, kObjBsc, "2061", true, 1, 0);
  EXPECT_GT(std::fabs(apparent.ra - j2000.ra), 0.2 * kDeg);
  EXPECT_LT(std::fabs(apparent.ra - j2000.ra), 0.6 * kDeg);

  SearchResult ngc = SearchObject(data.ctx, data.src, kObjNgc, "224", false, 1, 0);
  EXPECT_EQ(ngc.mag, "3.4");
  EXPECT_EQ(ngc.size, "178.0'");
  EXPECT_EQ(ngc.catalogueId, "NGC224");
  EXPECT_NEAR(ngc.dec, 41.27 * kDeg, 1e-9);
  SearchResult ic = SearchObject(data.ctx, data.src, kObjIc, "1", false, 1, 0);
  EXPECT_EQ(ic.mag, " ---");
  EXPECT_EQ(ic.size, " ---");
  SearchResult ugcA = SearchObject(data.ctx, data.src, kObjUgc, "12A", false, 1, 0);
  EXPECT_NEAR(ugcA.ra, 3.1 * kDeg, 1e-9);
  EXPECT_EQ(ugcA.catalogueId, "UGC12A");

  // Planets: names by language, magnitude and apparent diameter.
  SearchResult saturn = SearchObject(data.ctx, data.src, kObjPlanet, "4", true, 1, 1);
  EXPECT_EQ(saturn.name, "Saturn");
  EXPECT_EQ(saturn.size.back(), '"');
  EXPECT_NE(saturn.mag, "0.0");
  EXPECT_FALSE(saturn.elements.has_value());

  // Comets and asteroids carry their elements and a computed magnitude.
  SearchResult comet = SearchObject(data.ctx, data.src, kObjComet, "1P", false, 1, 0);
  ASSERT_TRUE(comet.elements.has_value());
  EXPECT_EQ(comet.elements->Name, "1P");
  EXPECT_EQ(comet.size, " ---");
  SearchResult eros = SearchObject(data.ctx, data.src, kObjAsteroid, "433", false, 1, 0);
  ASSERT_TRUE(eros.elements.has_value());
  EXPECT_EQ(eros.elements->Kind, 1);
  EXPECT_NEAR(eros.elements->AxisOrQ, 1.45815479, 1e-9);

  SearchResult gsc = SearchObject(data.ctx, data.src, kObjGsc, "4774-1234", false, 1, 0);
  EXPECT_NEAR(gsc.ra, 83.8 * kDeg, 1e-6);
  EXPECT_NEAR(gsc.dec, -5.4 * kDeg, 1e-6);
  EXPECT_EQ(gsc.mag, "9.0");
  SearchResult hip = SearchObject(data.ctx, data.src, kObjHipparcos, "91", false, 1, 0);
  EXPECT_EQ(hip.mag, "-1.4");
  EXPECT_NEAR(hip.dec, -16.716 * kDeg, 0.01 * kDeg);  // proper motion from 1991.25 to 2025
}

TEST(ObjectSearch, HipparcosAndGscMissGoOnWithTheLastRecord) {
  test::SlewData data;
  // Before any match there is nothing to go on with.
  SearchResult none = SearchObject(data.ctx, data.src, kObjHipparcos, "5", false, 1, 0);
  EXPECT_FALSE(none.found);
  EXPECT_FALSE(none.goOn);
  ASSERT_TRUE(SearchObject(data.ctx, data.src, kObjHipparcos, "91", false, 1, 0).found);
  SearchResult miss = SearchObject(data.ctx, data.src, kObjHipparcos, "5", false, 1, 0);
  EXPECT_FALSE(miss.found);
  EXPECT_TRUE(miss.goOn);
  EXPECT_EQ(miss.message, kMsgNotFound);
  EXPECT_EQ(miss.name, "HIP91");

  ASSERT_TRUE(SearchObject(data.ctx, data.src, kObjGsc, "4774-1234", false, 1, 0).found);
  SearchResult gscMiss = SearchObject(data.ctx, data.src, kObjGsc, "4774-99", false, 1, 0);
  EXPECT_TRUE(gscMiss.goOn);
  EXPECT_EQ(gscMiss.message, kMsgNotFound);
  EXPECT_EQ(gscMiss.name, "GSC4774-01234");
}

TEST(ObjectSearch, AsteroidSearchShowsTheHourglassInEveryCase) {
  test::SlewData data;
  std::vector<bool> busy;
  data.src.busy = [&](bool on) { busy.push_back(on); };
  for (const char* id : {"433", "1", "99999"}) {
    busy.clear();
    SearchObject(data.ctx, data.src, kObjAsteroid, id, false, 1, 0);
    EXPECT_EQ(busy, (std::vector<bool>{true, false})) << id;
  }
  busy.clear();
  SearchObject(data.ctx, data.src, kObjAsteroid, "Ceres", false, 1, 0);
  EXPECT_TRUE(busy.empty());  // an unreadable identifier is refused before the search
}

// ------------------------------------------------------------ the dialog

class MoveParmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    in.ccdSizeH = 12;
    in.ccdSizeV = 9;
    in.jdUT = test::kJd;
    in.timeZone = 9;
  }
  bool Set() { return model.ButtonSetClick(data.ctx, data.src, rsv, 1, 0); }

  test::SlewData data;
  MoveParmInput in;
  MoveParmModel model;
  ReservationList rsv;
};

TEST_F(MoveParmTest, ShowFillsTheFieldsAndEnablesByKindAndLink) {
  in.epochApparent = true;
  model.Show(in, rsv);
  EXPECT_EQ(model.qtyEW, "12");
  EXPECT_EQ(model.qtyNS, "9");
  EXPECT_EQ(model.shftMax, "3");
  EXPECT_EQ(model.direction, 0);
  EXPECT_EQ(model.date, "2025/01/15");
  EXPECT_EQ(model.time, "21:00:00");
  EXPECT_EQ(model.epochItem, 1);
  EXPECT_TRUE(model.epochEnabled);  // kind 0
  EXPECT_FALSE(model.rsvEnabled);
  EXPECT_FALSE(model.rsvComboEnabled);
  EXPECT_FALSE(model.modeEnabled);
  EXPECT_EQ(model.mode, kModeReference);
  EXPECT_FALSE(model.errorModEnabled);
  EXPECT_FALSE(model.okEnabled);
  EXPECT_TRUE(model.setEnabled);
  EXPECT_TRUE(model.ngEnabled);
  EXPECT_TRUE(model.status.empty());

  model.ObjKindChanged(kObjNgc);
  EXPECT_FALSE(model.epochEnabled);
  EXPECT_EQ(model.epochItem, 1);  // shows EpochMode
  EXPECT_TRUE(model.rsvEnabled);
  EXPECT_FALSE(model.rsvComboEnabled);
  model.ObjKindChanged(kObjReservation);
  EXPECT_TRUE(model.rsvComboEnabled);
  EXPECT_FALSE(model.rsvEnabled);

  // With the link open and the position known: the mode group, the
  // telescope's position and the error correction.
  in.linkOpen = true;
  in.positionKnown = true;
  in.telescopeRa = (5 + 35.4 / 60) * 15 * kDeg;
  in.telescopeDec = -(5 + 23.0 / 60) * kDeg;
  in.direction = 2;
  in.repeat = 7;
  in.moveCenter = true;
  model.Show(in, rsv);
  EXPECT_TRUE(model.modeEnabled);
  EXPECT_TRUE(model.errorModEnabled);
  EXPECT_EQ(model.ra, "05:35.40");
  EXPECT_EQ(model.dc, "-05:23.0");
  EXPECT_EQ(model.direction, 2);
  EXPECT_EQ(model.shftMax, "7");
  EXPECT_TRUE(model.moveCenterChecked);
}

struct OrderCase {
  const char* what;
  std::function<void(MoveParmModel&)> spoil;
  const char* message;
  MoveParmField focus;
};

TEST_F(MoveParmTest, SetChecksInOrderAndStopsAtTheFirstFailure) {
  // Each case spoils one field and all fields after it; the message is that
  // of the spoiled field, so every earlier check must come first.
  const auto kind = [](MoveParmModel& m) {
    m.objKind = kObjBsc;
    m.objId = "99999";
  };
  const auto amounts = [](MoveParmModel& m) {
    m.qtyEW = "0";
    m.qtyNS = "1000";
    m.shftMax = "100";
  };
  const auto position = [](MoveParmModel& m) {
    m.ra = "";
    m.dc = "";
  };
  const OrderCase cases[] = {
      {"mode", [&](MoveParmModel& m) { m.mode = kModeReturn; m.date = ""; kind(m); amounts(m); position(m); },
       kMsgNoReference, MoveParmField::kMode},
      {"date empty", [&](MoveParmModel& m) { m.date = ""; m.time = ""; kind(m); amounts(m); position(m); },
       kMsgDateEmpty, MoveParmField::kDate},
      {"date", [&](MoveParmModel& m) { m.date = "2025/xx"; m.time = ""; kind(m); amounts(m); }, kMsgDateError,
       MoveParmField::kDate},
      {"time empty", [&](MoveParmModel& m) { m.time = " "; kind(m); amounts(m); }, kMsgTimeEmpty,
       MoveParmField::kTime},
      {"time", [&](MoveParmModel& m) { m.time = "ab"; kind(m); amounts(m); }, kMsgTimeError, MoveParmField::kTime},
      {"kind", [&](MoveParmModel& m) { kind(m); amounts(m); position(m); }, kMsgCatalogNumber,
       MoveParmField::kObjId},
      {"east-west", [&](MoveParmModel& m) { amounts(m); position(m); }, kMsgMoveQtyError, MoveParmField::kQtyEW},
      {"north-south", [&](MoveParmModel& m) { m.qtyNS = "x"; m.shftMax = "0"; position(m); }, kMsgMoveQtyError,
       MoveParmField::kQtyNS},
      {"repeat", [&](MoveParmModel& m) { m.shftMax = "100"; position(m); }, kMsgRepeatError,
       MoveParmField::kRepeat},
      {"ra empty", [&](MoveParmModel& m) { position(m); }, kMsgRaEmpty, MoveParmField::kRa},
      {"ra", [&](MoveParmModel& m) { m.ra = "ab:cd"; m.dc = ""; }, kMsgRaError, MoveParmField::kRa},
      {"dc empty", [&](MoveParmModel& m) { m.dc = ""; }, kMsgDcEmpty, MoveParmField::kDc},
      {"dc", [&](MoveParmModel& m) { m.dc = "north"; }, kMsgDcError, MoveParmField::kDc},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    model.Show(in, rsv);
    model.objKind = kObjCoordinates;
    model.ra = "05:35.40";
    model.dc = "-05:23.0";
    c.spoil(model);
    EXPECT_FALSE(Set());
    EXPECT_EQ(model.status, c.message);
    EXPECT_EQ(model.focus, c.focus);
    EXPECT_FALSE(model.locked);
    EXPECT_FALSE(model.okEnabled);
    EXPECT_TRUE(model.setEnabled);
  }
}

TEST_F(MoveParmTest, CoordinatesNameNullAndTheLockedState) {
  model.Show(in, rsv);
  model.ra = "05:35.40";
  model.dc = "-05:23.0";
  ASSERT_TRUE(Set());
  EXPECT_EQ(model.Result().name, "null");
  EXPECT_NEAR(model.Result().ra, (5 + 35.4 / 60) * 15 * kDeg, 1e-9);
  EXPECT_NEAR(model.Result().dec, -(5 + 23.0 / 60) * kDeg, 1e-9);
  EXPECT_EQ(model.Result().qtyEW, 12);
  EXPECT_EQ(model.Result().qtyNS, 9);
  EXPECT_EQ(model.Result().repeat, 3);
  EXPECT_TRUE(model.locked);
  EXPECT_TRUE(model.okEnabled);
  EXPECT_TRUE(model.ngEnabled);
  EXPECT_FALSE(model.setEnabled);
  model.ButtonNgClick();
  EXPECT_FALSE(model.locked);
  EXPECT_FALSE(model.okEnabled);
  EXPECT_TRUE(model.setEnabled);
  EXPECT_FALSE(model.modeEnabled);  // the link is closed

  model.objId = "Target A";
  ASSERT_TRUE(Set());
  EXPECT_EQ(model.Result().name, "Target A");
}

TEST_F(MoveParmTest, CoordinatesAtJ2000BecomeApparentForAnApparentChart) {
  in.epochApparent = true;
  model.Show(in, rsv);
  model.epochItem = 0;
  model.ra = "05:35.40";
  model.dc = "-05:23.0";
  ASSERT_TRUE(Set());
  const double ra2000 = (5 + 35.4 / 60) * 15 * kDeg;
  EXPECT_GT(std::fabs(model.Result().ra - ra2000), 0.2 * kDeg);
  EXPECT_FALSE(model.Result().epochApparent);
  // Typed as apparent place, the position stays as typed.
  model.ButtonNgClick();
  model.epochItem = 1;
  ASSERT_TRUE(Set());
  EXPECT_NEAR(model.Result().ra, ra2000, 1e-9);
}

TEST_F(MoveParmTest, SearchFillsTheFieldsAndMayReserve) {
  model.Show(in, rsv);
  model.ObjKindChanged(kObjNgc);
  model.objId = "224";
  model.rsvChecked = true;
  ASSERT_TRUE(Set());
  EXPECT_EQ(model.Result().name, "N224");
  EXPECT_EQ(model.ra, FormatRaHm(model.Result().ra));
  EXPECT_EQ(model.dc, FormatDecDm(model.Result().dec));
  EXPECT_EQ(model.mag, "3.4");
  EXPECT_EQ(model.size, "178.0'");
  EXPECT_EQ(rsv.entries, (std::vector<std::string>{"3 224"}));
  EXPECT_EQ(rsv.index, 0);
  EXPECT_FALSE(model.rsvChecked);
  EXPECT_EQ(model.rsvItems, rsv.entries);

  // A failed search reserves nothing; UGC with "A" is kept as typed.
  model.ButtonNgClick();
  model.ObjKindChanged(kObjUgc);
  model.objId = "13";
  model.rsvChecked = true;
  EXPECT_FALSE(Set());
  EXPECT_EQ(model.status, kMsgNotFound);
  EXPECT_EQ(rsv.size(), 1);
  model.objId = "12A";
  ASSERT_TRUE(Set());
  EXPECT_EQ(model.Result().name, "U12A");
  EXPECT_EQ(rsv.entries.back(), "5 12A");
  EXPECT_EQ(rsv.index, 0);

  // Comets carry their elements to the result.
  model.ButtonNgClick();
  model.ObjKindChanged(kObjComet);
  model.objId = "1P";
  ASSERT_TRUE(Set());
  ASSERT_TRUE(model.Result().elements.has_value());
  EXPECT_EQ(model.Result().kind, kObjComet);
}

TEST_F(MoveParmTest, ReservationLineSelectsKindAndIdentifier) {
  rsv.Replace({"1 1708", "10 4774-01234", "6 " + std::string(test::kKanjiCometName), "5 12A"});
  model.Show(in, rsv);
  model.ObjKindChanged(kObjReservation);
  const struct {
    int index;
    int kind;
    std::string id;
  } cases[] = {{1, 10, "4774-01234"}, {0, 1, "1708"}, {2, 6, test::kKanjiCometName}, {3, 5, "12A"}};
  for (const auto& c : cases) {
    model.RsvSelected(c.index);
    EXPECT_EQ(model.objKind, c.kind) << c.index;
    EXPECT_EQ(model.objId, c.id) << c.index;
    EXPECT_EQ(model.rsvIndex, c.index);
  }
  model.RsvSelected(1);
  ASSERT_TRUE(Set());
  EXPECT_EQ(model.Result().name, "GSC4774-01234");
}

TEST_F(MoveParmTest, SpinButtonsStayInRange) {
  model.Show(in, rsv);
  model.qtyEW = "998";
  model.SpinQtyEW(+1);
  EXPECT_EQ(model.qtyEW, "999");
  model.SpinQtyEW(+1);
  EXPECT_EQ(model.qtyEW, "999");
  model.qtyNS = "2";
  model.SpinQtyNS(-1);
  model.SpinQtyNS(-1);
  EXPECT_EQ(model.qtyNS, "1");
  model.shftMax = "99";
  model.SpinRepeat(+1);
  EXPECT_EQ(model.shftMax, "99");
  model.SpinRepeat(-1);
  EXPECT_EQ(model.shftMax, "98");
}

}  // namespace
}  // namespace zib

namespace zib {
namespace {

TEST(ObjectSearch, LongAsterBinPassServesTheWindow) {
  test::TempDir dir;
  // 40000 numbered records: the window is served after 16384 and 32768.
  std::string bin(40000 * kOrbitRecordBytes, '\0');
  for (int i = 0; i < 40000; ++i) {
    OrbitElements el;
    char name[16];
    std::snprintf(name, sizeof name, "%06d", i + 1);
    el.Name = name;
    WriteOrbitRecord(el, reinterpret_cast<unsigned char*>(bin.data() + static_cast<size_t>(i) * kOrbitRecordBytes));
  }
  test::WriteFile(dir.path() / "Aster.bin", bin);
  const std::string path = (dir.path() / "Aster.bin").string();
  const struct {
    const char* key;
    bool found;
    int ticks;
  } cases[] = {{"040000", true, 2}, {"K24A00A", false, 2}, {"016384", true, 1}, {"000010", true, 0}};
  for (const auto& c : cases) {
    int ticks = 0;
    OrbitElements el;
    EXPECT_EQ(ScanAsterBin(c.key, path, el, [&] { ++ticks; }), c.found) << c.key;
    EXPECT_EQ(ticks, c.ticks) << c.key;
    if (c.found) {
      EXPECT_EQ(el.Name, c.key);
    }
  }
}

}  // namespace
}  // namespace zib

namespace zib {
namespace {

TEST(ObjectSearch, AltitudeOfAPlaceInEitherEpoch) {
  TAaContext ctx;
  ctx.SetTime(false, test::kJd);
  const double lst = ctx.LocalSidereal;
  const struct {
    double ra, decDeg;
    bool apparent;
    double altDeg, tolerance;
  } cases[] = {
      {lst, 35.0, true, 90.0, 0.05},           // the zenith of 35° N
      {lst, 35.0, false, 90.0, 0.5},           // J2000: precession moves it by about 0.35°
      {lst + kPi, 0.0, true, -55.0, 0.05},     // the lower meridian
      {lst, 35.0 - 85.0, true, 5.0 + 0.16, 0.05},  // 5° true altitude, raised by refraction
  };
  for (const auto& c : cases) {
    const double alt = AltitudeOf(ctx, std::fmod(c.ra + kTwoPi, kTwoPi), c.decDeg * kDeg, c.apparent, 1);
    EXPECT_NEAR(alt / kDeg, c.altDeg, c.tolerance) << c.decDeg << " " << c.apparent;
  }
}

}  // namespace
}  // namespace zib
