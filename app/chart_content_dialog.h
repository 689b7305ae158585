#pragma once
// The logic of the chart content dialog (TFormSelObj, "Zib - 視点の指定"):
// view mode, field of view, centre constellation, layers, label language,
// accuracy, epoch, limiting magnitudes and the faint-star catalogue. Every
// value comes from a list, a choice or a spin, so there is nothing to
// reject; values from a damaged store are shown at the nearest valid choice.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"

namespace zib {

class ChartView;

inline constexpr const char* kSelObjCaption = "Zib - 視点の指定";

// View modes as the dialog offers them (the chart's 0, 1, 2).
inline constexpr std::array<const char*, 3> kViewMethodCaptions = {"地平表示", "赤道索引", "赤道座標"};
inline constexpr int kMethodEquatorial = 2;
inline constexpr std::array<const char*, 7> kScaleCaptions = {"    １度", "    ５度", "  １０度", "  ３０度",
                                                              "  ６０度", "  ９０度", "１２０度"};
inline constexpr std::array<const char*, 2> kMoveOptCaptions = {"す  る", "しない"};
inline constexpr std::array<const char*, 3> kLangCaptions = {"日本語", "英  語", "略  号"};
inline constexpr std::array<const char*, 2> kPrecCaptions = {"簡 略", "厳 密"};
inline constexpr std::array<const char*, 2> kEpochCaptions = {"Ｊ２０００", "視位置"};
inline constexpr std::array<const char*, 3> kFStarCatCaptions = {"BSC", "Hipparcos", "GSC-ACT"};

// The "オプション(&O)" check boxes. `allModes`: enabled on the horizon map
// and the index chart too; the others only on the equatorial chart.
struct SelObjOption {
  const char* caption;
  bool Settings::*member;
  bool allModes;
};
inline constexpr int kSelObjOptionCount = 15;
inline constexpr std::array<SelObjOption, kSelObjOptionCount> kSelObjOptions = {{
    {"星座名", &Settings::IsConName, true},
    {"星座線", &Settings::IsConLine, true},
    {"BSC番号", &Settings::IsBscNo, false},
    {"グリッド", &Settings::IsGrid, true},
    {"目  盛", &Settings::IsScale, false},
    {"星の略符", &Settings::IsStarAlg, false},
    {"星の名称", &Settings::IsStarName, true},
    {"月・惑星", &Settings::IsPlanet, true},
    {"彗  星", &Settings::IsComet, true},
    {"微光星", &Settings::IsFstar, false},
    {"Ｍ天体", &Settings::IsM, true},
    {"ＮＧＣ天体", &Settings::IsNgc, false},
    {"ＩＣ天体", &Settings::IsIc, false},
    {"ＵＧＣ天体", &Settings::IsUgc, false},
    {"地平線", &Settings::IsHorizLine, true},
}};

// The "恒星外表示(&N)" check boxes.
struct SelObjKind {
  const char* caption;
  bool Settings::*member;
};
inline constexpr int kSelObjKindCount = 5;
inline constexpr std::array<SelObjKind, kSelObjKindCount> kSelObjKinds = {{
    {"系外星雲", &Settings::IsGx},
    {"散光星雲", &Settings::IsNb},
    {"惑星状星雲", &Settings::IsPl},
    {"散開星団", &Settings::IsOc},
    {"球状星団", &Settings::IsGb},
}};

// Spin ranges.
inline constexpr int kEtcSizeMin = 0, kEtcSizeMax = 60;
inline constexpr int kMagMin = 8, kMagMax = 24;
inline constexpr int kEtcMagNoLimit = 99;

// The values shown for stored values outside the dialog's choices: spins at
// the nearest end (a non-stellar limit above 24 is "no limit", 99); the
// field of view at the nearest end of 0..6, as the chart's zoom holds it; a
// label language or faint-star catalogue outside its choices as the chart
// treats it (Japanese labels, the BSC).
int ShownEtcMag(int v);
int ShownStarMag(int v);
int ShownEtcSize(int v);
int ShownScale(int v);
int ShownLang(int v);
int ShownFStarCat(int v);

// One entry of the constellation list: its label and its row in the
// constellation table.
struct ConstellationItem {
  std::string label;
  int index;
};
// The 89 entries labelled by language (0 Japanese, 1 Latin, 2 the
// three-letter abbreviation), sorted by label: letters without regard to
// case, katakana among the hiragana of the same sound. Entries with the same
// label (Serpens, head and tail) keep the table's order.
std::vector<ConstellationItem> ConstellationList(int langMode);

// What the main window takes over on OK.
struct ChartContentResult {
  int viewMode = 0;
  int hscaleIdx = 5;
  // Equatorial chart only: put the chart centre on the constellation.
  bool moveView = false;
  double centreRa = 0, centreDec = 0;  // radians, J2000
  bool precMode = false, epochMode = false;
  std::array<bool, kSelObjOptionCount> options{};
  std::array<bool, kSelObjKindCount> kinds{};
  int etcMag = 18, etcSize = 1, starMag = 12, langMode = 0, fStarCatID = 0;
};

// What the main window hands over when the dialog is shown.
struct SelObjInput {
  Settings settings;
  int viewMode = 0;
  bool realTime = false;
};

// Applies a result: the view mode with its set-up (index chart: centre on
// the pole of the current hemisphere, field 220°; equatorial chart: the
// constellation's centre when moving was chosen), the zoom index, and the
// content settings. Nothing is written to the store here.
void ApplyChartContent(const ChartContentResult& r, Settings& s, ChartView& view);

class SelObjModel {
 public:
  enum MoveOpt : int { kMove = 0, kStay = 1 };

