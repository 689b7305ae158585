#include "app/forms/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/forms/about_zib.h"
#include "app/forms/form_auto_drv.h"
#include "app/forms/form_move_parm.h"
#include "app/forms/form_parm.h"
#include "app/forms/form_report.h"
#include "app/forms/form_sel_obj.h"
#include "app/forms/form_select_dir.h"
#include "app/forms/form_set_time.h"
#include "app/forms/form_time_parm.h"
#include "app/forms/forms_common.h"
#include "catalog/forms/form_astorb.h"
#include "chart/forms/chart_image.h"
#include "chart/forms/form_obj_info.h"
#include "chart/forms/form_view_move.h"
#include "chart/forms/qt_canvas.h"
#include "control/forms/form_disp_trking.h"
#include "control/forms/form_rs232_setup.h"
#include "control/forms/form_manual_ctrl.h"
#include "control/forms/form_pnt_err_parm.h"
#include "control/forms/form_ridid2.h"
#include "control/forms/form_sync.h"
#include "app/telescope_menu.h"
#include <QKeyEvent>
#include "app/rs232_setup_settings.h"
#include "platform/serial_ports.h"

namespace zib {

ChartBox::ChartBox(TMainForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("PaintBox");
  setAutoFillBackground(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The pointer's sky position is shown while it moves over the chart.
  setMouseTracking(true);
}

void ChartBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  form_.PaintBoxPaint(painter);
}

void ChartBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  form_.PaintBoxResize();
}

void ChartBox::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // The left button may start a drag: its pick waits for the release.
  if (e->button() == Qt::LeftButton) {
    pressX_ = p.x();
    pressY_ = p.y();
    form_.PaintBoxLeftPress(p.x(), p.y());
    return;
  }
  form_.PaintBoxMouseDown(p.x(), p.y());
}

void ChartBox::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->buttons() & Qt::LeftButton) form_.PaintBoxDrag(p.x(), p.y());
  form_.PaintBoxMouseMove(p.x(), p.y());
}

void ChartBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (form_.PaintBoxLeftRelease()) form_.PaintBoxMouseDown(pressX_, pressY_);
}

void ChartBox::wheelEvent(QWheelEvent* e) {
  const QPoint p = e->position().toPoint();
  form_.PaintBoxWheel(e->angleDelta().y(), p.x(), p.y());
  e->accept();
}

ChartFeedback::~ChartFeedback() {
  while (busy_ > 0) SetBusy(false);
}

void ChartFeedback::SetStatusPanel(int panel, const std::string& text) { form_.SetStatusPanel(panel, text); }

void ChartFeedback::SetBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busy_;
  } else if (busy_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_;
  }
}

TMainForm::TMainForm(ISettingsStore& store, IClock& clock, IMessageBox& box, std::filesystem::path workDir)
    : box_(box), uiSink_(this, *this), shell_(std::make_unique<Shell>(store, clock, std::move(workDir))) {
  setObjectName("MainForm");
  setWindowTitle(Q(kWindowCaption));
  BuildMenus();
  BuildToolBars();
  PaintBox = new ChartBox(*this, this);
  setCentralWidget(PaintBox);
  BuildStatusBar();

  // Steps 2 to 8; a failed load is reported and the start-up goes on.
  for (const std::string& err : shell_->Create()) box_.Show(kAppTitle, err, MsgIcon::Error, MsgButtons::Ok);
  // Step 9: the one-second cycle.
  if (!shell_->StartCycle(uiSink_))
    box_.Show(kCaptionZib, kMsgTimerUnavailable, MsgIcon::Warning, MsgButtons::Ok);
  RefreshCommands();
}

TMainForm::~TMainForm() {
  // The cycle goes first: it reaches this window through the UI sink.
  shell_->StopCycle();
}

