#pragma once
// What the main window does with a target: "完了" of the slew dialog (the
// field-shift setup, moving objects, the four modes, centring the chart,
// the altitude questions when the link is open, the slew and its record in
// the daily report) and "予次" (the next reservation, its quiet search, the
// same questions, the slew and the record).
#include <functional>
#include <optional>
#include <string>

#include "app/daily_report.h"
#include "app/move_parm.h"
#include "app/reservations.h"
#include "chart/pick.h"

namespace zib {

// The slew state the main window keeps between commands.
struct SlewSetup {
  double refRa = 0, refDec = 0;        // the reference position
  double targetRa = 0, targetDec = 0;  // the target (chart's epoch)
  int shiftCounters[4] = {1, 1, 1, 1};
  // The field shift: steps in radians, direction 0 "北" 1 "南" 2 "東" 3 "西".
  double stepEW = 0, stepNS = 0;
  int direction = 0;
  int repeat = 3;
  bool moveCenter = false;
  bool errorCorrection = false;
  bool movingObject = false;
  std::optional<OrbitElements> elements;
  std::string recordName;
  std::string catalogueId;  // the selected-object record
};

// The main window's side of a slew.
struct DeliverEnv {
  ITelescopeLink* link = nullptr;  // null: closed
  int targetScope = 2;             // 2 E-DAVE2
  int mountId = 0;                 // 1 fork, 2 altazimuth
  double altAlarm = 90, dcAlarm = 90;  // degrees
  bool learningChecked = false;        // MenuLearnDrvErr
  int viewMode = 2;
  // The altitude (radians) at the chart time of a place in the chart's epoch.
  std::function<double(double ra, double dec)> altitude;
  AskYesNo ask;  // caption "Zib", Yes/No, question mark
  // Mode 1: one relative move of the field shift.
  std::function<void(SlewSetup&)> relativeMove;

  bool Connected() const { return link != nullptr && link->Connected(); }
};

struct DeliverOutcome {
  std::optional<bool> epochApparent;      // the link was closed: EpochMode takes the dialog's flag
  bool rsvNextEnabled = false;            // "予次"
  std::optional<bool> trkMoveObjEnabled;  // MenuTrkMoveObj enabled or not, unticked either way
  bool shiftButtonsEnabled = false;       // "ｼﾌﾄ" and "戻る"
  bool centreChart = false;               // the chart centre moved to the target
  bool slewStarted = false;
  bool recorded = false;
  std::string recordName;  // as written in the report
  std::string remark;
};

// The three altitude questions; each one that applies is asked, also after
// an earlier No. True when every question was answered Yes or not asked.
bool AskAltitudeQuestions(double altitude, double dec, const DeliverEnv& env);

// "完了".
DeliverOutcome ApplyDeliver(const MoveParmResult& r, int reservationCount, const DeliverEnv& env, SlewSetup& setup,
                            DailyReport& report, const LocalDateTime& now);

// A slew to the setup's target under its record name: the questions when
// connected, the slew, and the record.
DeliverOutcome SlewAndRecord(const DeliverEnv& env, SlewSetup& setup, DailyReport& report, const LocalDateTime& now);

// "ｼﾌﾄ": the next field of the row from the reference position (the other
// coordinate the telescope's current one); tell shows "基準位置に戻ります"
// when the rows start over. "戻る": back to the reference position. Both
// ask the altitude questions when connected, slew, and record the slew.
DeliverOutcome ShiftField(const DeliverEnv& env, SlewSetup& setup, DailyReport& report, const LocalDateTime& now,
                          double curRa, double curDec, const std::function<void(const std::string&)>& tell);
DeliverOutcome ReturnToReference(const DeliverEnv& env, SlewSetup& setup, DailyReport& report,
                                 const LocalDateTime& now);

struct NextRsvOutcome {
  bool wrapped = false;   // "先頭位置へ戻ります！！" was shown
  bool searched = false;  // the entry had a kind with a search, and it found the object
  bool slewStarted = false;
  bool recorded = false;
  std::string recordName, remark;
};

// "予次". tell shows a message with the caption "確認" and an OK button. An
// entry of kind 0 or outside 1..10 has no search: the step ends there, like
// a failed search, without a record.
NextRsvOutcome NextReservation(ReservationList& rsv, TAaContext& ctx, SearchSources& src, bool apparent,
                               int precMode, int langMode, const DeliverEnv& env, SlewSetup& setup,
                               DailyReport& report, const LocalDateTime& now,
                               const std::function<void(const std::string&)>& tell);

}  // namespace zib
