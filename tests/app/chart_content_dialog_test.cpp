#include "app/chart_content_dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "app/shell.h"
#include "astro/angles.h"
#include "catalog/tables.h"
#include "chart/view.h"
#include "fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

SelObjInput Input(int viewMode, Settings s = {}, bool realTime = false) { return {std::move(s), viewMode, realTime}; }

int OptionIndex(std::string_view caption) {
  for (size_t i = 0; i < kSelObjOptions.size(); ++i)
    if (caption == kSelObjOptions[i].caption) return static_cast<int>(i);
  ADD_FAILURE() << caption;
  return 0;
}

int Row(const SelObjModel& m, std::string_view label) {
  for (size_t i = 0; i < m.ConNames().size(); ++i)
    if (m.ConNames()[i].label == label) return static_cast<int>(i);
  ADD_FAILURE() << label;
  return -1;
}

TEST(ChartContentDialog, SpinsStepWithinTheirRangesAndTheNonStellarLimitJumpsTo99) {
  struct Case {
    const char* name;
    int start;
    void (SelObjModel::*step)();
    std::vector<int> seen;
  };
  const Case cases[] = {
      {"恒星外 up", 23, &SelObjModel::EtcMagUp, {24, 99, 99}},
      {"恒星外 down", 99, &SelObjModel::EtcMagDown, {24, 23}},
      {"恒星外 down at 8", 9, &SelObjModel::EtcMagDown, {8, 8}},
      {"恒星 up", 23, &SelObjModel::StarMagUp, {24, 24}},
      {"恒星 down", 9, &SelObjModel::StarMagDown, {8, 8}},
      {"サイズ up", 59, &SelObjModel::EtcSizeUp, {60, 60}},
      {"サイズ down", 1, &SelObjModel::EtcSizeDown, {0, 0}},
  };
  for (const Case& c : cases) {
    Settings s;
    s.EtcMag = s.StarMag = s.EtcSize = c.start;
    SelObjModel m;
    m.Show(Input(kViewEquatorial, s));
    std::vector<int> seen;
    for (size_t i = 0; i < c.seen.size(); ++i) {
      (m.*c.step)();
      const std::string_view name = c.name;
      seen.push_back(name.starts_with("恒星外") ? m.EtcMag() : name.starts_with("恒星") ? m.StarMag() : m.EtcSize());
    }
    EXPECT_EQ(seen, c.seen) << c.name;
    EXPECT_EQ(m.Ok().etcMag, m.EtcMag()) << c.name;
  }
}

TEST(ChartContentDialog, StoredValuesOutsideTheChoicesAreShownAtTheNearestValidOne) {
  struct Case {
    int Settings::*member;
    int stored;
    int shown;
    int ChartContentResult::*result;
  };
  const Case cases[] = {
      {&Settings::EtcMag, -5, 8, &ChartContentResult::etcMag},
      {&Settings::EtcMag, 24, 24, &ChartContentResult::etcMag},
      {&Settings::EtcMag, 25, 99, &ChartContentResult::etcMag},  // any limit above 24 is no limit
      {&Settings::EtcMag, 1000, 99, &ChartContentResult::etcMag},
      {&Settings::StarMag, 7, 8, &ChartContentResult::starMag},
      {&Settings::StarMag, 99, 24, &ChartContentResult::starMag},
      {&Settings::EtcSize, -1, 0, &ChartContentResult::etcSize},
      {&Settings::EtcSize, 61, 60, &ChartContentResult::etcSize},
      {&Settings::HscaleIdx, -3, 0, &ChartContentResult::hscaleIdx},
      {&Settings::HscaleIdx, 7, 6, &ChartContentResult::hscaleIdx},
      // the chart labels in Japanese for an unknown language, and reads the BSC
      // for an unknown catalogue: the dialog shows the same
      {&Settings::LangMode, 3, 0, &ChartContentResult::langMode},
      {&Settings::LangMode, -1, 0, &ChartContentResult::langMode},
      {&Settings::FStarCatID, 9, 0, &ChartContentResult::fStarCatID},
  };
  for (const Case& c : cases) {
    for (int mode : {kViewHorizon, kViewEquatorial}) {
      Settings s;
      s.*c.member = c.stored;
      SelObjModel m;
      m.Show(Input(mode, s));
      EXPECT_EQ(m.Ok().*c.result, c.shown) << c.stored << " mode " << mode;
    }
  }
  Settings s;
  s.EtcMag = 50;
  s.LangMode = 7;
  s.HscaleIdx = 12;
  SelObjModel m;
  m.Show(Input(kViewEquatorial, s));
  EXPECT_EQ(m.EtcMag(), 99);
  EXPECT_EQ(m.Lang(), 0);
  EXPECT_EQ(m.Scale(), 6);
  EXPECT_EQ(m.ConNames().front().label, "アンドロメダ");
}