void TMainForm::CreateDialogs() {
  // In the program's fixed order: TAboutZib, TFormAstorb, TMoveParm,
  // TFormObjInfo, TFormReport, TFormParm, TFormSelObj, TFormSetTime,
  // TRs232Setup, TFormSync, TFormTimeParm, TFormViewMove, TFormAutoDrv,
  // TFormManualCtrl, TFormDispTrking, TFormSelectDir, TFormPntErrParm,
  // TFormRIDID2. Each dialog is created here, in its place, as it is built.
  aboutZib_ = new TAboutZib(this);
  formAstorb_ = new TFormAstorb(shell_->workDir().string(), this);
  moveParm_ = new TMoveParm(this);
  formObjInfo_ = new TFormObjInfo(this);
  formReport_ = new TFormReport(this);
  formParm_ = new TFormParm(shell_->store(), box_, this);
  formSelObj_ = new TFormSelObj(this);
  formSetTime_ = new TFormSetTime(shell_->clock(), this);
  rs232Setup_ = new TRs232Setup(this, [] { return ListSerialPorts(); });
  dispTrking_ = new TFormDispTrking(this);
  showRs232Setup = [this]() -> std::optional<ConnectRequest> {
    Rs232SetupInput in;
    {
      std::lock_guard lock(shell_->Lock());
      in = Rs232SetupInputOf(shell_->settings());
    }
    return rs232Setup_->Run(in);
  };
  telescopeMenu_ = std::make_unique<TelescopeMenu>(*shell_);
  formSync_ = new TFormSync(this);
  formTimeParm_ = new TFormTimeParm(shell_->clock(), this);
  formViewMove_ = new TFormViewMove(this);
  formAutoDrv_ = new TFormAutoDrv(this);
  formManualCtrl_ = new TFormManualCtrl(this);
  formManualCtrl_->SetHooks({[this](int d) { telescopeMenu_->ManualMove(d); },
                             [this] { telescopeMenu_->ManualStop(); },
                             [this](const ManualCtrlView& v) { telescopeMenu_->ManualChanged(v); }});
  formSelectDir_ = new TFormSelectDir(this);
  formPntErrParm_ = new TFormPntErrParm(this);
  formRIDID2_ = new TFormRIDID2(this);
  formParm_->chooseFolder = [this](const std::filesystem::path& start) { return formSelectDir_->Execute(start); };
  // The hourglass and "処理中..." of the asteroid search; the window is
  // served during the long pass over "Aster.bin".
  shell_->busy = [this](bool on) {
    if (on) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      moveParm_->StatusBar->setText(Q(kMsgBusy));
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else {
      QApplication::restoreOverrideCursor();
    }
  };
  shell_->tick = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}

QAction* TMainForm::MakeAction(Cmd c) {
  const CmdInfo& info = Info(c);
  auto* a = new QAction(Q(info.caption), this);
  a->setObjectName(info.name);
  a->setCheckable(info.checkable);
  if (*info.shortcut) a->setShortcut(QKeySequence(Q(info.shortcut)));
  if (*info.hint) a->setToolTip(Q(info.hint));
  connect(a, &QAction::triggered, this, [this, c](bool checked) { OnCommand(c, checked); });
  actions_[static_cast<size_t>(c)] = a;
  return a;
}

void TMainForm::BuildMenus() {
  for (size_t m = 0; m < kMenus.size(); ++m) menus_[m] = menuBar()->addMenu(Q(kMenus[m]));
  menus_[kHelpMenu] = menuBar()->addMenu(Q(kHelpMenuCaption));
  for (const CmdInfo& info : CommandTable()) {
    if (info.place != Place::Menu) continue;
    QMenu* menu = menus_[static_cast<size_t>(info.menu)];
    if (info.separatorBefore) menu->addSeparator();
    menu->addAction(MakeAction(info.id));
  }
}

void TMainForm::BuildToolBars() {
  PanelSet = addToolBar(Q("ﾂｰﾙﾊﾞｰ設定"));
  PanelSet->setObjectName("PanelSet");
  PanelView = addToolBar(Q("ﾂｰﾙﾊﾞｰ視界"));
  PanelView->setObjectName("PanelView");
  insertToolBarBreak(PanelView);
  auto* modes = new QActionGroup(this);
  modes->setExclusive(true);
  for (const CmdInfo& info : CommandTable()) {
    if (info.place == Place::ToolBarSet) PanelSet->addAction(MakeAction(info.id));
    if (info.place == Place::ToolBarView) PanelView->addAction(MakeAction(info.id));
  }
  for (Cmd c : {Cmd::SpeedButtonIndex, Cmd::SpeedButtonAltaz, Cmd::SpeedButtonPolar}) modes->addAction(Action(c));

  toolBarPopup_ = new QMenu(this);
  statusBarPopup_ = new QMenu(this);
  for (const CmdInfo& info : CommandTable()) {
    if (info.place == Place::PopupToolBar) toolBarPopup_->addAction(MakeAction(info.id));
    if (info.place == Place::PopupStatusBar) statusBarPopup_->addAction(MakeAction(info.id));
  }
  for (QToolBar* bar : {PanelSet, PanelView}) {
    bar->setMovable(false);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& p) { toolBarPopup_->exec(bar->mapToGlobal(p)); });
  }
  // The window's own tool-bar menu is replaced by the program's pop-up.
  setContextMenuPolicy(Qt::NoContextMenu);
}

void TMainForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  const int widths[4] = {200, 230, 150, 0};
  for (size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QString("Panel%1").arg(i));
    panels_[i]->setFrameShape(QFrame::Panel);
    panels_[i]->setFrameShadow(QFrame::Sunken);
    if (widths[i]) panels_[i]->setMinimumWidth(widths[i]);
    bar->addWidget(panels_[i], widths[i] ? 0 : 1);
  }
  bar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(bar, &QWidget::customContextMenuRequested, this,
          [this, bar](const QPoint& p) { statusBarPopup_->exec(bar->mapToGlobal(p)); });
}

