#pragma once
// Moving the telescope by hand (E-DAVE2): the dialog "マニュアル移動"
// (TFormManualCtrl), the arrow keys of the main window, and the stepping
// commands field shift and return to the reference position (their slews
// go through the control cycle's goto). Plain C++.
#include <array>
#include <string>
#include <vector>

#include "control/command_sink.h"
#include "control/telescope_state.h"

namespace zib {

inline constexpr const char* kManualCtrlCaption = "マニュアル移動";
inline constexpr std::array<const char*, 3> kManualSpeedCaptions = {"低速", "中速", "高速"};
inline constexpr std::array<const char*, 2> kManualScopePosCaptions = {"東", "西"};
inline constexpr const char* kManualStopCaption = "STOP";
inline constexpr const char* kManualCloseCaption = "閉じる";
inline constexpr const char* kMsgBackToReference = "基準位置に戻ります";
inline constexpr const char* kQuestionAltTooLow = "高度が低すぎます。いいですか？";
inline constexpr const char* kQuestionAltTooHigh = "高度が高すぎます。いいですか？";
inline constexpr const char* kQuestionDecTooHigh = "緯度が高すぎます。いいですか？";
inline constexpr const char* kRemarkNg = "    NG";
inline constexpr int kManualNorth = 0, kManualWest = 1, kManualSouth = 2, kManualEast = 3;

// What the dialog shows.
struct ManualCtrlView {
  int speed = 2;
  int scopePos = 0;
  bool scopePosEnabled = false;  // E-DAVE2 with a German mount only
  bool revRA = false, revDC = false;
  const char* revRACaption = "赤経反転";
  const char* revDCCaption = "赤緯反転";
};
ManualCtrlView ManualCtrlFormShow(const TelescopeState& s);

// Button down: a continuous move of one axis (code 9).
void ManualMoveStart(TelescopeState& s, ScopeCommandSink& link, int direction);
// Button up and "STOP": resume the drive (code 6, "SP1").
void ManualMoveStop(ScopeCommandSink& link);

// The main window's keys.
enum class MoveKey { Escape, Left, Right, Up, Down, Other };
struct KeyOutcome {
  bool handled = false;  // the key was the telescope's
  bool abortSlew = false;
  bool repaint = false;
};
// Keys work only while connected to an E-DAVE2. Shift+↑/↓ change the field
// circle (ScopeScale, arcminutes) by 30 within 0..300.
KeyOutcome ManualKeyDown(TelescopeState& s, ScopeCommandSink& link, bool connected, MoveKey key, bool shift);
KeyOutcome ManualKeyUp(TelescopeState& s, ScopeCommandSink& link, bool connected, MoveKey key);

// --- field shift and return to the reference position

enum class ShiftDirection { North = 0, South = 1, East = 2, West = 3 };
inline constexpr std::array<const char*, 4> kShiftDirectionCaptions = {"北", "南", "東", "西"};

struct FieldShiftCounters {
  int k = 1, r = 1, s = 1, t = 1;
  int count = 3;  // fields in a row
  int R = 1, S = 3;
};

struct FieldShiftSettings {
  ShiftDirection direction = ShiftDirection::East;
  double eastWestArcmin = 0;
  double northSouthArcmin = 0;
  double objectDec = 0;  // declination of the chosen object, radians
};

struct FieldShiftStep {
  double ra = 0, dec = 0;
  std::string recordName;  // "  *", " **" or "***", blank-padded to 16
  std::string message;     // "基準位置に戻ります" when the rows start over
};

// The next field of the row from the reference position; the other
// coordinate stays the telescope's current one.
FieldShiftStep NextFieldShift(FieldShiftCounters& c, const FieldShiftSettings& st, double refRA, double refDC,
                              double curRA, double curDC);
// The same with the steps already in radians (east-west already divided by
// the cosine of the object's declination).
FieldShiftStep NextFieldShiftSteps(FieldShiftCounters& c, ShiftDirection direction, double stepEW, double stepNS,
                                   double refRA, double refDC, double curRA, double curDC);
// Back to the reference position: counters to 1, record "***".
FieldShiftStep ReturnToReference(FieldShiftCounters& c, double refRA, double refDC);

// The questions asked before a slew to a place at altitude alt (radians)
// and declination dec, in order; each answered No cancels the slew.
std::vector<const char*> SlewQuestions(const TelescopeState& s, double alt, double dec);

// A record name padded with blanks to 16 characters.
std::string PadRecordName(const std::string& name);

}  // namespace zib
