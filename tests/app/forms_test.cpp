// The main window and the time dialogs under the offscreen platform.
#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTranslator>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "app/forms/about_zib.h"
#include "app/forms/form_set_time.h"
#include "app/forms/qt_translation.h"
#include "app/forms/form_time_parm.h"
#include "app/forms/main_form.h"
#include "app/forms/form_select_dir.h"
#include "chart/forms/form_view_move.h"
#include "control/forms/form_manual_ctrl.h"
#include "control/forms/form_pnt_err_parm.h"
#include "control/forms/form_ridid2.h"
#include "control/forms/form_sync.h"
#include "fakes.h"
#include "tests/control/link_fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_app_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

LocalDateTime At(int y, int mo, int d, int h, int mi, int s) {
  LocalDateTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  return t;
}

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    clock.Set(At(2024, 3, 20, 21, 0, 0));
  }
  std::unique_ptr<TMainForm> Make() {
    auto f = std::make_unique<TMainForm>(store, clock, box, dir.path());
    f->CreateDialogs();
    f->show();
    QApplication::processEvents();
    return f;
  }
  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::ScriptedMessageBox box;
};

TEST_F(FormsTest, QtsOwnDialogsSpeakJapanese) {
  QTranslator* tr = InstallQtJapanese(App());
  ASSERT_NE(tr, nullptr) << "qtbase_ja is missing: install qt6-translations-l10n";
  // The save dialog (Qt's own, as under the offscreen platform) and the
  // standard buttons of a message box.
  QFileDialog save(nullptr, "画面保存");
  save.setOption(QFileDialog::DontUseNativeDialog);
  save.setAcceptMode(QFileDialog::AcceptSave);
  save.show();
  QApplication::processEvents();
  auto* buttons = save.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  std::vector<std::string> texts;
  for (QAbstractButton* b : buttons->buttons()) texts.push_back(b->text().toStdString());
  EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("保存") != std::string::npos; }),
            texts.end());
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [](const std::string& t) { return t.find("キャンセル") != std::string::npos; }),
            texts.end());
  for (const std::string& t : texts) EXPECT_EQ(t.find("Save"), std::string::npos) << t;
  save.close();
  QMessageBox question(QMessageBox::Question, "Zib", "?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_NE(question.button(QMessageBox::Yes)->text().toStdString().find("はい"), std::string::npos)
      << question.button(QMessageBox::Yes)->text().toStdString();
  EXPECT_NE(question.button(QMessageBox::No)->text().toStdString().find("いいえ"), std::string::npos)
      << question.button(QMessageBox::No)->text().toStdString();
  QCoreApplication::removeTranslator(tr);
  delete tr;
}