QString TMainForm::PanelText(int panel) const { return panels_.at(static_cast<size_t>(panel))->text(); }

void TMainForm::SetStatusPanel(int panel, const std::string& text) {
  if (panel >= 0 && panel < 4) panels_[static_cast<size_t>(panel)]->setText(Q(text));
}

void TMainForm::Repaint() {
  chartDirty_ = true;
  PaintBox->update();
}

void TMainForm::RefreshCommands() {
  // The states are read under the lock and applied after it: showing or
  // hiding a bar resizes the chart area, which takes the lock itself.
  std::array<CmdState, kCmdCount> states;
  std::array<bool, kMenus.size()> menus{};
  bool setBar, viewBar, statusBarOn;
  {
    std::lock_guard lock(shell_->Lock());
    const CommandModel& m = shell_->commands();
    for (int i = 0; i < kCmdCount; ++i) states[static_cast<size_t>(i)] = m.State(static_cast<Cmd>(i));
    for (size_t i = 0; i < kMenus.size(); ++i) menus[i] = m.MenuEnabled(static_cast<int>(i));
    setBar = m.ToolBarSetVisible();
    viewBar = m.ToolBarViewVisible();
    statusBarOn = m.StatusBarVisible();
  }
  for (size_t i = 0; i < states.size(); ++i) {
    QAction* a = actions_[i];
    a->setEnabled(states[i].enabled);
    a->setVisible(states[i].visible);
    if (a->isCheckable()) a->setChecked(states[i].checked);
  }
  for (size_t i = 0; i < kMenus.size(); ++i) menus_[i]->setEnabled(menus[i]);
  PanelSet->setVisible(setBar);
  PanelView->setVisible(viewBar);
  statusBar()->setVisible(statusBarOn);
}

void TMainForm::ShowMessage(const std::string& caption, const std::string& text, MsgIcon icon) {
  box_.Show(caption, text, icon, MsgButtons::Ok);
}

void TMainForm::CloseProgress(bool ok) {
  if (dispTrking_) dispTrking_->Finish(ok);
}

Shell::GotoUi TMainForm::GotoUi() {
  Shell::GotoUi ui;
  ui.askYesNoCancel = [this](const std::string& q) {
    return box_.Show(kCaptionZib, q, MsgIcon::Question, MsgButtons::YesNoCancel);
  };
  ui.showProgress = [this](const ProgressTexts& t) { return dispTrking_ ? dispTrking_->Execute(t) : true; };
  return ui;
}

void TMainForm::MenuRevPosClick() {
  if (!AskYes(kMsgRevPosQuestion)) return;
  shell_->ReversePosition(GotoUi());
  RefreshCommands();
  Repaint();
}

void TMainForm::MenuTrkMoveObjClick() {
  // The comet or asteroid chosen last, in the slew dialog or on the chart,
  // or the Moon.
  const Shell::MovingObjectChoice c = shell_->MovingObject();
  RefreshCommands();
  shell_->TrackMovingObject(c.kind, c.name, GotoUi());
  RefreshCommands();
  Repaint();
}

void TMainForm::ShowChartTime() { SetStatusPanel(1, shell_->ChartTimeText()); }

void TMainForm::ChartChanged() {
  ShowChartTime();
  Repaint();
}

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!shown_) {
    shown_ = true;
    FormShowFirst();
  }
}

void TMainForm::FormShowFirst() {
  // Step 10: the screen less four status-bar heights, centred.
  if (QScreen* screen = this->screen()) {
    const QRect r = screen->availableGeometry();
    const int margin = 4 * statusBar()->sizeHint().height();
    resize(r.width() - margin, r.height() - margin);
    move(r.x() + margin / 2, r.y() + margin / 2);
  }
  ShowBackColor();
  shell_->SetChartRect(PaintBox->width(), PaintBox->height());
  shell_->FirstShow();
  SetStatusPanel(0, ChartModeText(shell_->viewMode()));
  ShowChartTime();
  SetStatusPanel(3, "");
  RefreshCommands();
}

void TMainForm::ShowBackColor() {
  const ColorEntry& back = ColorOf(shell_->ParmState().BackCol);
  SetWindowColour(QColor(back.r, back.g, back.b));
}

void TMainForm::SetWindowColour(const QColor& c) {
  if (PaintBox->palette().color(QPalette::Window) == c) return;
  QPalette pal = PaintBox->palette();
  pal.setColor(QPalette::Window, c);
  PaintBox->setPalette(pal);
}

void TMainForm::PaintBoxPaint(QPainter& painter) {
  if (chartDirty_ || chartImage_.size() != PaintBox->size()) RenderChart();
  if (chartImage_.isNull()) return;
  painter.drawImage(0, 0, chartImage_);
}

