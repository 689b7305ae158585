#pragma once
// The telescope's part of the one-second cycle and the slew state machine:
// the start of a slew with its meridian test, the equatorial and altazimuth
// step computations, the reverse slew (meridian flip of a German mount),
// the completion with the altazimuth correcting slews, the scope position
// from the E-DAVE2 step counters, the safety stops, the abort and the
// following of a moving object. Plain C++.
//
// Locks: every call is made with the program lock held. Nothing here waits
// for the user: the meridian question is a two-step call (StartGoto returns
// needQuestion, the caller asks with the lock released and calls again with
// the answer), and the progress window is shown by the caller after
// StartGoto returns.
#include <cstdint>
#include <string>

#include "control/mount_link.h"
#include "control/telescope_state.h"
#include "platform/clock.h"
#include "platform/ui_sink.h"

namespace zib {

inline constexpr const char* kMsgMeridianQuestion = "子午線を越えます。反転導入しますか？";
inline constexpr const char* kMsgRevPosQuestion = "鏡筒ポジションを反転させます。実行しますか？";
inline constexpr const char* kMsgHaSafeStop = "時角が安全位置を越えたので停止します！！";
inline constexpr const char* kMsgAltSafeStop = "高度が安全位置より下がったので停止します！！";
inline constexpr const char* kMsgGotoComplete = "導入完了";
inline constexpr const char* kMsgCorrectingSlew = "補正導入します";
inline constexpr const char* kMsgReverseSlew = "反転導入中...";
inline constexpr const char* kTitleGoto = "自動導入中";
inline constexpr const char* kTitleMoon = "月追尾中";
inline constexpr const char* kTitleAsteroid = "小惑星追尾中";
inline constexpr const char* kTitleComet = "彗星追尾中";
inline constexpr const char* kButtonCancelGoto = "取り消し";
inline constexpr const char* kButtonBackToSidereal = "恒星時運転に戻る";

// Slews a goto may make in all (the first and the correcting ones).
inline constexpr int kMaxSlewCount = 5;
// Tolerance of an altazimuth arrival, radians.
inline constexpr double kArrivalTolerance = 0.0001;
// Counter changes below this angle (radians) leave the equatorial right ascension alone.
inline constexpr double kRaDeadBand = 9e-5;

enum class MoveObjKind { Moon, Asteroid, Comet };

// What the cycle asks of the program around it (astronomy and the chart).
// Called with the program lock held; none may wait for the user.
class ICycleHost {
 public:
  virtual ~ICycleHost() = default;
  virtual double NowJdUT() = 0;
  virtual double LocalSidereal() = 0;  // radians, at the current instant
  // Azimuth (from north through east) and altitude of an apparent place, and back.
  virtual void Horizontal(double ra, double dec, double& az, double& alt) = 0;
  virtual void Equatorial(double az, double alt, double& ra, double& dec) = 0;
  // The followed object's apparent place now (the Moon when moon is set);
  // false when there is none.
  virtual bool MovingObjectPlace(bool moon, double& ra, double& dec) = 0;
  // The pointing model's correction at a place (zero until a model is in use).
  virtual void PointingCorrection(double ra, double dec, double& dra, double& ddec) {
    (void)ra;
    (void)dec;
    dra = ddec = 0.0;
  }
  virtual bool LearningChecked() { return false; }
  virtual void UncheckLearning() {}
  virtual void SaveSettings(const TelescopeState& s) = 0;
  // The chart's telescope marker and field circle: erase before a move, draw after.
  virtual void EraseMarker() {}
  virtual void DrawMarker(double ra, double dec) {
    (void)ra;
    (void)dec;
  }
  // The moving-object command lost its check mark.
  virtual void TrackingUnchecked() {}
  virtual void Log(const std::string& text) { (void)text; }
};

// The progress window's texts.
struct ProgressTexts {
  std::string title, name, button;
  std::string start, ra, dec;
};
ProgressTexts GotoProgressTexts(const std::string& name, double ra, double dec, const LocalDateTime& now);
ProgressTexts TrackingProgressTexts(MoveObjKind kind, const std::string& name, double ra, double dec,
                                    const LocalDateTime& now);

// "RA %02d:%05.2lf, DC%c%02d:%04.1lf" of a position (hours and decimal
// minutes; sign, degrees and decimal minutes).
std::string ScopePositionText(double ra, double dec);

// The steps and directions of a slew.
struct SlewSteps {
  int64_t stepsRA = 0, stepsDC = 0;  // absolute values
  char dirRA = 'R', dirDC = 'F';
};
// Equatorial slew from (startRA, startDC) to (cmdRA, cmdDC); preRA decides
// the way round when the difference is more than half a turn.
SlewSteps EquatorialSteps(const ControllerSettings& c, double startRA, double startDC, double cmdRA, double cmdDC,
                          double preRA);
// Altazimuth slew from (startAz, startAlt) to (targetAz, targetAlt); curAz
// is the current azimuth.
SlewSteps AltAzSteps(const ControllerSettings& c, double startAz, double startAlt, double targetAz, double targetAlt,
                     double curAz);
// A counter difference of one axis, wrapped into half a turn either way.
int64_t WrappedCounterDelta(int64_t counter, int64_t base, int64_t stepsPerTurn);

enum class GotoAnswer { None, Yes, No, Cancel };

struct GotoStart {
  bool needQuestion = false;  // ask kMsgMeridianQuestion (Yes/No/Cancel), then call again
  bool started = false;       // the slew was sent
  bool showProgress = false;  // show the progress window modally
  ProgressTexts progress;
};

class ControlCycle {
 public:
  ControlCycle(MountLink& link, IUiSink& sink, ICycleHost& host);