TEST_F(FormsTest, AboutBoxCreditsTheDataSources) {
  TAboutZib about;
  auto* credit = about.findChild<QLabel*>("LabelDataAttribution");
  ASSERT_NE(credit, nullptr);
  const std::string text = credit->text().toStdString();
  for (const char* part : {"\"NonStell.dat\"", "\"ConLine.dat\"", "CC BY-SA 4.0", "OpenNGC", "Mattia Verga",
                           "Stellarium", "creativecommons.org/licenses/by-sa/4.0"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST_F(FormsTest, WindowShowsCaptionMenusToolBarsAndPanels) {
  auto f = Make();
  EXPECT_EQ(f->windowTitle().toStdString(), "Zib - ころもね制御システムV3.0β");
  EXPECT_EQ(f->Menu(0)->title().toStdString(), "ﾌｧｲﾙ(&F)");
  EXPECT_EQ(f->Menu(kHelpMenu)->title().toStdString(), "ﾍﾙﾌﾟ(&H)");
  EXPECT_EQ(f->Action(Cmd::MenuExit)->shortcut(), QKeySequence("Ctrl+X"));
  EXPECT_EQ(f->Action(Cmd::SpeedButtonConnect)->toolTip().toStdString(), "回線接続");
  auto* panelSet = f->findChild<QToolBar*>("PanelSet");
  ASSERT_NE(panelSet, nullptr);
  EXPECT_EQ(panelSet->actions().size(), 14);
  EXPECT_EQ(f->findChildren<QLabel*>(QRegularExpression("^Panel[0-3]$")).size(), 4);
  EXPECT_EQ(f->PanelText(1).toStdString(), "表示 2024/03/20 21:00:00");
  EXPECT_EQ(f->PanelText(3).toStdString(), "");
  EXPECT_TRUE(f->Action(Cmd::SpeedButtonAltaz)->isChecked());
  // the mode buttons are one exclusive group
  f->Action(Cmd::SpeedButtonPolar)->trigger();
  EXPECT_TRUE(f->Action(Cmd::SpeedButtonPolar)->isChecked());
  EXPECT_FALSE(f->Action(Cmd::SpeedButtonAltaz)->isChecked());
  EXPECT_TRUE(f->Action(Cmd::MenuViewMove)->isEnabled());
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(FormsTest, RealTimeDisablesSteppingAndUnticksBothTraceItems) {
  std::ofstream(dir.path() / "Comet.elm") << "x";
  std::ofstream(dir.path() / "Asat.elm") << "x";
  auto f = Make();
  QAction* traceObj = f->Action(Cmd::MenuTraceObj);
  QAction* traceAsat = f->Action(Cmd::MenuTraceAsat);
  ASSERT_TRUE(traceObj->isVisible());
  traceObj->trigger();
  traceAsat->trigger();
  EXPECT_TRUE(traceObj->isChecked());
  EXPECT_TRUE(traceAsat->isChecked());

  f->Action(Cmd::SpeedButtonRealTime)->trigger();
  for (Cmd c : {Cmd::MenuFwdTime, Cmd::MenuBwdTime, Cmd::MenuResetTime, Cmd::SpeedButtonFwdTime,
                Cmd::SpeedButtonBwdTime, Cmd::SpeedButtonResetTime}) {
    EXPECT_FALSE(f->Action(c)->isEnabled()) << Info(c).name;
  }
  EXPECT_FALSE(traceObj->isChecked());
  EXPECT_FALSE(traceObj->isEnabled());
  EXPECT_FALSE(traceAsat->isChecked());
  EXPECT_FALSE(traceAsat->isEnabled());
  EXPECT_EQ(f->PanelText(1).toStdString().rfind("現在 ", 0), 0u);

  f->Action(Cmd::SpeedButtonRealTime)->trigger();
  EXPECT_TRUE(f->Action(Cmd::MenuFwdTime)->isEnabled());
  EXPECT_TRUE(traceObj->isEnabled());
  EXPECT_FALSE(traceObj->isChecked());
}

TEST_F(FormsTest, ConverterItemsAppearOnlyWhenTheirFilesExist) {
  std::ofstream(dir.path() / "Astorb.dat") << "x";
  std::filesystem::create_directory(dir.path() / "RulThnks");
  std::ofstream(dir.path() / "RulThnks" / "interest.txt") << "x";
  auto f = Make();
  EXPECT_TRUE(f->Action(Cmd::MenuCvtAstorb)->isVisible());
  EXPECT_TRUE(f->Action(Cmd::MenuCvtAsat)->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuCvtComet)->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuPlotAstorb)->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuTraceObj)->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuTraceAsat)->isVisible());
}

TEST_F(FormsTest, SteppingMovesThePanelTime) {
  auto f = Make();
  f->Action(Cmd::MenuFwdTime)->trigger();
  EXPECT_EQ(f->PanelText(1).toStdString(), "表示 2024/03/20 22:00:00");
  f->Action(Cmd::SpeedButtonBwdTime)->trigger();
  f->Action(Cmd::SpeedButtonBwdTime)->trigger();
  EXPECT_EQ(f->PanelText(1).toStdString(), "表示 2024/03/20 20:00:00");
  clock.Set(At(2024, 3, 21, 1, 2, 3));
  f->Action(Cmd::MenuResetTime)->trigger();
  EXPECT_EQ(f->PanelText(1).toStdString(), "表示 2024/03/21 01:02:03");
}

