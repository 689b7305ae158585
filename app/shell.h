#pragma once
// The program behind the main window: it owns the long-lived objects (the
// settings record, the astronomical context, the chart clock, the chart's
// view and data sources, the command states, the daily report), runs the
// start-up steps and the one-second cycle, draws and picks on the chart
// through a Canvas, runs the element converters, and answers the close
// query. The main form calls into it and shows what comes back; everything
// here runs without a display.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/auto_drive.h"
#include "app/chart_clock.h"
#include "app/chart_content_dialog.h"
#include "app/chart_window.h"
#include "app/commands.h"
#include "app/daily_report.h"
#include "app/deliver.h"
#include "app/move_parm.h"
#include "app/reservations.h"
#include "app/env_dialog.h"
#include "app/settings.h"
#include "app/time_dialogs.h"
#include "astro/context.h"
#include "astro/satellite.h"
#include "catalog/catalog_files.h"
#include "catalog/convert/element_convert.h"
#include "catalog/gsc.h"
#include "catalog/hipparcos.h"
#include "chart/canvas.h"
#include "chart/chart_caches.h"
#include "chart/feedback.h"
#include "chart/painter.h"
#include "chart/pick.h"
#include "chart/view.h"
#include "control/control_cycle.h"
#include "control/mount_link.h"
#include "platform/clock.h"
#include "platform/cycle_timer.h"
#include "platform/document_opener.h"
#include "platform/message_box.h"
#include "control/pointing_model.h"
#include "platform/settings_store.h"
#include "platform/ui_sink.h"

namespace zib {

inline constexpr const char* kAppTitle = "ぽむりん V3.0β";
inline constexpr const char* kWindowCaption = "Zib - ころもね制御システムV3.0β";
// Credit for the CC BY-SA 4.0 material in the bundled data files (the about
// box shows it; data/README.md has the full provenance).
inline constexpr const char* kDataAttribution =
    "同梱データ \"NonStell.dat\" と \"ConLine.dat\" には CC BY-SA 4.0 の資料が含まれます:\n"
    "OpenNGC (Mattia Verga, https://github.com/mattiaverga/OpenNGC)\n"
    "Stellarium の星座線 (western sky culture) と星雲星団カタログ (Stellarium team, https://stellarium.org)\n"
    "ライセンス: https://creativecommons.org/licenses/by-sa/4.0/ (詳細は data/README.md)";
inline constexpr const char* kCaptionZib = "Zib";
inline constexpr const char* kMsgTimerUnavailable = "マルチメディアタイマーが使えません!!";
inline constexpr const char* kMsgSaveLog = "ログを保存しますか？";

// The chart-mode text of status panel 0 until the chart draws its own.
std::string ChartModeText(int viewMode);

// The main window's side of a slew from the slew dialog, the field shift and
// "予次": the link, the mount, the questions and the altitude at the chart
// time.
DeliverEnv MakeDeliverEnv(const Settings& s, const CommandModel& c, int viewMode, TAaContext& ctx,
                          ITelescopeLink* link, const AskYesNo& ask);

class Shell {
 public:
  Shell(ISettingsStore& store, IClock& clock, std::filesystem::path workDir = ".");
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Start-up steps 2 to 8. Returns the settings store's error messages, for
  // the standard error box; a failed load never stops the start-up.
  std::vector<std::string> Create();

  // Step 9: the one-second cycle on its own thread. False when the timer
  // could not be started (the program then runs without the cycle).
  bool StartCycle(IUiSink& sink);
  void StopCycle();
  bool CycleRunning() const { return timer_.Running(); }

  // The body of the one-second cycle (under the program lock).
  void Tick(IUiSink& sink);

  // When the window is first shown: the items whose input files exist, the
  // initial view mode.
  void FirstShow();

  // Chart clock commands, each under the program lock.
  void StepForward();
  void StepBack();
  void ResetTime();
  void SetRealTime(bool on);
  TimeParmInput TimeParmState();
  void ApplyTimeParm(const TimeParmResult& r);
  std::string ChartTimeText();

  // Flips a chart flag from its tool button.
  void ToggleLayer(Cmd button, bool down);

  // A mode button of the settings tool bar (0 horizon map, 1 index chart,
  // 2 equatorial chart). True when the view changed.
  bool SelectViewMode(int mode);

