#pragma once
// The slew dialog ("Zib - 導入位置の指定"): what its controls show, which
// are enabled, and its "設定" (find the object and compute its place), in
// the order of its checks, each failure reported on the status line with
// the focus on the field in error.
#include <optional>
#include <string>
#include <vector>

#include "app/object_search.h"
#include "app/reservations.h"
#include "app/time_dialogs.h"

namespace zib {

inline constexpr const char* kMoveParmCaption = "Zib - 導入位置の指定";
inline constexpr const char* kMsgNoReference = "基準位置が設定されていない！！";
inline constexpr const char* kMsgDateEmpty = "日付未入力！！";
inline constexpr const char* kMsgTimeEmpty = "時刻未入力！！";
inline constexpr const char* kMsgMoveQtyError = "相対移動量エラー！！";
inline constexpr const char* kMsgRepeatError = "繰返し回数エラー！！";
inline constexpr const char* kMsgRaEmpty = "赤経未入力！！";
inline constexpr const char* kMsgRaError = "赤経エラー！！";
inline constexpr const char* kMsgDcEmpty = "赤緯未入力！！";
inline constexpr const char* kMsgDcError = "赤緯エラー!!";

// Modes of RadioGroupMode.
enum SlewMode : int { kModeReference = 0, kModeRelative = 1, kModeReturn = 2, kModeNewReference = 3 };

// What the dialog opens with.
struct MoveParmInput {
  int ccdSizeH = 0, ccdSizeV = 0;  // the amounts start as the CCD field (arcminutes)
  bool epochApparent = false;      // the chart's EpochMode
  bool linkOpen = false;
  bool positionKnown = false;      // the telescope position is known
  double telescopeRa = 0, telescopeDec = 0;
  double jdUT = 0, timeZone = 9;   // the chart time
  // As last applied.
  int direction = 0;
  int repeat = 3;
  bool moveCenter = false;
};

// What "完了" hands to the main window.
struct MoveParmResult {
  int kind = 0;
  int mode = kModeReference;
  std::string name;
  double ra = 0, dec = 0;  // the target, in the chart's epoch
  std::optional<OrbitElements> elements;
  std::string catalogueId;
  bool epochApparent = false;  // the dialog's epoch flag
  bool errorMod = false;
  bool moveCenter = false;
  int direction = 0;
  int qtyEW = 1, qtyNS = 1;  // arcminutes
  int repeat = 3;
};

// The field that gets the focus after a failed check.
enum class MoveParmField { kNone, kMode, kDate, kTime, kObjId, kQtyEW, kQtyNS, kRepeat, kRa, kDc };

class MoveParmModel {
 public:
  // FormShow: the fields for a new showing, unlocked.
  void Show(const MoveParmInput& in, const ReservationList& rsv);
  // A click on RadioGroupObj.
  void ObjKindChanged(int kind);
  // An entry of ComboBoxRsv chosen: its kind and identifier.
  void RsvSelected(int index);
  // "設定". The context is at the chart time. True when a target was found
  // and the dialog locked; an entry may have been added to rsv.
  bool ButtonSetClick(TAaContext& ctx, SearchSources& src, ReservationList& rsv, int precMode, int langMode);
  // "再設定".
  void ButtonNgClick();
  // The spin buttons: one step up (+1) or down (−1) within their ranges.
  void SpinQtyEW(int step) { Spin(qtyEW, step, 1, 999); }
  void SpinQtyNS(int step) { Spin(qtyNS, step, 1, 999); }
  void SpinRepeat(int step) { Spin(shftMax, step, 1, 99); }

  const MoveParmResult& Result() const { return result_; }

  // The controls.
  int objKind = 0;
  std::string objId, date, time, ra, dc, mag, size;
  int epochItem = 0;  // 0 "Ｊ２０００", 1 "視位置"
  bool epochEnabled = true;
  bool errorModEnabled = false, errorModChecked = false;
  bool rsvEnabled = false, rsvChecked = false;
  bool moveCenterChecked = false;
  bool rsvComboEnabled = false;
  std::vector<std::string> rsvItems;
  int rsvIndex = -1;
  int mode = kModeReference;
  bool modeEnabled = false;
  int direction = 0;
  std::string qtyEW, qtyNS, shftMax;
  bool locked = false;  // groups disabled, fields read-only, spins and "設定" disabled
  bool okEnabled = false, setEnabled = true, ngEnabled = true;
  std::string status;
  MoveParmField focus = MoveParmField::kNone;

 private:
  void EnableForKind();
  bool Fail(const char* message, MoveParmField field);
  static void Spin(std::string& field, int step, int lo, int hi);

  bool linkOpen_ = false;
  bool positionKnown_ = false;
  bool chartApparent_ = false;
  MoveParmResult result_;
};

}  // namespace zib