TEST_F(FormsTest, StatusBarHiddenFromThePopUpUpdatesAllChecks) {
  auto f = Make();
  f->Action(Cmd::PopupStsBarHide)->trigger();
  EXPECT_FALSE(f->statusBar()->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuStsBarDisp)->isChecked());
  EXPECT_FALSE(f->Action(Cmd::PopupStsBarShow)->isChecked());
  EXPECT_TRUE(f->Action(Cmd::PopupStsBarHide)->isChecked());
  f->Action(Cmd::MenuStsBarDisp)->trigger();
  EXPECT_TRUE(f->statusBar()->isVisible());
  EXPECT_FALSE(f->Action(Cmd::PopupStsBarHide)->isChecked());
  f->Action(Cmd::PopupToolBarView)->trigger();
  EXPECT_FALSE(f->findChild<QToolBar*>("PanelView")->isVisible());
  EXPECT_FALSE(f->Action(Cmd::MenuToolBarView)->isChecked());
}

TEST_F(FormsTest, TimeDialogKeepsItsStatusLineOnBadInput) {
  auto f = Make();
  TFormTimeParm* d = f->FormTimeParm();
  d->FormShow(f->shell().TimeParmState());
  EXPECT_EQ(d->EditDate->text().toStdString(), "2024/03/20");
  EXPECT_EQ(d->EditTime->text().toStdString(), "21:00:00");
  d->EditDate->setText("2024/3/40");
  EXPECT_FALSE(d->OKBtnClick());
  EXPECT_EQ(d->StatusLine->text().toStdString(), "日付エラー！！");
  d->EditDate->setText("2024/3/21");
  d->EditTime->setText("25:00:00");
  EXPECT_FALSE(d->OKBtnClick());
  EXPECT_EQ(d->StatusLine->text().toStdString(), "時刻エラー！！");
  d->EditTime->setText("05:06:07");
  EXPECT_TRUE(d->OKBtnClick());
  f->shell().ApplyTimeParm(d->model().Result());
  EXPECT_EQ(f->shell().ChartTimeText(), "表示 2024/03/21 05:06:07");
  // the sunrise/sunset choice only with the unit "日"
  d->FormShow(f->shell().TimeParmState());
  EXPECT_FALSE(d->RadioGroupSunRiseSet->isEnabled());
}

TEST_F(FormsTest, ClockDialogReportsARefusalOnItsStatusLine) {
  auto f = Make();
  TFormSetTime* d = f->FormSetTime();
  d->FormShow();
  EXPECT_EQ(d->EditTime->text().toStdString(), "21:00:00");
  d->SecondsDownClick();
  EXPECT_EQ(d->EditTime->text().toStdString(), "21:00:59");
  clock.answer = SetClockStatus::NotPermitted;
  EXPECT_FALSE(d->OKBtnClick());
  EXPECT_EQ(d->StatusLine->text().toStdString(), "時計を合わせる権限がありません");
}

TEST_F(FormsTest, CancelAtTheLogQuestionKeepsTheWindowAndItsCycle) {
  auto f = Make();
  f->shell().report().slewCount = 1;
  box.answers = {MsgAnswer::Cancel};
  EXPECT_FALSE(f->close());
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->shell().CycleRunning());
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "ログを保存しますか？");
  box.answers = {MsgAnswer::No};
  EXPECT_TRUE(f->close());
  EXPECT_FALSE(f->shell().CycleRunning());
}

TEST_F(FormsTest, TheCycleReachesThePanelsThroughTheUserInterfaceThread) {
  auto f = Make();
  clock.Set(At(2024, 3, 20, 21, 0, 42));
  // The cycle runs on its own thread; its panel text arrives through the
  // event loop.
  for (int i = 0; i < 300 && f->PanelText(2).toStdString() != "現在 21:00:42"; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(f->PanelText(2).toStdString(), "現在 21:00:42");
}

TEST_F(FormsTest, ASettingsErrorIsShownAndTheWindowStillStarts) {
  ASSERT_EQ(SaveSettings(store, Settings{}), std::nullopt);
  store.key->Remove("IsFstar");
  auto f = Make();
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "'IsFstar' の取得に失敗しました");
  EXPECT_EQ(box.shown[0].icon, MsgIcon::Error);
  EXPECT_TRUE(f->isVisible());
}

