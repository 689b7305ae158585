#include "app/move_parm.h"

#include <cstdio>

#include "app/chart_clock.h"
#include "astro/textfmt.h"

namespace zib {
namespace {

std::string Int(int v) { return std::to_string(v); }

// "%d" within lo..hi.
bool ReadAmount(const std::string& text, int lo, int hi, int& v) {
  return std::sscanf(text.c_str(), "%d", &v) == 1 && v >= lo && v <= hi;
}

std::string TrimmedEmpty(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos ? "" : s; }

}  // namespace

void MoveParmModel::Show(const MoveParmInput& in, const ReservationList& rsv) {
  linkOpen_ = in.linkOpen;
  positionKnown_ = in.positionKnown;
  chartApparent_ = in.epochApparent;
  qtyEW = Int(in.ccdSizeH);
  qtyNS = Int(in.ccdSizeV);
  direction = in.direction;
  shftMax = Int(in.repeat);
  moveCenterChecked = in.moveCenter;
  epochItem = in.epochApparent ? 1 : 0;
  rsvItems = rsv.entries;
  rsvIndex = rsv.index;
  rsvChecked = false;
  modeEnabled = in.linkOpen;
  if (!in.linkOpen) mode = kModeReference;
  if (in.positionKnown) {
    ra = FormatRaHm(in.telescopeRa);
    dc = FormatDecDm(in.telescopeDec);
  }
  errorModEnabled = in.positionKnown;
  if (!errorModEnabled) errorModChecked = false;
  const ShownTime t = SplitJd(in.jdUT + in.timeZone / 24.0);
  date = DateText(t);
  time = TimeText(t);
  locked = false;
  okEnabled = false;
  setEnabled = true;
  ngEnabled = true;
  status.clear();
  focus = MoveParmField::kNone;
  EnableForKind();
}

void MoveParmModel::EnableForKind() {
  const bool fromList = objKind == kObjReservation;
  rsvComboEnabled = fromList;
  rsvEnabled = !fromList && objKind != kObjCoordinates;
  if (!rsvEnabled) rsvChecked = false;
  epochEnabled = objKind == kObjCoordinates;
  if (!epochEnabled) epochItem = chartApparent_ ? 1 : 0;
}

void MoveParmModel::ObjKindChanged(int kind) {
  objKind = kind;
  EnableForKind();
}

void MoveParmModel::RsvSelected(int index) {
  if (index < 0 || index >= static_cast<int>(rsvItems.size())) return;
  rsvIndex = index;
  const RsvEntry e = ParseRsvLine(rsvItems[static_cast<size_t>(index)]);
  objKind = e.kind;
  objId = e.id;
  EnableForKind();
}

bool MoveParmModel::Fail(const char* message, MoveParmField field) {
  status = message;
  focus = field;
  return false;
}

bool MoveParmModel::ButtonSetClick(TAaContext& ctx, SearchSources& src, ReservationList& rsv, int precMode,
                                   int langMode) {
  // 1.
  status.clear();
  focus = MoveParmField::kNone;
  if (mode != kModeReference && !positionKnown_) return Fail(kMsgNoReference, MoveParmField::kMode);
  // 2. The fields only show the chart time; they are checked all the same.
  double jd = 0, fraction = 0;
  if (TrimmedEmpty(date).empty()) return Fail(kMsgDateEmpty, MoveParmField::kDate);
  if (!ParseDate(date, jd)) return Fail(kMsgDateError, MoveParmField::kDate);
  if (TrimmedEmpty(time).empty()) return Fail(kMsgTimeEmpty, MoveParmField::kTime);
  if (!ParseClock(time, fraction)) return Fail(kMsgTimeError, MoveParmField::kTime);

  // 3. The object.
  MoveParmResult r;
  r.kind = objKind;
  r.mode = mode;
  const bool apparent = epochItem == 1;
  std::optional<SearchResult> found;
  if (mode == kModeReference) {
    if (objKind == kObjCoordinates) {
      r.name = objId.empty() ? "null" : objId;
    } else {
      SearchResult s = SearchObject(ctx, src, objKind, objId, apparent, precMode, langMode);
      if (!s.found && !s.goOn) return Fail(s.message.c_str(), MoveParmField::kObjId);
      status = s.message;  // a Hipparcos or GSC miss says so and goes on
      ra = FormatRaHm(s.ra);
      dc = FormatDecDm(s.dec);
      mag = s.mag;
      size = s.size;
      r.name = s.name;
      r.catalogueId = s.catalogueId;
      r.elements = s.elements;
      found = std::move(s);
    }
    if (rsvEnabled && rsvChecked) {
      rsv.Add(RsvLine(objKind, objId));
      rsvItems = rsv.entries;
      rsvIndex = rsv.index;
      rsvChecked = false;
    }
  }
  // 4. The relative move.
  if (!ReadAmount(qtyEW, 1, 999, r.qtyEW)) return Fail(kMsgMoveQtyError, MoveParmField::kQtyEW);
  if (!ReadAmount(qtyNS, 1, 999, r.qtyNS)) return Fail(kMsgMoveQtyError, MoveParmField::kQtyNS);
  if (!ReadAmount(shftMax, 1, 99, r.repeat)) return Fail(kMsgRepeatError, MoveParmField::kRepeat);
  // 5. The position fields, read for every kind.
  double typedRa = 0, typedDec = 0;
  if (TrimmedEmpty(ra).empty()) return Fail(kMsgRaEmpty, MoveParmField::kRa);
  if (!ParseRaHm(ra, typedRa)) return Fail(kMsgRaError, MoveParmField::kRa);
  if (TrimmedEmpty(dc).empty()) return Fail(kMsgDcEmpty, MoveParmField::kDc);
  if (!ParseDecDm(dc, typedDec)) return Fail(kMsgDcError, MoveParmField::kDc);
  // 6. The target.
  if (found) {
    r.ra = found->ra;
    r.dec = found->dec;
  } else {
    r.ra = typedRa;
    r.dec = typedDec;
    if (objKind == kObjCoordinates && !apparent && chartApparent_) {
      EquPos pos{typedRa, typedDec, 1.0};
      ApparentStar(ctx, nullptr, pos, true, precMode, 1, kOutputEquatorial);
      r.ra = pos.ra;
      r.dec = pos.dec;
    }
  }
  r.epochApparent = apparent;
  r.errorMod = errorModChecked;
  r.moveCenter = moveCenterChecked;
  r.direction = direction;
  result_ = std::move(r);
  // 7. Locked.
  locked = true;
  setEnabled = false;
  okEnabled = true;
  ngEnabled = true;
  return true;
}

void MoveParmModel::ButtonNgClick() {
  locked = false;
  modeEnabled = linkOpen_;
  okEnabled = false;
  setEnabled = true;
  EnableForKind();
}

void MoveParmModel::Spin(std::string& field, int step, int lo, int hi) {
  int v = 0;
  if (std::sscanf(field.c_str(), "%d", &v) != 1) v = lo;
  v += step;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  field = Int(v);
}

}  // namespace zib
