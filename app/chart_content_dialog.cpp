#include "app/chart_content_dialog.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "astro/angles.h"
#include "catalog/tables.h"
#include "chart/view.h"

namespace zib {

namespace {

// Code points of a UTF-8 text, folded for sorting: ASCII letters to lower
// case, katakana to the hiragana of the same sound.
std::u32string SortKey(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    size_t n = 1;
    if (c >= 0xF0) cp = c & 0x07, n = 4;
    else if (c >= 0xE0) cp = c & 0x0F, n = 3;
    else if (c >= 0xC0) cp = c & 0x1F, n = 2;
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if (cp >= U'A' && cp <= U'Z') cp += U'a' - U'A';
    if (cp >= U'\u30A1' && cp <= U'\u30F6') cp -= 0x60;
    out.push_back(cp);
  }
  return out;
}

}  // namespace

int ShownEtcMag(int v) {
  if (v < kMagMin) return kMagMin;
  if (v > kMagMax) return kEtcMagNoLimit;
  return v;
}
int ShownStarMag(int v) { return std::clamp(v, kMagMin, kMagMax); }
int ShownEtcSize(int v) { return std::clamp(v, kEtcSizeMin, kEtcSizeMax); }
int ShownScale(int v) { return std::clamp(v, 0, static_cast<int>(kScaleCaptions.size()) - 1); }
int ShownLang(int v) { return v >= 0 && v < static_cast<int>(kLangCaptions.size()) ? v : 0; }
int ShownFStarCat(int v) { return v >= 0 && v < static_cast<int>(kFStarCatCaptions.size()) ? v : 0; }

