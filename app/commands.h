#pragma once
// The menu items and tool buttons of the main window: what they are called,
// their captions, shortcuts and hints, and whether each is enabled, visible
// and checked in the program's present state. The form builds its menus and
// tool bars from this table and copies the states after every change.
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "chart/view.h"

namespace zib {

enum class Cmd : int {
  // "ﾌｧｲﾙ(&F)"
  MenuSaveScr, MenuDispLog, MenuSaveLog, MenuClearLog, MenuLoadRsv, MenuEditRsv, MenuSaveRsv, MenuClrRsv, MenuSet,
  MenuExit,
  // "表示(&D)"
  MenuToolBarSet, MenuToolBarView, MenuStsBarDisp,
  // "時間(&T)"
  MenuSetTime, MenuFwdTime, MenuBwdTime, MenuResetTime, MenuTraceObj, MenuTraceAsat, MenuTimeSet,
  // "視界(&V)"
  MenuCon, MenuViewMove,
  // "制御(&C)"
  MenuConnect, MenuRIDID2, MenuDisconnect, MenuSendComm, MenuDeliver, MenuShift, MenuSync, MenuRevPos,
  MenuTrkMoveObj, MenuLearnDrvErr, MenuPntErrParm, MenuGetImage, MenuSaveImage, MenuAutoDrive, MenuAutoDrivePause,
  // "ﾃﾞｰﾀ変換(&I)"
  MenuCvtComet, MenuCvtAstorb, MenuCvtAsat, MenuPlotAstorb,
  // "ﾍﾙﾌﾟ(&H)"
  MenuAbout,
  // settings tool bar (PanelSet)
  SpeedButtonIndex, SpeedButtonSetTime, SpeedButtonCon, SpeedButtonAltaz, SpeedButtonPolar, SpeedButtonTimeSet,
  SpeedButtonConnect, SpeedButtonDisconnect, SpeedButtonDeliver, SpeedButtonShift, SpeedButtonResetPos,
  SpeedButtonSync, SpeedButtonRsvNext, SpeedButtonManual,
  // view tool bar (PanelView)
  SpeedButtonZoomIn, SpeedButtonZoomOut, SpeedButtonMoveNorth, SpeedButtonMoveSouth, SpeedButtonMoveEast,
  SpeedButtonMoveWest, SpeedButtonIsConLine, SpeedButtonIsConName, SpeedButtonIsStarName, SpeedButtonIsStarAlg,
  SpeedButtonIsBscNo, SpeedButtonIsFstar, SpeedButtonIsPlanet, SpeedButtonIsComet, SpeedButtonIsM, SpeedButtonIsNgc,
  SpeedButtonIsIc, SpeedButtonIsUgc, SpeedButtonIsHorizLine, SpeedButtonFwdTime, SpeedButtonBwdTime,
  SpeedButtonResetTime, SpeedButtonRealTime,
  // pop-up menus: tool bars, status bar
  PopupToolBarSet, PopupToolBarView, PopupStsBarShow, PopupStsBarHide,
  kCount
};
inline constexpr int kCmdCount = static_cast<int>(Cmd::kCount);

enum class Place { Menu, ToolBarSet, ToolBarView, PopupToolBar, PopupStatusBar };

struct CmdInfo {
  Cmd id;
  const char* name;
  Place place;
  int menu;              // index into kMenus for Place::Menu, else -1
  const char* caption;
  const char* shortcut;  // "Ctrl+L" or ""
  const char* hint;      // tool-button hint, or ""
  bool separatorBefore;
  bool checkable;
  // initial state
  bool enabled;
  bool visible;
  bool checked;
};

// Captions of the menu bar, left to right.
inline constexpr std::array<const char*, 6> kMenus = {"ﾌｧｲﾙ(&F)", "表示(&D)", "時間(&T)", "視界(&V)", "制御(&C)",
                                                      "ﾃﾞｰﾀ変換(&I)"};
inline constexpr int kHelpMenu = 6;
inline constexpr const char* kHelpMenuCaption = "ﾍﾙﾌﾟ(&H)";
inline constexpr int kMenuTime = 2;
inline constexpr int kMenuConvert = 5;

const std::array<CmdInfo, kCmdCount>& CommandTable();
const CmdInfo& Info(Cmd c);

// The input file whose presence shows a converter or display item.
struct FileItem {
  Cmd cmd;
  const char* file;  // relative to the working directory
};
inline constexpr std::array<FileItem, 6> kFileItems = {{
    {Cmd::MenuCvtAstorb, "Astorb.dat"},
    {Cmd::MenuPlotAstorb, "Aster.bin"},
    {Cmd::MenuCvtComet, "Soft06Cmt.txt"},
    {Cmd::MenuTraceObj, "Comet.elm"},
    {Cmd::MenuCvtAsat, "RulThnks/interest.txt"},
    {Cmd::MenuTraceAsat, "Asat.elm"},
}};

struct CmdState {
  bool enabled = true;
  bool visible = true;
  bool checked = false;
};

// What the last repaint of the chart set: the slew commands and the asteroid
// display (equatorial chart only), and on the index chart the pan button
// that switches hemisphere.
struct ChartPaintStates {
  bool deliver = true;     // MenuDeliver, SpeedButtonDeliver
  bool plotAstorb = true;  // MenuPlotAstorb
  std::optional<bool> moveNorth, moveSouth;
};

// Automatic operation as the commands see it: off; the parameter dialog
// open (the interfering commands held); running; paused.
enum class AutoDriveHold { Off, Dialog, Running, Paused };

// Controller kinds and mounts as stored in the settings.
inline constexpr int kScopeDave = 2;
inline constexpr int kMountGerman = 0;

class CommandModel {
 public:
  CommandModel();