void TMainForm::RenderChart() {
  const int w = PaintBox->width(), h = PaintBox->height();
  if (w <= 0 || h <= 0) return;
  chartDirty_ = false;
  if (chartImage_.size() != PaintBox->size()) chartImage_ = QImage(w, h, QImage::Format_RGB32);
  ChartPaintResult r;
  {
    QPainter p(&chartImage_);
    p.setFont(PaintBox->font());
    QtCanvas canvas(p, w, h);
    r = shell_->PaintChart(canvas, &feedback_);
  }
  SetWindowColour(QColor(r.windowColour.r, r.windowColour.g, r.windowColour.b));
  if (r.setPanel0) SetStatusPanel(0, r.panel0);
  RefreshCommands();
  // A save chosen with "画面保存(&S)..." is written at the end of the repaint.
  if (auto file = shell_->chartSave().Take()) SaveChart(*file);
}

void TMainForm::SaveChart(const std::string& file) {
  if (SaveChartImage(chartImage_, QString::fromStdString(file))) return;
  // Not from inside the paint event: the message waits for the event loop.
  QTimer::singleShot(0, this, [this, file] {
    box_.Show(kAppTitle, ChartSaveFailedText(file), MsgIcon::Error, MsgButtons::Ok);
  });
}

void TMainForm::PaintBoxResize() { ChartRectChanged(); }

void TMainForm::ChartRectChanged() {
  shell_->SetChartRect(PaintBox->width(), PaintBox->height());
  Repaint();
}

void TMainForm::PaintBoxMouseDown(int x, int y) {
  if (!formObjInfo_) return;
  SetStatusPanel(3, "");
  const PickOutcome out = shell_->Pick(
      x, y, objInfo_, [this](ObjInfoModel& m) { return formObjInfo_->Execute(m); },
      [this](const std::string& question) {
        return box_.Show(kCaptionZib, question, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
      });
  if (out.searchFailed) SetStatusPanel(3, kMsgSearchFailed);
  shell_->RunPendingGoto(GotoUi());
  if (out.accepted || out.viewChanged) {
    if (out.viewChanged) SetStatusPanel(0, ChartModeText(shell_->viewMode()));
    RefreshCommands();
    Repaint();
  }
}

void TMainForm::PaintBoxLeftPress(int x, int y) { shell_->MousePress(x, y); }

bool TMainForm::PaintBoxLeftRelease() { return shell_->MouseRelease(); }

void TMainForm::PaintBoxDrag(int x, int y) {
  if (shell_->MouseDrag(x, y)) Repaint();
}

void TMainForm::PaintBoxWheel(int angleDelta, int x, int y) {
  if (shell_->MouseWheel(angleDelta, x, y)) Repaint();
}

void TMainForm::PaintBoxMouseMove(int x, int y) {
  const std::string text = shell_->MouseReadout(x, y);
  if (!text.empty()) SetStatusPanel(0, text);
}

void TMainForm::MenuSaveScrClick() {
  QString file;
  if (chooseSaveFile) {
    file = chooseSaveFile();
  } else {
    QFileDialog dialog(this, Q("画面保存"), QString::fromStdString(shell_->workDir().string()),
                       ChartImageDialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("bmp");
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
      dialog.setDefaultSuffix(filter.contains("*.png") ? "png" : "bmp");
    });
    // The overwrite question is the program's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file = dialog.selectedFiles().first();
  }
  const bool exists = !file.isEmpty() && QFileInfo::exists(file);
  const bool pending = shell_->chartSave().Choose(file.toStdString(), exists, [this] {
    return box_.Show(kCaptionZib, kChartImageOverwrite, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
  });
  if (pending) Repaint();
}

void TMainForm::MenuViewMoveClick() {
  if (!formViewMove_) return;
  ChartView view = shell_->ViewState();
  if (!formViewMove_->Execute(view)) return;
  shell_->ApplyViewMove(formViewMove_->model().qtyIndex, formViewMove_->model().dirIndex);
  Repaint();
}

void TMainForm::MenuPlotAstorbClick() {
  shell_->ToggleCheck(Cmd::MenuPlotAstorb);
  RefreshCommands();
  Repaint();
}

void TMainForm::SpeedButtonZoomInClick() {
  if (shell_->ZoomIn()) Repaint();
}

void TMainForm::SpeedButtonZoomOutClick() {
  if (shell_->ZoomOut()) Repaint();
}

void TMainForm::PanClick(int direction) {
  const bool repaint = shell_->Pan(direction);
  RefreshCommands();
  if (repaint) Repaint();
}

void TMainForm::MenuCvtCometClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ConvertResult r = shell_->ConvertComets([this](const std::string& text) { SetStatusPanel(3, text); });
  QApplication::restoreOverrideCursor();
  SetStatusPanel(3, r.status);
  RefreshCommands();
  Repaint();
}