std::vector<ConstellationItem> ConstellationList(int langMode) {
  std::vector<std::pair<std::u32string, ConstellationItem>> keyed;
  for (int i = 0; i < kConstellationCount; ++i) {
    std::string label = ConstellationLabelText(i, langMode);
    keyed.push_back({SortKey(label), {std::move(label), i}});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ConstellationItem> items;
  for (auto& k : keyed) items.push_back(std::move(k.second));
  return items;
}

void ApplyChartContent(const ChartContentResult& r, Settings& s, ChartView& view) {
  view.viewMode = std::clamp(r.viewMode, 0, 2);
  s.HscaleIdx = r.hscaleIdx;
  view.ZoomTo(r.hscaleIdx);
  switch (view.viewMode) {
    case kViewIndex:
      view.proj.alpha0 = 0;
      view.proj.delta0 = view.indexNorth ? kPi / 2 : -kPi / 2;
      view.fieldWidthDeg = kIndexFieldWidthDeg;
      break;
    case kViewEquatorial:
      if (r.moveView) {
        view.proj.alpha0 = r.centreRa;
        view.proj.delta0 = r.centreDec;
      }
      break;
    default: break;
  }
  s.PrecMode = r.precMode;
  s.EpochMode = r.epochMode;
  for (size_t i = 0; i < kSelObjOptions.size(); ++i) s.*kSelObjOptions[i].member = r.options[i];
  for (size_t i = 0; i < kSelObjKinds.size(); ++i) s.*kSelObjKinds[i].member = r.kinds[i];
  s.EtcMag = r.etcMag;
  s.EtcSize = r.etcSize;
  s.StarMag = r.starMag;
  s.LangMode = r.langMode;
  s.FStarCatID = r.fStarCatID;
}

void SelObjModel::Show(const SelObjInput& in) {
  const Settings& s = in.settings;
  method_ = std::clamp(in.viewMode, 0, 2);
  methodEnabled_ = !in.realTime;
  scale_ = shownScale_ = ShownScale(s.HscaleIdx);
  for (size_t i = 0; i < kSelObjOptions.size(); ++i) options_[i] = s.*kSelObjOptions[i].member;
  for (size_t i = 0; i < kSelObjKinds.size(); ++i) kinds_[i] = s.*kSelObjKinds[i].member;
  lang_ = ShownLang(s.LangMode);
  prec_ = s.PrecMode ? 1 : 0;
  epoch_ = s.EpochMode ? 1 : 0;
  fStarCat_ = ShownFStarCat(s.FStarCatID);
  etcMag_ = ShownEtcMag(s.EtcMag);
  starMag_ = ShownStarMag(s.StarMag);
  etcSize_ = ShownEtcSize(s.EtcSize);
  if (method_ == kMethodEquatorial) Refill();
}

void SelObjModel::SetMethod(int mode) {
  if (!methodEnabled_ || mode < 0 || mode > 2) return;
  method_ = mode;
  if (method_ == kMethodEquatorial) Refill();
}

bool SelObjModel::OptionEnabled(int i) const {
  if (i < 0 || i >= kSelObjOptionCount) return false;
  return kSelObjOptions[static_cast<size_t>(i)].allModes || method_ == kMethodEquatorial;
}

void SelObjModel::SetScale(int index) {
  if (EquatorialControlsEnabled() && index >= 0 && index < static_cast<int>(kScaleCaptions.size())) scale_ = index;
}

void SelObjModel::Refill() {
  conNames_ = ConstellationList(lang_);
  if (!chosen_ && !conNames_.empty()) chosen_ = conNames_.front().index;
}

int SelObjModel::ConNameRow() const {
  if (!chosen_) return -1;
  for (size_t row = 0; row < conNames_.size(); ++row)
    if (conNames_[row].index == *chosen_) return static_cast<int>(row);
  return -1;
}

void SelObjModel::SetConNameRow(int row) {
  if (EquatorialControlsEnabled() && row >= 0 && row < static_cast<int>(conNames_.size()))
    chosen_ = conNames_[static_cast<size_t>(row)].index;
}

void SelObjModel::SetMoveOption(int opt) {
  if (EquatorialControlsEnabled() && (opt == kMove || opt == kStay)) moveOpt_ = opt;
}

void SelObjModel::SetOption(int i, bool on) {
  if (OptionEnabled(i)) options_[static_cast<size_t>(i)] = on;
}

void SelObjModel::SetKind(int i, bool on) {
  if (i >= 0 && i < kSelObjKindCount) kinds_[static_cast<size_t>(i)] = on;
}

void SelObjModel::SetLang(int lang) {
  if (lang < 0 || lang >= static_cast<int>(kLangCaptions.size())) return;
  lang_ = lang;
  Refill();
}

void SelObjModel::SetPrec(int v) {
  if (v == 0 || v == 1) prec_ = v;
}

void SelObjModel::SetEpoch(int v) {
  if (v == 0 || v == 1) epoch_ = v;
}

void SelObjModel::SetFStarCat(int v) {
  if (v >= 0 && v < static_cast<int>(kFStarCatCaptions.size())) fStarCat_ = v;
}

void SelObjModel::EtcMagUp() {
  if (etcMag_ == kEtcMagNoLimit) return;
  etcMag_ = etcMag_ >= kMagMax ? kEtcMagNoLimit : etcMag_ + 1;
}

void SelObjModel::EtcMagDown() {
  if (etcMag_ == kEtcMagNoLimit) etcMag_ = kMagMax;
  else etcMag_ = std::max(etcMag_ - 1, kMagMin);
}

ChartContentResult SelObjModel::Accept() {
  ChartContentResult r = Ok();
  moveOpt_ = kStay;
  return r;
}

ChartContentResult SelObjModel::Ok() const {
  ChartContentResult r;
  r.viewMode = method_;
  r.hscaleIdx = shownScale_;
  if (method_ == kMethodEquatorial) {
    r.hscaleIdx = scale_;
    double ra = 0, dec = 0;
    if (moveOpt_ == kMove && chosen_ && ConstellationLabelPosition(*chosen_, ra, dec)) {
      r.moveView = true;
      r.centreRa = ra;
      r.centreDec = dec;
    }
  }
  r.precMode = prec_ == 1;
  r.epochMode = epoch_ == 1;
  r.options = options_;
  r.kinds = kinds_;
  r.etcMag = etcMag_;
  r.etcSize = etcSize_;
  r.starMag = starMag_;
  r.langMode = lang_;
  r.fStarCatID = fStarCat_;
  return r;
}

}  // namespace zib