  CmdState State(Cmd c) const;
  bool Enabled(Cmd c) const { return State(c).enabled; }
  bool Visible(Cmd c) const { return State(c).visible; }
  bool Checked(Cmd c) const { return State(c).checked; }
  // Whole top-level menus.
  bool MenuEnabled(int menu) const;

  // Real-time mode: the stepping items are disabled and the trace items
  // lose their check marks and are disabled; leaving it enables them again.
  void SetRealTime(bool on);
  bool RealTime() const { return realTime_; }

  // When the window is first shown: each converter or display item becomes
  // visible when its input file exists.
  void ApplyInputFiles(const std::function<bool(const char* file)>& exists);
  // A converter made the file of a display item: the item is shown.
  void ShowFileItem(Cmd c) { fileShown_[static_cast<size_t>(c)] = true; }

  // The telescope link.
  void LinkOpened(int targetScope, int mountId);
  void LinkClosed();
  bool LinkOpen() const { return linkOpen_; }
  void ControllerAnswered() { edave2Answered_ = true; }  // E-DAVE2 parameters
  // The E-DAVE2 parameter command shown (the controller answered the
  // version query) or hidden (an older controller refused it).
  void SetControllerAnswered(bool on) { edave2Answered_ = on; }
  void SetPositionKnown(bool known) { positionKnown_ = known; }
  bool PositionKnown() const { return positionKnown_; }
  void SetMovingObjectChosen(bool chosen) { movingObject_ = chosen; }
  void SetReservationCount(int n) { reservations_ = n; }

  // The chart's view mode: 0 horizon map, 1 index chart, 2 equatorial chart;
  // southIndex for the southern index chart. The controls of each mode are
  // the chart's own (ChartView::Controls), with the link and the
  // reservation list as this model knows them. Until the next repaint the
  // repaint's states follow from the mode.
  void SetViewMode(int mode, bool southIndex = false);
  // The states handed back by a repaint of the chart.
  void SetChartPaintStates(const ChartPaintStates& s) { painted_ = s; }

  // Tool bars and status bar shown or hidden (menu and pop-up checks agree).
  void SetToolBarSetVisible(bool on) { toolBarSet_ = on; }
  void SetToolBarViewVisible(bool on) { toolBarView_ = on; }
  void SetStatusBarVisible(bool on) { statusBar_ = on; }
  bool ToolBarSetVisible() const { return toolBarSet_; }
  bool ToolBarViewVisible() const { return toolBarView_; }
  bool StatusBarVisible() const { return statusBar_; }

  // Automatic operation: from the parameter dialog on and through the run
  // the commands that would interfere are disabled (the time menu, the
  // camera commands, slews, sync, learning, manual and stepping commands);
  // leaving it gives each back to the state the rest of the program gives
  // it. "自動運転(&A)..." is ticked from the dialog on and disabled while
  // paused; "一時停止(&P)" is enabled while running and ticked while paused.
  void SetAutoDrive(AutoDriveHold h) { autoDrive_ = h; }
  AutoDriveHold AutoDrive() const { return autoDrive_; }
  // The commands held during automatic operation.
  static bool HeldByAutoDrive(Cmd c);

  // Check marks owned by commands (trace items, learning, tracking, layer
  // buttons, asteroid display).
  void SetChecked(Cmd c, bool on) { checked_[static_cast<size_t>(c)] = on; }

 private:
  std::optional<ModeControls> Controls() const;

  std::array<bool, kCmdCount> checked_{};
  std::array<bool, kCmdCount> fileShown_{};
  bool realTime_ = false;
  bool linkOpen_ = false;
  int scope_ = kScopeDave;
  int mount_ = kMountGerman;
  bool edave2Answered_ = false;
  bool trkShown_ = false, revShown_ = false;
  bool positionKnown_ = false;
  bool movingObject_ = false;
  int reservations_ = 0;
  std::optional<int> viewMode_;
  bool southIndex_ = false;
  std::optional<ChartPaintStates> painted_;
  bool toolBarSet_ = true, toolBarView_ = true, statusBar_ = true;
  AutoDriveHold autoDrive_ = AutoDriveHold::Off;
};

}  // namespace zib
