#pragma once
// The main window: menus, the two tool bars, the chart area and the status
// bar of four panels. It collects commands and shows what the shell answers;
// the states of its menu items and buttons come from the shell's command
// model.
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "app/shell.h"
#include "chart/feedback.h"
#include "chart/pick.h"
#include "platform/qt/qt_ui_sink.h"
#include "platform/ui_sink.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;

namespace zib {

class TAboutZib;
class TFormAstorb;
class TFormAutoDrv;
class TFormObjInfo;
class TFormParm;
class TRs232Setup;
class TFormDispTrking;
class TFormSelObj;
class TFormSelectDir;
class TFormSetTime;
class TFormTimeParm;
class TFormViewMove;
class TMainForm;
class TMoveParm;
class TFormReport;
class TFormSync;
class TFormManualCtrl;
class TFormPntErrParm;
class TFormRIDID2;
class TelescopeMenu;

// The chart area: it shows the chart image that the main window draws, and
// hands its size, mouse presses and pointer moves to the main window.
class ChartBox : public QWidget {
 public:
  ChartBox(TMainForm& form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  TMainForm& form_;
  int pressX_ = 0, pressY_ = 0;
};

// Status texts and the hourglass of a repaint, on the main window.
class ChartFeedback final : public IChartFeedback {
 public:
  explicit ChartFeedback(TMainForm& form) : form_(form) {}
  ~ChartFeedback() override;
  void SetStatusPanel(int panel, const std::string& text) override;
  void SetBusy(bool busy) override;

 private:
  TMainForm& form_;
  int busy_ = 0;
};

class TMainForm : public QMainWindow, public IUiSink {
  Q_OBJECT
 public:
  // Start-up steps 2 to 9. The store, clock and message box must outlive
  // the window.
  TMainForm(ISettingsStore& store, IClock& clock, IMessageBox& box, std::filesystem::path workDir = ".");
  ~TMainForm() override;

  // Step 1, after the main window: the dialogs, created once in their fixed
  // order and kept until exit.
  void CreateDialogs();

  Shell& shell() { return *shell_; }
  QAction* Action(Cmd c) const { return actions_[static_cast<size_t>(c)]; }
  QMenu* Menu(int index) const { return menus_[static_cast<size_t>(index)]; }
  QString PanelText(int panel) const;
  TFormTimeParm* FormTimeParm() const { return formTimeParm_; }
  TFormSetTime* FormSetTime() const { return formSetTime_; }
  TFormParm* FormParm() const { return formParm_; }
  TFormSelObj* FormSelObj() const { return formSelObj_; }
  TFormSelectDir* FormSelectDir() const { return formSelectDir_; }
  TFormObjInfo* FormObjInfo() const { return formObjInfo_; }
  TFormViewMove* FormViewMove() const { return formViewMove_; }
  TFormAstorb* FormAstorb() const { return formAstorb_; }
  TMoveParm* MoveParm() const { return moveParm_; }
  TFormReport* FormReport() const { return formReport_; }
  TFormSync* FormSync() const { return formSync_; }
  TFormManualCtrl* FormManualCtrl() const { return formManualCtrl_; }
  TFormPntErrParm* FormPntErrParm() const { return formPntErrParm_; }
  TFormRIDID2* FormRIDID2() const { return formRIDID2_; }
  TFormAutoDrv* FormAutoDrv() const { return formAutoDrv_; }
  TelescopeMenu& telescopeMenu() { return *telescopeMenu_; }
  QWidget* ChartArea() const { return PaintBox; }
  // The chart as last drawn (the chart area's size).
  const QImage& ChartImage() const { return chartImage_; }

  // The save dialog of "画面保存(&S)..." (a file name, empty when cancelled);
  // replaceable, for tests.
  std::function<QString()> chooseSaveFile;
  // The open and save dialogs of the reservation and log files (filter in
  // the form "text|*.ext"; an empty name when cancelled); replaceable, for
  // tests.
  std::function<QString(const std::string& filter, bool save)> chooseFile;

  // The connection dialog: the request on OK, nothing on cancel. Until the
  // dialog is plugged in, "接続" does nothing.
  std::function<std::optional<ConnectRequest>()> showRs232Setup;

  // IUiSink, on the user-interface thread.
  void SetStatusPanel(int panel, const std::string& text) override;
  void Repaint() override;
  void RefreshCommands() override;
  void ShowMessage(const std::string& caption, const std::string& text, MsgIcon icon) override;
  void CloseProgress(bool ok) override;
  void Post(std::function<void()> fn) override { fn(); }