  // Every control from the settings and the current view mode. The chosen
  // constellation and the move choice are the dialog's own and stay from one
  // showing to the next.
  void Show(const SelObjInput& in);

  // "座標系(&M)": disabled while the chart time runs in real time.
  int Method() const { return method_; }
  bool MethodEnabled() const { return methodEnabled_; }
  void SetMethod(int mode);

  // Enabled only for the equatorial chart.
  bool EquatorialControlsEnabled() const { return method_ == kMethodEquatorial; }
  bool OptionEnabled(int i) const;

  int Scale() const { return scale_; }
  void SetScale(int index);

  // The constellation list and its selected row (-1: none).
  const std::vector<ConstellationItem>& ConNames() const { return conNames_; }
  int ConNameRow() const;
  void SetConNameRow(int row);

  int MoveOption() const { return moveOpt_; }
  void SetMoveOption(int opt);

  bool Option(int i) const { return options_[static_cast<size_t>(i)]; }
  void SetOption(int i, bool on);
  bool Kind(int i) const { return kinds_[static_cast<size_t>(i)]; }
  void SetKind(int i, bool on);

  // "表示指定(&L)": changing it refills the constellation list.
  int Lang() const { return lang_; }
  void SetLang(int lang);
  int Prec() const { return prec_; }
  void SetPrec(int v);
  int Epoch() const { return epoch_; }
  void SetEpoch(int v);
  int FStarCat() const { return fStarCat_; }
  void SetFStarCat(int v);

  // Spins: "恒星外" 8..24, above 24 the no-limit 99; "恒　星" 8..24;
  // "ｻｲｽﾞ" 0..60. Each stops at its ends.
  int EtcMag() const { return etcMag_; }
  int StarMag() const { return starMag_; }
  int EtcSize() const { return etcSize_; }
  void EtcMagUp();
  void EtcMagDown();
  void StarMagUp() { starMag_ = std::min(starMag_ + 1, kMagMax); }
  void StarMagDown() { starMag_ = std::max(starMag_ - 1, kMagMin); }
  void EtcSizeUp() { etcSize_ = std::min(etcSize_ + 1, kEtcSizeMax); }
  void EtcSizeDown() { etcSize_ = std::max(etcSize_ - 1, kEtcSizeMin); }

  // "設定": every choice; the scale and the constellation's centre only for
  // the equatorial chart.
  ChartContentResult Ok() const;
  // The dialog's OK: the result of Ok(), after which the move choice goes
  // back to "しない", so that moving the view acts once and a later OK that
  // changes something else leaves the chart where it is.
  ChartContentResult Accept();

 private:
  void Refill();

  int method_ = 0;
  bool methodEnabled_ = true;
  int scale_ = 5;
  int shownScale_ = 5;
  std::vector<ConstellationItem> conNames_;
  std::optional<int> chosen_;  // row of the constellation table
  int moveOpt_ = kStay;
  std::array<bool, kSelObjOptionCount> options_{};
  std::array<bool, kSelObjKindCount> kinds_{};
  int lang_ = 0, prec_ = 0, epoch_ = 0, fStarCat_ = 0;
  int etcMag_ = 18, starMag_ = 12, etcSize_ = 1;
};

}  // namespace zib