  // The chart area's size, on show, resize and tool-bar or status-bar
  // changes.
  void SetChartRect(int width, int height);
  // One repaint of the whole chart at the chart time onto canvas; the
  // returned states are already in the command model (the caller shows the
  // window colour and panel 0, and refreshes its commands).
  ChartPaintResult PaintChart(Canvas& canvas, IChartFeedback* feedback = nullptr);
  // Zoom buttons (equatorial chart); the zoom index is also HscaleIdx.
  // True when the view changed.
  bool ZoomIn();
  bool ZoomOut();
  // Pan buttons (kMoveNorth … kMoveWest). True when a repaint is due.
  bool Pan(int direction);
  // The view-move dialog: what it opens with, and its "設定".
  ChartView ViewState();
  void ApplyViewMove(int stepIndex, int direction);
  // Panel 0 for the pointer on the equatorial chart (empty elsewhere).
  std::string MouseReadout(int x, int y);
  // The mouse on the chart (see ChartView): the wheel zooms the equatorial
  // chart about the pointer (the zoom index is also HscaleIdx), a left drag
  // pans it; MouseRelease is true when the press was a click (then picked).
  bool MouseWheel(int angleDelta, int x, int y);
  void MousePress(int x, int y);
  bool MouseDrag(int x, int y);
  bool MouseRelease();
  // A mouse press on the chart: each object under it offered through show
  // until one is accepted, and the outcome applied. The lock is released
  // while show and ask wait for the user. There is no telescope link yet:
  // the pick behaves as with a closed link.
  PickOutcome Pick(int x, int y, ObjInfoModel& model, const ShowObjInfo& show, const AskYesNo& ask);
  // The object of the last accepted pick.
  std::optional<PickedObject> Picked();
  // The check-mark items that the chart reads: MenuTraceObj, MenuTraceAsat,
  // MenuPlotAstorb, MenuTrkMoveObj.
  void ToggleCheck(Cmd c);
  // The bitmap save waiting for the next repaint.
  ChartSaveRequest& chartSave() { return chartSave_; }

  // The element converters of the data menu, in the program's folder.
  // Comets: "Comet.elm" is closed for the conversion and opened again
  // after it. Satellites: the chart lets go of "Asat.elm" first; the trace
  // item is shown once the file has been written.
  ConvertResult ConvertComets(const StatusFn& status = {});
  ConvertResult ConvertSatellites();
  // The asteroid dialog was closed with "完了": the asteroid display item is
  // shown when "Aster.bin" exists.
  void AsteroidsConverted();

  // The environment dialog: what it shows, and on OK the site into the
  // astronomical context, the CCD field, colours and folders into the
  // settings, and the store written when registration was ticked. Returns
  // the store's error message when it could not be written (the running
  // settings keep the new values).
  Settings ParmState();
  std::optional<std::string> ApplyParm(const ParmResult& r);

  // The chart content dialog: what it shows, and on OK the view mode, field
  // of view, centre and content into the settings and the chart view, with
  // the layer buttons set from the flags. Nothing is written to the store.
  SelObjInput SelObjState();
  void ApplyChartContent(const ChartContentResult& r);

  // The close query. True when the window may close. The caller stops the
  // cycle before anything is torn down.
  bool CloseQuery(IMessageBox& box);

  // Settings store commands.
  ISettingsStore& store() { return store_; }
  std::optional<std::string> Save();
  // Removes the store and says so (caption "Zib", warning icon).
  void DeleteStore(IMessageBox& box);

  // Seams for the telescope control: the cycle's telescope part (run under
  // the lock in real-time mode between the clock and the sidereal time), and
  // the stop command sent to a connected E-DAVE2 controller at close.
  std::function<void(const LocalDateTime& now)> telescopeCycle;
  std::function<void()> stopController;