void TMainForm::MenuCvtAstorbClick() {
  if (!formAstorb_) return;
  if (!formAstorb_->Execute()) return;
  shell_->AsteroidsConverted();
  RefreshCommands();
}

void TMainForm::MenuCvtAsatClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const ConvertResult r = shell_->ConvertSatellites();
  QApplication::restoreOverrideCursor();
  SetStatusPanel(3, r.status);
  RefreshCommands();
  Repaint();
}

void TMainForm::closeEvent(QCloseEvent* e) {
  if (!shell_->CloseQuery(box_)) {
    e->ignore();
    return;
  }
  // Nothing is torn down while the cycle could still run.
  shell_->StopCycle();
  e->accept();
}

void TMainForm::MenuExitClick() { close(); }

void TMainForm::MenuConnectClick() {
  if (!showRs232Setup) return;
  const std::optional<ConnectRequest> req = showRs232Setup();
  if (!req) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  shell_->Connect(*req, uiSink_);
  QApplication::restoreOverrideCursor();
  RefreshCommands();
  ChartChanged();
}

void TMainForm::MenuDisconnectClick() {
  shell_->Disconnect();
  RefreshCommands();
  ChartChanged();
}

void TMainForm::MenuSyncClick() {
  if (!formSync_ || !telescopeMenu_) return;
  const std::optional<SyncTexts> texts = telescopeMenu_->SyncState();
  if (!texts || !formSync_->Run(*texts)) return;
  telescopeMenu_->ApplySync(box_);
  RefreshCommands();
  ChartChanged();
}

void TMainForm::MenuLearnDrvErrClick() {
  if (!telescopeMenu_) return;
  telescopeMenu_->ToggleLearning(box_);
  RefreshCommands();
}

void TMainForm::MenuPntErrParmClick() {
  if (!formPntErrParm_ || !telescopeMenu_) return;
  const std::optional<PntErrParmResult> r = formPntErrParm_->Run(telescopeMenu_->PntErrState());
  if (!r) return;
  if (auto error = telescopeMenu_->ApplyPntErr(r->values, r->registerChecked))
    box_.Show(kCaptionZib, *error, MsgIcon::Error, MsgButtons::Ok);
}

void TMainForm::MenuRIDID2Click() {
  if (!formRIDID2_ || !telescopeMenu_) return;
  int32_t cycleStepDC = 0;
  const std::optional<Ridid2Values> v = telescopeMenu_->Ridid2State(&cycleStepDC);
  if (!v) return;
  const std::optional<Ridid2Values> r = formRIDID2_->Run(*v, cycleStepDC);
  if (r) telescopeMenu_->ApplyRidid2(*r);
}

void TMainForm::MenuShiftClick() {
  if (!formManualCtrl_ || !telescopeMenu_) return;
  telescopeMenu_->ManualChanged(formManualCtrl_->Run(telescopeMenu_->ManualState()));
  ChartChanged();
}

namespace {

MoveKey KeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape: return MoveKey::Escape;
    case Qt::Key_Left: return MoveKey::Left;
    case Qt::Key_Right: return MoveKey::Right;
    case Qt::Key_Up: return MoveKey::Up;
    case Qt::Key_Down: return MoveKey::Down;
    default: return MoveKey::Other;
  }
}

}  // namespace

bool TMainForm::FormKeyDown(int qtKey, bool shift) {
  if (!telescopeMenu_) return false;
  const KeyOutcome o = telescopeMenu_->KeyDown(KeyOf(qtKey), shift);
  if (o.repaint) ChartChanged();
  return o.handled;
}

bool TMainForm::FormKeyUp(int qtKey) {
  if (!telescopeMenu_) return false;
  return telescopeMenu_->KeyUp(KeyOf(qtKey)).handled;
}

void TMainForm::keyPressEvent(QKeyEvent* e) {
  // Esc abandons a running slew whatever the controller (nothing happens
  // when no slew runs).
  if (e->key() == Qt::Key_Escape) {
    shell_->AbortSlew();
    RefreshCommands();
    return;
  }
  if (e->isAutoRepeat() && KeyOf(e->key()) != MoveKey::Other) return;  // one move per press
  if (!FormKeyDown(e->key(), (e->modifiers() & Qt::ShiftModifier) != 0)) QMainWindow::keyPressEvent(e);
}

void TMainForm::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat() && KeyOf(e->key()) != MoveKey::Other) return;
  if (!FormKeyUp(e->key())) QMainWindow::keyReleaseEvent(e);
}

void TMainForm::MenuFwdTimeClick() {
  shell_->StepForward();
  ChartChanged();
}

void TMainForm::MenuBwdTimeClick() {
  shell_->StepBack();
  ChartChanged();
}

void TMainForm::MenuResetTimeClick() {
  shell_->ResetTime();
  ChartChanged();
}