  // Handlers.
  void MenuExitClick();
  void MenuFwdTimeClick();
  void MenuBwdTimeClick();
  void MenuResetTimeClick();
  void MenuSetTimeClick();
  void MenuTimeSetClick();
  void MenuAboutClick();
  void MenuTraceObjClick();
  void MenuTraceAsatClick();
  void SpeedButtonRealTimeClick(bool down);
  void SetToolBarSetVisible(bool on);
  void SetToolBarViewVisible(bool on);
  void SetStatusBarVisible(bool on);
  void ModeButtonClick(int mode);
  // The settings dialogs.
  void MenuSetClick();
  void MenuConClick();
  // The chart.
  void MenuSaveScrClick();
  void MenuViewMoveClick();
  void MenuPlotAstorbClick();
  void SpeedButtonZoomInClick();
  void SpeedButtonZoomOutClick();
  void PanClick(int direction);  // kMoveNorth … kMoveWest
  void PaintBoxPaint(QPainter& painter);
  void PaintBoxResize();
  void PaintBoxMouseDown(int x, int y);
  void PaintBoxMouseMove(int x, int y);
  // Left button held: pans the equatorial chart; true when it was a drag.
  void PaintBoxLeftPress(int x, int y);
  bool PaintBoxLeftRelease();
  void PaintBoxDrag(int x, int y);
  void PaintBoxWheel(int angleDelta, int x, int y);
  // The converters of the data menu.
  void MenuCvtCometClick();
  void MenuCvtAstorbClick();
  void MenuCvtAsatClick();
  // The slew dialog, the reservation list and the daily report.
  void MenuDeliverClick();
  void SpeedButtonRsvNextClick();
  void MenuLoadRsvClick();
  void MenuEditRsvClick();
  void MenuSaveRsvClick();
  void MenuClrRsvClick();
  void MenuDispLogClick();
  void MenuSaveLogClick();
  void MenuClearLogClick();
  // The telescope link.
  void MenuConnectClick();
  void MenuDisconnectClick();
  // Slews: the question and the progress window with the lock let go.
  Shell::GotoUi GotoUi();
  void MenuRevPosClick();
  void MenuTrkMoveObjClick();
  TFormDispTrking* FormDispTrking() const { return dispTrking_; }
  // Sync, learning, mechanical errors, E-DAVE2 parameters, manual moves.
  void MenuSyncClick();
  void MenuLearnDrvErrClick();
  void MenuPntErrParmClick();
  void MenuRIDID2Click();
  void MenuShiftClick();
  // Automatic operation and the camera commands.
  void MenuAutoDriveClick();
  void MenuAutoDrivePauseClick();
  void MenuGetImageClick();
  void MenuSaveImageClick();
  // The arrow keys and Esc (E-DAVE2 only); true when the key was taken.
  bool FormKeyDown(int qtKey, bool shift);
  bool FormKeyUp(int qtKey);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // Esc abandons a running slew; the arrow keys move an E-DAVE2 mount.
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void BuildMenus();
  void BuildToolBars();
  void BuildStatusBar();
  QAction* MakeAction(Cmd c);
  void OnCommand(Cmd c, bool checked);
  void ChartChanged();
  void ShowChartTime();
  void FormShowFirst();
  void ShowBackColor();
  void SetWindowColour(const QColor& c);
  void RenderChart();
  void SaveChart(const std::string& file);
  void ChartRectChanged();

  IMessageBox& box_;
  QtUiSink uiSink_;
  std::unique_ptr<Shell> shell_;
  std::array<QAction*, kCmdCount> actions_{};
  std::array<QMenu*, 7> menus_{};
  QToolBar* PanelSet = nullptr;
  QToolBar* PanelView = nullptr;
  ChartBox* PaintBox = nullptr;
  QImage chartImage_;
  bool chartDirty_ = true;
  ChartFeedback feedback_{*this};
  // The information dialog's check boxes keep their state from one pick to
  // the next.
  ObjInfoModel objInfo_;
  std::array<QLabel*, 4> panels_{};
  QMenu* toolBarPopup_ = nullptr;
  QMenu* statusBarPopup_ = nullptr;
  bool shown_ = false;
  TAboutZib* aboutZib_ = nullptr;
  TFormSetTime* formSetTime_ = nullptr;
  TRs232Setup* rs232Setup_ = nullptr;
  TFormTimeParm* formTimeParm_ = nullptr;
  TFormParm* formParm_ = nullptr;
  TFormSelObj* formSelObj_ = nullptr;
  TFormSelectDir* formSelectDir_ = nullptr;
  TFormAstorb* formAstorb_ = nullptr;
  TFormObjInfo* formObjInfo_ = nullptr;
  TFormViewMove* formViewMove_ = nullptr;
  TMoveParm* moveParm_ = nullptr;
  TFormReport* formReport_ = nullptr;
  TFormDispTrking* dispTrking_ = nullptr;
  TFormSync* formSync_ = nullptr;
  TFormManualCtrl* formManualCtrl_ = nullptr;
  TFormPntErrParm* formPntErrParm_ = nullptr;
  TFormRIDID2* formRIDID2_ = nullptr;
  TFormAutoDrv* formAutoDrv_ = nullptr;
  std::unique_ptr<TelescopeMenu> telescopeMenu_;
  QString ChooseFile(const std::string& filter, bool save);
  bool AskYes(const std::string& question);
};

}  // namespace zib