TEST_F(FormsTest, ConnectAndDisconnectThroughTheMenus) {
  auto f = Make();
  auto sh = std::make_shared<test::FakeTransport::Shared>();
  f->shell().SetTransportOpener([sh](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> {
    return std::make_unique<test::FakeTransport>(sh);
  });
  f->shell().pause = [](int) {};
  // Cancelled dialog: nothing happens.
  int shown = 0;
  f->showRs232Setup = [&]() -> std::optional<ConnectRequest> {
    ++shown;
    return std::nullopt;
  };
  f->Action(Cmd::MenuConnect)->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(f->shell().LinkOpen());
  f->showRs232Setup = [&]() -> std::optional<ConnectRequest> {
    ConnectRequest r;
    r.conn.port = "/dev/pts/9";
    r.ctl.TargetScope = kScopeLx200;
    return r;
  };
  f->Action(Cmd::SpeedButtonConnect)->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(f->shell().LinkOpen());
  EXPECT_FALSE(f->Action(Cmd::MenuConnect)->isEnabled());
  EXPECT_TRUE(f->Action(Cmd::MenuDisconnect)->isEnabled());
  EXPECT_EQ(f->PanelText(3).toStdString(), "接続しました");
  f->Action(Cmd::SpeedButtonDisconnect)->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(f->shell().LinkOpen());
  EXPECT_TRUE(f->Action(Cmd::MenuConnect)->isEnabled());
  EXPECT_FALSE(f->Action(Cmd::MenuDisconnect)->isEnabled());
  EXPECT_EQ(f->PanelText(3).toStdString(), "回線を切断しました");
  EXPECT_EQ(store.writes, 1);
}

TEST_F(FormsTest, TelescopeDialogsAreCreatedInTheirPlacesAndTheKeysNeedAConnectedEDave2) {
  auto f = Make();
  const QList<QDialog*> dialogs = f->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
  auto at = [&](QDialog* d) { return dialogs.indexOf(d); };
  ASSERT_NE(f->FormSync(), nullptr);
  ASSERT_NE(f->FormRIDID2(), nullptr);
  const std::vector<qsizetype> order = {at(static_cast<QDialog*>(f->FormSync())),
                                        at(static_cast<QDialog*>(f->FormTimeParm())),
                                        at(static_cast<QDialog*>(f->FormViewMove())),
                                        at(static_cast<QDialog*>(f->FormManualCtrl())),
                                        at(static_cast<QDialog*>(f->FormSelectDir())),
                                        at(static_cast<QDialog*>(f->FormPntErrParm())),
                                        at(static_cast<QDialog*>(f->FormRIDID2()))};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_GE(order[i], 0) << i;
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));

  auto sh = std::make_shared<test::FakeTransport::Shared>();
  f->shell().SetTransportOpener([sh](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> {
    return std::make_unique<test::FakeTransport>(sh);
  });
  f->shell().pause = [](int) {};
  EXPECT_FALSE(f->FormKeyDown(Qt::Key_Up, false));  // not connected
  f->showRs232Setup = [&]() -> std::optional<ConnectRequest> {
    ConnectRequest r;
    r.conn.port = "/dev/pts/9";
    r.ctl.TargetScope = kScopeLx200;
    return r;
  };
  f->Action(Cmd::MenuConnect)->trigger();
  ASSERT_TRUE(f->shell().LinkOpen());
  const std::size_t writes = sh->writes.size();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(f.get(), &down);
  QApplication::sendEvent(f.get(), &up);
  // The parameter dialog is not offered to an LX200: nothing opens, nothing is sent.
  f->MenuRIDID2Click();
  EXPECT_EQ(sh->writes.size(), writes);
  f->Action(Cmd::MenuDisconnect)->trigger();
}

}  // namespace
}  // namespace zib