  // The telescope's steps of the one-second cycle (completion, replies,
  // polling, moving-object re-targeting), at the local clock time now.
  void Run(const LocalDateTime& now);

  // Slew to the state's target. Asks nothing itself: when the meridian
  // question is due and answer is None, nothing changes and needQuestion
  // comes back. name is shown in the progress window.
  GotoStart StartGoto(GotoAnswer answer = GotoAnswer::None, const std::string& name = "",
                      const LocalDateTime& now = {});
  void BeginSlew();
  void StartReverseSlew();
  // The reverse-slew command after its question was answered Yes: the tube
  // is turned over at the current scope position.
  GotoStart MenuRevPosClick(const LocalDateTime& now = {});
  void FinishGoto();
  // A "GP" reply outside the handshake.
  void OnPositionReply();
  void UpdatePosition();
  void UpdateAltAzPosition();
  // Abandons a running goto (Esc, the progress window's button); nothing
  // when no goto runs. The E-DAVE2's stop is sent again on the following
  // cycles until the controller answers it (or the link closes), so that a
  // stop lost on the line does not leave the mount slewing.
  void Abort();
  // A controller error abandoned the goto (the link already stopped it).
  void OnGotoAbandoned();
  // The progress window closed: ok false when the user closed it with its
  // button.
  void ProgressClosed(bool ok);
  bool ProgressShowing() const { return progressShowing_; }

  // Follow a moving object: the command is checked and the progress texts
  // returned for the caller to show; TrackingClosed when the window closes.
  ProgressTexts MenuTrkMoveObjClick(MoveObjKind kind, const std::string& name, const LocalDateTime& now);
  void TrackingClosed();
  MoveObjKind trackingKind() const { return kind_; }

 private:
  void SafetyStop(const char* message);
  void Rebase(double ha);
  double HourAngleOf(double ra);

  MountLink& link_;
  IUiSink& sink_;
  ICycleHost& host_;
  bool progressShowing_ = false;
  unsigned legs_ = 0;      // slew legs sent (code 4 written)
  unsigned legsSeen_ = 0;  // legs_ as the last cycle saw it
  bool followLegSent_ = false;  // following: the last cycle re-targeted
  MoveObjKind kind_ = MoveObjKind::Moon;
};

}  // namespace zib