void TMainForm::MenuSetTimeClick() {
  if (!formTimeParm_) return;
  auto result = formTimeParm_->Execute(shell_->TimeParmState());
  if (!result) return;
  shell_->ApplyTimeParm(*result);
  RefreshCommands();
  ChartChanged();
}

void TMainForm::MenuTimeSetClick() {
  if (formSetTime_) formSetTime_->Execute();
}

void TMainForm::MenuAboutClick() {
  if (aboutZib_) aboutZib_->exec();
}

void TMainForm::MenuTraceObjClick() {
  shell_->ToggleCheck(Cmd::MenuTraceObj);
  RefreshCommands();
  Repaint();
}

void TMainForm::MenuTraceAsatClick() {
  shell_->ToggleCheck(Cmd::MenuTraceAsat);
  RefreshCommands();
  Repaint();
}

void TMainForm::SpeedButtonRealTimeClick(bool down) {
  shell_->SetRealTime(down);
  RefreshCommands();
  ChartChanged();
}

void TMainForm::SetToolBarSetVisible(bool on) {
  shell_->commands().SetToolBarSetVisible(on);
  RefreshCommands();
  ChartRectChanged();
}

void TMainForm::SetToolBarViewVisible(bool on) {
  shell_->commands().SetToolBarViewVisible(on);
  RefreshCommands();
  ChartRectChanged();
}

void TMainForm::SetStatusBarVisible(bool on) {
  shell_->commands().SetStatusBarVisible(on);
  RefreshCommands();
  ChartRectChanged();
}

void TMainForm::ModeButtonClick(int mode) {
  shell_->SelectViewMode(mode);
  SetStatusPanel(0, ChartModeText(mode));
  RefreshCommands();
  Repaint();
}

void TMainForm::MenuSetClick() {
  if (!formParm_) return;
  auto result = formParm_->Execute(shell_->ParmState());
  if (!result) return;
  // A store that cannot be written ends only the registration; the running
  // settings keep the new values.
  if (auto err = shell_->ApplyParm(*result)) box_.Show(kAppTitle, *err, MsgIcon::Error, MsgButtons::Ok);
  ShowBackColor();
  ChartChanged();
}

void TMainForm::MenuConClick() {
  if (!formSelObj_) return;
  auto result = formSelObj_->Execute(shell_->SelObjState());
  if (!result) return;
  shell_->ApplyChartContent(*result);
  SetStatusPanel(0, ChartModeText(shell_->viewMode()));
  RefreshCommands();
  Repaint();
}