TEST(ChartContentDialog, TheViewModeEnablesTheControls) {
  const std::set<std::string_view> equatorialOnly = {"星の略符",   "BSC番号",  "目  盛",     "微光星",
                                                     "ＮＧＣ天体", "ＩＣ天体", "ＵＧＣ天体"};
  SelObjModel m;
  m.Show(Input(kViewHorizon));
  for (int mode : {kViewHorizon, kViewIndex, kViewEquatorial, kViewHorizon}) {
    m.SetMethod(mode);
    ASSERT_EQ(m.Method(), mode);
    const bool eq = mode == kViewEquatorial;
    EXPECT_EQ(m.EquatorialControlsEnabled(), eq);
    for (int i = 0; i < kSelObjOptionCount; ++i) {
      const bool expected = eq || !equatorialOnly.contains(kSelObjOptions[static_cast<size_t>(i)].caption);
      EXPECT_EQ(m.OptionEnabled(i), expected) << kSelObjOptions[static_cast<size_t>(i)].caption << " mode " << mode;
    }
  }
  // on the horizon map "ＮＧＣ天体" cannot be changed, "Ｍ天体" can
  const int ngc = OptionIndex("ＮＧＣ天体"), messier = OptionIndex("Ｍ天体");
  m.SetOption(ngc, true);
  m.SetOption(messier, true);
  EXPECT_FALSE(m.Ok().options[static_cast<size_t>(ngc)]);
  EXPECT_TRUE(m.Ok().options[static_cast<size_t>(messier)]);
  // the scale and the centre cannot be chosen off the equatorial chart
  m.SetScale(0);
  m.SetMoveOption(SelObjModel::kMove);
  EXPECT_EQ(m.Ok().hscaleIdx, 5);
  EXPECT_FALSE(m.Ok().moveView);
}

TEST(ChartContentDialog, TheViewModeCannotChangeWhileTheChartTimeRunsInRealTime) {
  SelObjModel m;
  m.Show(Input(kViewIndex, {}, true));
  EXPECT_FALSE(m.MethodEnabled());
  m.SetMethod(kViewEquatorial);
  EXPECT_EQ(m.Method(), kViewIndex);
  EXPECT_EQ(m.Ok().viewMode, kViewIndex);
  m.Show(Input(kViewIndex, {}, false));
  EXPECT_TRUE(m.MethodEnabled());
}

TEST(ChartContentDialog, TheConstellationListHoldsEveryEntrySortedByItsLabel) {
  for (int lang : {0, 1, 2}) {
    const auto list = ConstellationList(lang);
    ASSERT_EQ(list.size(), 89u);
    std::set<int> rows;
    for (const auto& item : list) {
      rows.insert(item.index);
      EXPECT_EQ(item.label, ConstellationLabelText(item.index, lang));
    }
    EXPECT_EQ(rows.size(), 89u) << lang;
  }
  const auto japanese = ConstellationList(0);
  // katakana names sort among the hiragana ones by sound
  EXPECT_EQ(japanese[0].label, "アンドロメダ");
  EXPECT_EQ(japanese[1].label, "いっかくじゅう");
  EXPECT_EQ(japanese.back().label, "わし");
  const auto latin = ConstellationList(1);
  EXPECT_EQ(latin[0].label, "Andromeda");
  EXPECT_EQ(latin.back().label, "Vulpecula");
  // Serpens has two entries, the head before the tail, each with its own place
  for (size_t i = 0; i + 1 < latin.size(); ++i) {
    if (latin[i].label != "Serpens") continue;
    EXPECT_EQ(latin[i + 1].label, "Serpens");
    EXPECT_STREQ(kConstellations[static_cast<size_t>(latin[i].index)].japanese, "へび(頭）");
    EXPECT_STREQ(kConstellations[static_cast<size_t>(latin[i + 1].index)].japanese, "へび(尾）");
    break;
  }
  // abbreviations without regard to case: "Cir" before "CMa" before "Cnc"
  const auto abbr = ConstellationList(2);
  std::vector<std::string> c;
  for (const auto& item : abbr)
    if (item.label[0] == 'C') c.push_back(item.label);
  EXPECT_EQ(c, (std::vector<std::string>{"Cae", "Cam", "Cap", "Car", "Cas", "Cen", "Cep", "Cet", "Cha", "Cir", "CMa",
                                         "CMi", "Cnc", "Col", "Com", "CrA", "CrB", "Crt", "Cru", "Crv", "CVn", "Cyg"}));
}