  // The slew dialog, the reservation list and the daily report.
  // What the slew dialog opens with.
  MoveParmInput DeliverState();
  // "設定" of the slew dialog, at the chart time.
  bool DeliverSet(MoveParmModel& model);
  // "完了": the slew through telescopeLink (closed when null or not
  // connected), the record, and the states of the commands.
  DeliverOutcome ApplyDeliver(const MoveParmResult& r, const AskYesNo& ask);
  // "ｼﾌﾄ" and "戻る" (tell shows "基準位置に戻ります", caption "確認").
  DeliverOutcome ShiftField(const std::function<void(const std::string&)>& tell, const AskYesNo& ask);
  DeliverOutcome ReturnToReference(const AskYesNo& ask);
  // "予次"; tell shows "先頭位置へ戻ります！！" (caption "確認").
  NextRsvOutcome RsvNext(const std::function<void(const std::string&)>& tell, const AskYesNo& ask);
  // After the list was loaded, edited or cleared: "予次" follows it.
  void ReservationsChanged();
  ReservationList& reservations() { return rsv_; }
  const SlewSetup& slewSetup() const { return slew_; }
  // The head of the daily report for the chart date (first showing).
  void BuildReportHead();
  // "ログ消去(&C)..." answered Yes: a new head for the chart date.
  void ClearReport();
  // The telescope link, set by the control code; the hourglass of long
  // searches.
  ITelescopeLink* telescopeLink = nullptr;
  std::function<void(bool busy)> busy;
  std::function<void()> tick;
  // The telescope link. The opener makes the transport for a port name
  // (until one is set, every port fails to open). Connect runs the connect
  // sequence with what the connection dialog returned; sink takes the
  // link's panels and messages from then on. Disconnect is "切断".
  void SetTransportOpener(TransportOpener opener);
  bool Connect(const ConnectRequest& req, IUiSink& sink);
  void Disconnect();
  bool LinkOpen();
  // The link, once a connect was tried (null before).
  MountLink* link() { return link_.get(); }
  // The mount's pointing-error model and its learning (the parameters
  // mirror PntErrP1..P4 of the settings).
  PointingModel& pointing() { return pointing_; }
  // Pauses between the Temma start-up lines (replaceable for tests).
  std::function<void(int ms)> pause;

  // The slew state machine of the open link (null before the first connect).
  ControlCycle* cycle() { return cycle_.get(); }
  // What a slew asks of the window, each called with the lock released:
  // the meridian question (Yes/No/Cancel) and the modal progress window
  // (true when it closed because the slew finished, false by its button).
  struct GotoUi {
    std::function<MsgAnswer(const std::string& question)> askYesNoCancel;
    std::function<bool(const ProgressTexts& texts)> showProgress;
  };
  // A slew asked for under the lock (a pick, the slew dialog) is finished
  // here after the lock was let go: the question, the start, the window.
  // Nothing when no slew waits.
  void RunPendingGoto(const GotoUi& ui);
  // Slew to (ra, dec) (apparent place of date), named name in the window.
  void Goto(double ra, double dec, const std::string& name, const GotoUi& ui);
  // "鏡筒ポジションを反転させます。実行しますか？" answered Yes.
  void ReversePosition(const GotoUi& ui);
  // The object the moving-object command follows: the comet or asteroid
  // chosen last, in the slew dialog (or by "予次") or by a pick on the
  // chart, or the Moon.
  struct MovingObjectChoice {
    MoveObjKind kind = MoveObjKind::Moon;
    std::string name;  // without trailing blanks; empty for the Moon
  };
  MovingObjectChoice MovingObject();
  // Follow the Moon, or the chosen comet or asteroid, until the window closes.
  void TrackMovingObject(MoveObjKind kind, const std::string& name, const GotoUi& ui);
  // Esc: a running slew is abandoned.
  void AbortSlew();
  // The status-bar texts of the telescope position ("RA …, DC…"), empty
  // when it is not known.
  std::string ScopePositionPanel();

  // Automatic operation (app/shell_auto_drive.cpp). Panels, messages and
  // command refreshes go through sink; nothing here waits for the user.
  // "自動運転(&A)..." while off: the interfering commands are held and the
  // dialog's values come back.
  AutoDriveParams AutoDriveBegin();
  // "取消": every held command given back.
  void AutoDriveCancel();
  // "開始(&G)": the checks, then the run. True when it started.
  bool AutoDriveStart(const AutoDrvFields& f, IUiSink& sink);
  // "自動運転(&A)..." while running: the run ends.
  void AutoDriveStop(IUiSink& sink);
  // "一時停止(&P)": the pause on or off.
  void AutoDrivePause(IUiSink& sink);
  AutoDriveHold AutoDriveState();
  AutoDriveParams AutoDriveParameters();
  // The window counter of the running sequence (ten-second units).
  int AutoDriveCounter();
  // "撮像(&G)" and "保存(&S)": the message to show (caption "確認", warning
  // icon), empty when the batch was launched.
  std::string CameraCommand(CameraBatch which);
  // What opens the camera program's documents (none: nothing can be
  // opened); it must outlive the cycle.
  void SetDocumentOpener(IDocumentOpener* opener);