void TMainForm::OnCommand(Cmd c, bool checked) {
  switch (c) {
    case Cmd::MenuExit: MenuExitClick(); break;
    case Cmd::MenuConnect:
    case Cmd::SpeedButtonConnect: MenuConnectClick(); break;
    case Cmd::MenuDisconnect:
    case Cmd::SpeedButtonDisconnect: MenuDisconnectClick(); break;
    case Cmd::MenuSync:
    case Cmd::SpeedButtonSync: MenuSyncClick(); break;
    case Cmd::MenuLearnDrvErr: MenuLearnDrvErrClick(); break;
    case Cmd::MenuPntErrParm: MenuPntErrParmClick(); break;
    case Cmd::MenuRIDID2: MenuRIDID2Click(); break;
    case Cmd::MenuShift:
    case Cmd::SpeedButtonManual: MenuShiftClick(); break;
    case Cmd::SpeedButtonShift:
      shell_->ShiftField([this](const std::string& m) { box_.Show(kCaptionConfirm, m, MsgIcon::Information, MsgButtons::Ok); },
                         [this](const std::string& q) { return AskYes(q); });
      RefreshCommands();
      ChartChanged();
      break;
    case Cmd::SpeedButtonResetPos:
      shell_->ReturnToReference([this](const std::string& q) { return AskYes(q); });
      RefreshCommands();
      ChartChanged();
      break;
    case Cmd::MenuFwdTime:
    case Cmd::SpeedButtonFwdTime: MenuFwdTimeClick(); break;
    case Cmd::MenuBwdTime:
    case Cmd::SpeedButtonBwdTime: MenuBwdTimeClick(); break;
    case Cmd::MenuResetTime:
    case Cmd::SpeedButtonResetTime: MenuResetTimeClick(); break;
    case Cmd::MenuSetTime:
    case Cmd::SpeedButtonSetTime: MenuSetTimeClick(); break;
    case Cmd::MenuTimeSet:
    case Cmd::SpeedButtonTimeSet: MenuTimeSetClick(); break;
    case Cmd::MenuAbout: MenuAboutClick(); break;
    case Cmd::MenuTraceObj: MenuTraceObjClick(); break;
    case Cmd::MenuTraceAsat: MenuTraceAsatClick(); break;
    case Cmd::SpeedButtonRealTime: SpeedButtonRealTimeClick(checked); break;
    case Cmd::MenuToolBarSet:
    case Cmd::PopupToolBarSet: SetToolBarSetVisible(checked); break;
    case Cmd::MenuToolBarView:
    case Cmd::PopupToolBarView: SetToolBarViewVisible(checked); break;
    case Cmd::MenuStsBarDisp: SetStatusBarVisible(checked); break;
    case Cmd::PopupStsBarShow: SetStatusBarVisible(true); break;
    case Cmd::PopupStsBarHide: SetStatusBarVisible(false); break;
    case Cmd::MenuSet: MenuSetClick(); break;
    case Cmd::MenuCon:
    case Cmd::SpeedButtonCon: MenuConClick(); break;
    case Cmd::MenuSaveScr: MenuSaveScrClick(); break;
    case Cmd::MenuViewMove: MenuViewMoveClick(); break;
    case Cmd::MenuPlotAstorb: MenuPlotAstorbClick(); break;
    case Cmd::MenuCvtComet: MenuCvtCometClick(); break;
    case Cmd::MenuCvtAstorb: MenuCvtAstorbClick(); break;
    case Cmd::MenuCvtAsat: MenuCvtAsatClick(); break;
    case Cmd::MenuDeliver:
    case Cmd::SpeedButtonDeliver: MenuDeliverClick(); break;
    case Cmd::SpeedButtonRsvNext: SpeedButtonRsvNextClick(); break;
    case Cmd::MenuRevPos: MenuRevPosClick(); break;
    case Cmd::MenuTrkMoveObj:
      if (checked) {
        MenuTrkMoveObjClick();
      } else {
        shell_->AbortSlew();
        RefreshCommands();
      }
      break;
    case Cmd::MenuAutoDrive: MenuAutoDriveClick(); break;
    case Cmd::MenuAutoDrivePause: MenuAutoDrivePauseClick(); break;
    case Cmd::MenuGetImage: MenuGetImageClick(); break;
    case Cmd::MenuSaveImage: MenuSaveImageClick(); break;
    case Cmd::MenuLoadRsv: MenuLoadRsvClick(); break;
    case Cmd::MenuEditRsv: MenuEditRsvClick(); break;
    case Cmd::MenuSaveRsv: MenuSaveRsvClick(); break;
    case Cmd::MenuClrRsv: MenuClrRsvClick(); break;
    case Cmd::MenuDispLog: MenuDispLogClick(); break;
    case Cmd::MenuSaveLog: MenuSaveLogClick(); break;
    case Cmd::MenuClearLog: MenuClearLogClick(); break;
    case Cmd::SpeedButtonZoomIn: SpeedButtonZoomInClick(); break;
    case Cmd::SpeedButtonZoomOut: SpeedButtonZoomOutClick(); break;
    case Cmd::SpeedButtonMoveNorth: PanClick(kMoveNorth); break;
    case Cmd::SpeedButtonMoveSouth: PanClick(kMoveSouth); break;
    case Cmd::SpeedButtonMoveEast: PanClick(kMoveEast); break;
    case Cmd::SpeedButtonMoveWest: PanClick(kMoveWest); break;
    case Cmd::SpeedButtonAltaz: ModeButtonClick(0); break;
    case Cmd::SpeedButtonIndex: ModeButtonClick(1); break;
    case Cmd::SpeedButtonPolar: ModeButtonClick(2); break;
    case Cmd::SpeedButtonIsConLine:
    case Cmd::SpeedButtonIsConName:
    case Cmd::SpeedButtonIsStarName:
    case Cmd::SpeedButtonIsStarAlg:
    case Cmd::SpeedButtonIsBscNo:
    case Cmd::SpeedButtonIsFstar:
    case Cmd::SpeedButtonIsPlanet:
    case Cmd::SpeedButtonIsComet:
    case Cmd::SpeedButtonIsM:
    case Cmd::SpeedButtonIsNgc:
    case Cmd::SpeedButtonIsIc:
    case Cmd::SpeedButtonIsUgc:
    case Cmd::SpeedButtonIsHorizLine:
      shell_->ToggleLayer(c, checked);
      Repaint();
      break;
    default:
      // The commands of the chart, the telescope link, the slew dialog, the
      // daily report and the settings dialogs are handled by their own parts.
      RefreshCommands();  // keep check marks as the model has them
      break;
  }
}

// ------------------------------------------- slews, reservations, the log