TEST(ChartContentDialog, TheListIsRefilledByLanguageAndKeepsItsChoice) {
  SelObjModel m;
  m.Show(Input(kViewHorizon));
  EXPECT_TRUE(m.ConNames().empty());
  EXPECT_EQ(m.ConNameRow(), -1);
  // switching to equatorial coordinates fills it; with no choice yet the first entry
  m.SetMethod(kViewEquatorial);
  ASSERT_EQ(m.ConNames().size(), 89u);
  EXPECT_EQ(m.ConNameRow(), 0);
  EXPECT_EQ(m.ConNames()[0].label, "アンドロメダ");

  m.SetConNameRow(Row(m, "オリオン"));
  m.SetLang(2);
  EXPECT_EQ(m.ConNames()[static_cast<size_t>(m.ConNameRow())].label, "Ori");
  EXPECT_EQ(m.ConNames()[0].label, "And");
  m.SetLang(1);
  EXPECT_EQ(m.ConNames()[static_cast<size_t>(m.ConNameRow())].label, "Orion");
  EXPECT_EQ(m.Ok().langMode, 1);

  // the choice stays to the next showing, in the language of the settings then
  Settings s;
  s.LangMode = 0;
  m.Show(Input(kViewEquatorial, s));
  EXPECT_EQ(m.ConNames()[static_cast<size_t>(m.ConNameRow())].label, "オリオン");
}

TEST(ChartContentDialog, MovingTheViewActsOnce) {
  // Accepted with "する" the view moves; shown again the dialog offers
  // "しない", so a later OK that only changes the label language keeps the
  // chart where it is.
  SelObjModel m;
  m.Show(Input(kViewEquatorial));
  m.SetLang(2);
  m.SetConNameRow(Row(m, "Ori"));
  m.SetMoveOption(SelObjModel::kMove);
  ChartContentResult r = m.Accept();
  EXPECT_TRUE(r.moveView);
  EXPECT_DOUBLE_EQ(r.centreRa, 85.0 * kDegToRad);
  m.Show(Input(kViewEquatorial));
  EXPECT_EQ(m.MoveOption(), SelObjModel::kStay);
  EXPECT_EQ(m.ConNames()[static_cast<size_t>(m.ConNameRow())].label, "オリオン");  // the choice itself stays
  m.SetLang(1);
  r = m.Accept();
  EXPECT_FALSE(r.moveView);
  EXPECT_EQ(r.langMode, 1);
  // Without a move the choice is kept as it was.
  m.Show(Input(kViewEquatorial));
  EXPECT_EQ(m.MoveOption(), SelObjModel::kStay);
}

TEST(ChartContentDialog, OkHandsBackTheConstellationsCentreWhenTheViewIsToMove) {
  SelObjModel m;
  m.Show(Input(kViewEquatorial));
  EXPECT_EQ(m.MoveOption(), SelObjModel::kStay);
  m.SetLang(2);
  m.SetConNameRow(Row(m, "Ori"));  // 5 h 40 m, +2°
  m.SetScale(2);
  ChartContentResult r = m.Ok();
  EXPECT_EQ(r.viewMode, kViewEquatorial);
  EXPECT_EQ(r.hscaleIdx, 2);
  EXPECT_FALSE(r.moveView);

  m.SetMoveOption(SelObjModel::kMove);
  r = m.Ok();
  EXPECT_TRUE(r.moveView);
  EXPECT_DOUBLE_EQ(r.centreRa, 85.0 * kDegToRad);
  EXPECT_DOUBLE_EQ(r.centreDec, 2.0 * kDegToRad);
  m.SetConNameRow(Row(m, "Oct"));  // 20 h 30 m, −84°
  r = m.Ok();
  EXPECT_DOUBLE_EQ(r.centreRa, 307.5 * kDegToRad);
  EXPECT_DOUBLE_EQ(r.centreDec, -84.0 * kDegToRad);

  // leaving the equatorial chart in the dialog drops the scale and the move
  m.SetMethod(kViewIndex);
  r = m.Ok();
  EXPECT_EQ(r.viewMode, kViewIndex);
  EXPECT_EQ(r.hscaleIdx, 5);
  EXPECT_FALSE(r.moveView);
}