  std::mutex& Lock() { return mu_; }
  Settings& settings() { return settings_; }
  const SettingsDerived& derived() const { return derived_; }
  CommandModel& commands() { return commands_; }
  ChartClockState& clockState() { return clockState_; }
  TAaContext& context() { return *ctx_; }
  DailyReport& report() { return report_; }
  const CatalogFiles& catalogFiles() const { return files_; }
  HipCatalog& hip() { return *hip_; }
  GscCatalog& gsc() { return *gsc_; }
  IClock& clock() { return clock_; }
  const std::filesystem::path& workDir() const { return workDir_; }
  int viewMode() const { return view_.viewMode; }
  ChartView& chartView() { return view_; }

 private:
  void ApplySiteToContext();
  void SyncLayerButtons();
  void SetCatalogFolders();
  ChartSources Sources();
  ChartClock Clock() { return ChartClock(*ctx_, clockState_); }
  SearchSources UnlockedSources(std::unique_lock<std::mutex>& lock);
  // The computer's universal time as the site's clock shows it (UTC plus the
  // site's zone); the computer's own zone plays no part.
  LocalDateTime SiteNow() const { return ZoneTimeFromUtc(clock_.NowUtc(), ctx_->TimeZone); }

  ISettingsStore& store_;
  IClock& clock_;
  std::filesystem::path workDir_;
  std::mutex mu_;
  Settings settings_;
  SettingsDerived derived_;
  CatalogFiles files_;
  std::unique_ptr<HipCatalog> hip_;
  std::unique_ptr<GscCatalog> gsc_;
  SatelliteTracer satellites_;
  ChartCaches chartCaches_;  // places kept between repaints at one instant
  std::unique_ptr<TAaContext> ctx_;
  ChartClockState clockState_;
  CommandModel commands_;
  DailyReport report_;
  ChartView view_;
  std::optional<PickedObject> picked_;
  ReservationList rsv_;
  SlewSetup slew_;
  int lastDirection_ = 0, lastRepeat_ = 3;
  bool lastMoveCenter_ = false;
  ChartSaveRequest chartSave_;
  long lastWindow_ = -1;
  int windowCount_ = 0;
  CycleTimer timer_;
  TransportOpener opener_;
  class LinkHost;
  std::unique_ptr<LinkHost> linkHost_;
  std::unique_ptr<MountLink> link_;
  class CycleHost;
  class ScopeLink;
  std::unique_ptr<CycleHost> cycleHost_;
  std::unique_ptr<ControlCycle> cycle_;
  std::unique_ptr<ScopeLink> scopeLink_;
  struct PendingGoto {
    std::string name;
  };
  std::optional<PendingGoto> pendingGoto_;
  std::optional<OrbitElements> trackedElements_;
  // The last moving object was chosen in the slew dialog (not on the chart).
  bool movingFromDialog_ = false;
  struct MovingChoiceFull {
    MoveObjKind kind = MoveObjKind::Moon;
    std::string name;
    std::optional<OrbitElements> elements;
  };
  MovingChoiceFull MovingChoiceLocked() const;
  double markerRA_ = -10, markerDC_ = -10;  // where the marker was last drawn
  void RunGoto(std::unique_lock<std::mutex>& lock, const std::string& name, const GotoUi& ui);
  // Automatic operation, under the lock: a ten-second window of the cycle,
  // one step to the next field, the camera, the end of the run, the link
  // gone.
  void AutoDriveWindow(IUiSink& sink);
  void AutoDriveStep(IUiSink& sink);
  bool AutoDriveSlew();
  void AutoDriveCamera(CameraBatch which, IUiSink& sink);
  void AutoDriveEnd(IUiSink& sink, const char* reason);
  void AutoDriveLinkClosed(IUiSink& sink);
  void GiveBackCommands();
  IDocumentOpener* documentOpener_ = nullptr;
  AutoDriveParams autoParams_;
  AutoDriveClock autoClock_;
  FieldShiftCounters autoCounters_;
  int autoRsvSteps_ = 0;
  void ShowProgress(std::unique_lock<std::mutex>& lock, const GotoStart& g, const GotoUi& ui);
  PointingModel pointing_;
};

}  // namespace zib