QString TMainForm::ChooseFile(const std::string& filter, bool save) {
  if (chooseFile) return chooseFile(filter, save);
  // "text|*.ext" → the Qt filter "text" (which holds the pattern).
  const QString qtFilter = Q(filter.substr(0, filter.find('|')));
  const QString dir = QString::fromStdString(shell_->workDir().string());
  QFileDialog dialog(this, QString(), dir, qtFilter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the question is the program's own
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

bool TMainForm::AskYes(const std::string& question) {
  return box_.Show(kCaptionZib, question, MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::Yes;
}

void TMainForm::MenuDeliverClick() {
  if (!moveParm_) return;
  const auto result = moveParm_->Execute(shell_->DeliverState(), shell_->reservations(),
                                         [this](MoveParmModel& m) { return shell_->DeliverSet(m); });
  // "予約する" may have added to the list, also when cancelled afterwards.
  shell_->ReservationsChanged();
  if (result) {
    shell_->ApplyDeliver(*result, [this](const std::string& q) { return AskYes(q); });
    shell_->RunPendingGoto(GotoUi());
    ChartChanged();
  }
  RefreshCommands();
}

void TMainForm::SpeedButtonRsvNextClick() {
  const NextRsvOutcome out = shell_->RsvNext(
      [this](const std::string& m) { box_.Show("確認", m, MsgIcon::Information, MsgButtons::Ok); },
      [this](const std::string& q) { return AskYes(q); });
  shell_->RunPendingGoto(GotoUi());
  if (out.recorded) Repaint();
  RefreshCommands();
}

void TMainForm::MenuLoadRsvClick() {
  const QString file = ChooseFile(kRsvFilter, false);
  if (file.isEmpty()) return;
  std::vector<std::string> lines;
  if (!LoadRsvFile(file.toStdString(), lines)) {
    box_.Show(kAppTitle, "'" + file.toStdString() + "' を読めませんでした", MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  shell_->reservations().Replace(std::move(lines));
  shell_->ReservationsChanged();
  RefreshCommands();
}

void TMainForm::MenuEditRsvClick() {
  if (!formReport_) return;
  // The report's lines are set aside while the window edits the list.
  const std::vector<std::string> edited = formReport_->Execute(shell_->reservations().entries);
  if (AskYes(kMsgUpdateRsv)) shell_->reservations().Replace(edited);
  formReport_->SetLines(shell_->report().lines);
  shell_->ReservationsChanged();
  RefreshCommands();
}

void TMainForm::MenuSaveRsvClick() {
  const QString chosen = ChooseFile(kRsvFilter, true);
  if (chosen.isEmpty()) return;
  const std::filesystem::path file = WithDefaultExtension(chosen.toStdString(), ".rsv");
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !AskYes(kMsgOverwrite)) return;
  ReservationList& rsv = shell_->reservations();
  if (!SaveRsvFile(file, rsv.entries)) {
    box_.Show(kAppTitle, "'" + file.string() + "' に書き込めませんでした", MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  rsv.index = rsv.entries.empty() ? -1 : 0;
}

void TMainForm::MenuClrRsvClick() {
  if (!AskYes(kMsgClearRsv)) return;
  shell_->reservations().Clear();
  shell_->ReservationsChanged();
  RefreshCommands();
}

void TMainForm::MenuDispLogClick() {
  if (!formReport_) return;
  shell_->report().lines = formReport_->Execute(shell_->report().lines);
}

void TMainForm::MenuSaveLogClick() {
  const QString chosen = ChooseFile(kLogFilter, true);
  if (chosen.isEmpty()) return;
  const std::filesystem::path file = WithDefaultExtension(chosen.toStdString(), ".log");
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !AskYes(kMsgOverwrite)) return;
  if (!shell_->report().SaveTo(file))
    box_.Show(kAppTitle, "'" + file.string() + "' に書き込めませんでした", MsgIcon::Error, MsgButtons::Ok);
}

void TMainForm::MenuClearLogClick() {
  if (!AskYes(kMsgClearLog)) return;
  shell_->ClearReport();
}

// ------------------------------------------- automatic operation, camera

void TMainForm::MenuAutoDriveClick() {
  if (!formAutoDrv_) return;
  switch (shell_->AutoDriveState()) {
    case AutoDriveHold::Running: shell_->AutoDriveStop(uiSink_); break;
    case AutoDriveHold::Off: {
      const AutoDriveParams p = shell_->AutoDriveBegin();
      RefreshCommands();
      const std::optional<AutoDrvFields> f = formAutoDrv_->Run(p);
      if (f) {
        shell_->AutoDriveStart(*f, uiSink_);
      } else {
        shell_->AutoDriveCancel();
      }
      break;
    }
    default: break;  // paused: stopping needs the pause lifted first
  }
  RefreshCommands();
}

void TMainForm::MenuAutoDrivePauseClick() {
  shell_->AutoDrivePause(uiSink_);
  RefreshCommands();
}

void TMainForm::MenuGetImageClick() {
  const std::string message = shell_->CameraCommand(CameraBatch::GetImage);
  if (!message.empty()) box_.Show(kCaptionConfirm, message, MsgIcon::Warning, MsgButtons::Ok);
}

void TMainForm::MenuSaveImageClick() {
  const std::string message = shell_->CameraCommand(CameraBatch::SaveImage);
  if (!message.empty()) box_.Show(kCaptionConfirm, message, MsgIcon::Warning, MsgButtons::Ok);
}

}  // namespace zib