TEST(ChartContentDialog, ApplyingSetsTheViewByMode) {
  ChartContentResult r;
  r.hscaleIdx = 3;
  r.centreRa = 1.0;
  r.centreDec = 0.5;

  ChartView view;
  view.proj.alpha0 = 2.0;
  view.proj.delta0 = -0.2;
  Settings s;
  r.viewMode = kViewEquatorial;
  ApplyChartContent(r, s, view);
  EXPECT_EQ(view.viewMode, kViewEquatorial);
  EXPECT_EQ(view.zoomIndex, 3);
  EXPECT_EQ(view.fieldWidthDeg, 30.0);
  EXPECT_EQ(s.HscaleIdx, 3);
  EXPECT_EQ(view.proj.alpha0, 2.0);  // not moving: the centre stays
  EXPECT_EQ(view.proj.delta0, -0.2);

  r.moveView = true;
  ApplyChartContent(r, s, view);
  EXPECT_EQ(view.proj.alpha0, 1.0);
  EXPECT_EQ(view.proj.delta0, 0.5);

  // the index chart is centred on the pole of its hemisphere, 220° wide
  view.indexNorth = false;
  r.viewMode = kViewIndex;
  r.hscaleIdx = 1;
  ApplyChartContent(r, s, view);
  EXPECT_EQ(view.viewMode, kViewIndex);
  EXPECT_EQ(view.proj.alpha0, 0.0);
  EXPECT_EQ(view.proj.delta0, -kPi / 2);
  EXPECT_EQ(view.fieldWidthDeg, 220.0);
  EXPECT_EQ(view.zoomIndex, 1);
  EXPECT_EQ(s.HscaleIdx, 1);

  r.viewMode = kViewHorizon;
  ApplyChartContent(r, s, view);
  EXPECT_EQ(view.viewMode, kViewHorizon);
  EXPECT_EQ(view.proj.delta0, -kPi / 2);
}

TEST(ChartContentDialog, ApplyingTakesEveryContentSettingAndNothingElse) {
  // Every value the dialog edits differs from its default; shown, handed
  // back unchanged and applied to default settings it gives them all back.
  Settings edited;
  for (const auto& o : kSelObjOptions) edited.*o.member = !(edited.*o.member);
  for (const auto& k : kSelObjKinds) edited.*k.member = !(edited.*k.member);
  edited.PrecMode = true;
  edited.EpochMode = true;
  edited.EtcMag = 99;
  edited.EtcSize = 60;
  edited.StarMag = 8;
  edited.LangMode = 2;
  edited.FStarCatID = 2;
  edited.HscaleIdx = 0;
  ASSERT_NE(edited, Settings{});
  SelObjModel m;
  m.Show(Input(kViewEquatorial, edited));
  Settings applied;
  ChartView view;
  ApplyChartContent(m.Ok(), applied, view);
  EXPECT_EQ(applied, edited);

  // and settings outside the dialog are left alone
  Settings other = edited;
  other.tLong = 10;
  other.StarCol = 3;
  other.HipCat = "/hip/";
  ApplyChartContent(m.Ok(), other, view);
  EXPECT_EQ(other.tLong, 10);
  EXPECT_EQ(other.StarCol, 3);
  EXPECT_EQ(other.HipCat, "/hip/");
}

TEST(ChartContentDialog, TheShellAppliesTheResultToTheChartAndTheLayerButtonsWithoutWritingTheStore) {
  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  Shell shell(store, clock, dir.path());
  shell.Create();
  SelObjInput in = shell.SelObjState();
  EXPECT_EQ(in.viewMode, kViewHorizon);
  EXPECT_FALSE(in.realTime);
  SelObjModel m;
  m.Show(in);
  m.SetMethod(kViewEquatorial);
  m.SetOption(OptionIndex("ＮＧＣ天体"), true);
  m.SetOption(OptionIndex("星座線"), false);
  m.SetScale(4);
  shell.ApplyChartContent(m.Ok());
  EXPECT_EQ(shell.viewMode(), kViewEquatorial);
  EXPECT_EQ(shell.chartView().zoomIndex, 4);
  EXPECT_EQ(shell.ParmState().HscaleIdx, 4);
  EXPECT_TRUE(shell.ParmState().IsNgc);
  EXPECT_TRUE(shell.commands().Checked(Cmd::SpeedButtonIsNgc));
  EXPECT_FALSE(shell.commands().Checked(Cmd::SpeedButtonIsConLine));
  EXPECT_TRUE(shell.commands().Enabled(Cmd::MenuViewMove));
  EXPECT_EQ(store.writes, 0);
  // the next showing starts from what was applied
  EXPECT_EQ(shell.SelObjState().viewMode, kViewEquatorial);
}

}  // namespace
}  // namespace zib
