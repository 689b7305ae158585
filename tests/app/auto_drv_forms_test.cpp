// The automatic-operation dialog under the offscreen platform, and the main
// window's "自動運転(&A)...", "一時停止(&P)", "撮像(&G)" and "保存(&S)".
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/forms/form_auto_drv.h"
#include "app/forms/main_form.h"
#include "app/link_settings.h"
#include "fakes.h"
#include "platform/document_opener.h"
#include "temp_dir.h"
#include "tests/control/link_fakes.h"

namespace zib {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_app_auto_drv_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

std::vector<std::string> Items(const QGroupBox* g) {
  std::vector<std::string> v;
  for (const QRadioButton* b : g->findChildren<QRadioButton*>()) v.push_back(b->text().toStdString());
  return v;
}

bool CheckedItem(const QGroupBox* g, const char* caption) {
  for (const QRadioButton* b : g->findChildren<QRadioButton*>())
    if (b->text().toStdString() == caption) return b->isChecked();
  ADD_FAILURE() << caption;
  return false;
}

void ClickItem(QGroupBox* g, const char* caption) {
  for (QRadioButton* b : g->findChildren<QRadioButton*>())
    if (b->text().toStdString() == caption) b->click();
}

TEST(FormAutoDrv, ControlsFilledFromTheParameters) {
  App();
  TFormAutoDrv form;
  EXPECT_EQ(form.windowTitle().toStdString(), "Zib - 自動運転パラメタ");
  EXPECT_EQ(form.RadioGroupMode->title().toStdString(), "モード(&M)");
  EXPECT_EQ(Items(form.RadioGroupMode), (std::vector<std::string>{"モザイク", "予  約"}));
  EXPECT_EQ(form.RadioGroupPath1Max->title().toStdString(), "第１方向(&F)");
  EXPECT_EQ(Items(form.RadioGroupPath1Max), (std::vector<std::string>{"１回", "２回", "３回"}));
  EXPECT_EQ(form.RadioGroupPath2Max->title().toStdString(), "第２方向(&S)");
  EXPECT_EQ(Items(form.RadioGroupPath2Max), (std::vector<std::string>{"1回", "2回", "3回"}));
  EXPECT_EQ(Items(form.RadioGroupRA2dir), (std::vector<std::string>{"東", "西"}));
  EXPECT_EQ(Items(form.RadioGroupDC2dir), (std::vector<std::string>{"北", "南"}));
  EXPECT_EQ(form.CheckBoxCcdCntl->text().toStdString(), "カメラと連動(&A)");
  EXPECT_EQ(form.CheckBoxIsTestMode->text().toStdString(), "テストモード(&T)");
  EXPECT_EQ(form.OKBtn->text().toStdString(), "開始(&G)");
  EXPECT_EQ(form.CancelBtn->text().toStdString(), "取消");
  for (const QLineEdit* e : {form.EditShft2Max, form.EditExp, form.EditTrn, form.EditDrv}) EXPECT_TRUE(e->isReadOnly());

  AutoDriveParams p;
  p.passes1 = 2;
  p.ra2dir = 0;
  p.dc2dir = 1;
  p.moves2 = 7;
  p.testMode = true;
  p.exposure = 12;
  form.FormShow(p);
  EXPECT_TRUE(CheckedItem(form.RadioGroupMode, "モザイク"));
  EXPECT_TRUE(CheckedItem(form.RadioGroupPath1Max, "２回"));
  EXPECT_TRUE(CheckedItem(form.RadioGroupPath2Max, "1回"));
  EXPECT_TRUE(CheckedItem(form.RadioGroupRA2dir, "東"));
  EXPECT_TRUE(CheckedItem(form.RadioGroupDC2dir, "南"));
  EXPECT_EQ(Text(form.EditShft2Max), "7");
  EXPECT_TRUE(form.CheckBoxCcdCntl->isChecked());
  EXPECT_TRUE(form.CheckBoxIsTestMode->isChecked());
  EXPECT_EQ(Text(form.EditExp), " 120");
  EXPECT_EQ(Text(form.EditTrn), "  20");
  EXPECT_EQ(Text(form.EditDrv), "  30");
  EXPECT_TRUE(form.RadioGroupPath1Max->isEnabled());
  EXPECT_TRUE(form.CSpinButtonShft2MaxUp->isEnabled());
}

TEST(FormAutoDrv, MosaicControlsOnlyInMosaicModeAndSpinsStopAtTheirEnds) {
  App();
  TFormAutoDrv form;
  form.FormShow(AutoDriveParams{});
  ClickItem(form.RadioGroupMode, "予  約");
  for (QWidget* w : std::initializer_list<QWidget*>{form.RadioGroupPath1Max, form.RadioGroupPath2Max,
                                                    form.RadioGroupRA2dir, form.RadioGroupDC2dir, form.EditShft2Max,
                                                    form.CSpinButtonShft2MaxUp, form.CSpinButtonShft2MaxDown})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(form.EditExp->isEnabled());
  ClickItem(form.RadioGroupMode, "モザイク");
  EXPECT_TRUE(form.RadioGroupPath2Max->isEnabled());

  for (int i = 0; i < 30; ++i) form.CSpinButtonDrvUp->click();
  EXPECT_EQ(Text(form.EditDrv), " 300");
  for (int i = 0; i < 40; ++i) form.CSpinButtonDrvDown->click();
  EXPECT_EQ(Text(form.EditDrv), "  20");
  for (int i = 0; i < 5; ++i) form.CSpinButtonTrnDown->click();
  EXPECT_EQ(Text(form.EditTrn), "  10");
  form.CSpinButtonExpUp->click();
  EXPECT_EQ(Text(form.EditExp), "  70");
  for (int i = 0; i < 5; ++i) form.CSpinButtonShft2MaxDown->click();
  EXPECT_EQ(Text(form.EditShft2Max), "1");
  const AutoDrvFields f = form.Fields();
  EXPECT_EQ(f.drvSec, 20);
  EXPECT_EQ(f.trnSec, 10);
  EXPECT_EQ(f.expSec, 70);
  EXPECT_EQ(f.shft2Max, 1);
  EXPECT_EQ(f.mode, kAutoMosaic);
}

TEST(FormAutoDrv, RunGivesTheFieldsOnStartAndNothingOnCancel) {
  App();
  TFormAutoDrv form;
  QTimer::singleShot(0, &form, [&] {
    ClickItem(form.RadioGroupMode, "予  約");
    form.CheckBoxCcdCntl->setChecked(false);
    form.OKBtn->click();
  });
  const std::optional<AutoDrvFields> f = form.Run(AutoDriveParams{});
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->mode, kAutoReservation);
  EXPECT_FALSE(f->ccdCntl);
  QTimer::singleShot(0, &form, [&] { form.CancelBtn->click(); });
  EXPECT_FALSE(form.Run(AutoDriveParams{}).has_value());
}

// ------------------------------------------------------- the main window

class CountingOpener final : public IDocumentOpener {
 public:
  std::vector<std::filesystem::path> opened;
  bool HasApplication(const std::filesystem::path&) override { return true; }
  bool Open(const std::filesystem::path& d) override {
    opened.push_back(d);
    return true;
  }
};

class AutoDriveMainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    LocalDateTime t;
    t.year = 2025, t.month = 1, t.day = 15, t.hour = 23, t.minute = 0, t.second = 0;
    clock.Set(t);
    form = std::make_unique<TMainForm>(store, clock, box, dir.path());
    form->CreateDialogs();
    form->show();
    QApplication::processEvents();
    form->shell().SetDocumentOpener(&opener);
    sh = std::make_shared<test::FakeTransport::Shared>();
    form->shell().SetTransportOpener([this](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> {
      return std::make_unique<test::FakeTransport>(sh);
    });
  }
  void TearDown() override { form.reset(); }
  void Connect() {
    form->showRs232Setup = [this]() -> std::optional<ConnectRequest> {
      ConnectRequest r;
      r.conn.port = "/dev/ttyACM0";
      r.ctl = ControllerSettingsFrom(form->shell().settings());
      r.ctl.TargetScope = kScopeLx200;
      return r;
    };
    form->Action(Cmd::MenuConnect)->trigger();
    QApplication::processEvents();
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> v;
    for (const auto& s : box.shown) v.push_back(s.text);
    return v;
  }
  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::ScriptedMessageBox box;
  CountingOpener opener;
  std::unique_ptr<TMainForm> form;
  std::shared_ptr<test::FakeTransport::Shared> sh;
};

TEST_F(AutoDriveMainFormTest, TheCommandsFollowTheLinkAndTheDialog) {
  ASSERT_NE(form->FormAutoDrv(), nullptr);
  QAction* autoDrive = form->Action(Cmd::MenuAutoDrive);
  EXPECT_EQ(autoDrive->shortcut().toString().toStdString(), "Ctrl+A");
  EXPECT_TRUE(autoDrive->isCheckable());
  EXPECT_FALSE(autoDrive->isEnabled());
  Connect();
  ASSERT_TRUE(form->shell().LinkOpen());
  form->Action(Cmd::SpeedButtonPolar)->trigger();  // slews from the equatorial chart
  QApplication::processEvents();
  ASSERT_TRUE(form->Action(Cmd::MenuDeliver)->isEnabled());
  EXPECT_TRUE(autoDrive->isEnabled());
  EXPECT_TRUE(form->Action(Cmd::MenuGetImage)->isEnabled());
  EXPECT_FALSE(form->Action(Cmd::MenuAutoDrivePause)->isEnabled());

  // While the dialog is open the interfering commands are held; "取消"
  // gives them back.
  bool heldWhileOpen = false;
  QTimer::singleShot(0, form.get(), [&] {
    heldWhileOpen = !form->Action(Cmd::MenuGetImage)->isEnabled() && !form->Action(Cmd::MenuDeliver)->isEnabled() &&
                    autoDrive->isChecked();
    form->FormAutoDrv()->CancelBtn->click();
  });
  autoDrive->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(heldWhileOpen);
  EXPECT_FALSE(autoDrive->isChecked());
  EXPECT_TRUE(form->Action(Cmd::MenuGetImage)->isEnabled());
  EXPECT_TRUE(form->Action(Cmd::MenuDeliver)->isEnabled());
  EXPECT_TRUE(box.shown.empty());

  // A reservation run with one entry is refused.
  form->shell().reservations().Replace({"8 4"});
  form->shell().ReservationsChanged();
  QTimer::singleShot(0, form.get(), [&] {
    ClickItem(form->FormAutoDrv()->RadioGroupMode, "予  約");
    form->FormAutoDrv()->OKBtn->click();
  });
  autoDrive->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Shown(), std::vector<std::string>{"予約データがありません！！"});
  EXPECT_EQ(box.shown[0].caption, "確認");
  EXPECT_FALSE(autoDrive->isChecked());
  EXPECT_TRUE(form->Action(Cmd::MenuGetImage)->isEnabled());
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(AutoDriveMainFormTest, RunPauseAndStopFromTheMenu) {
  Connect();
  form->shell().reservations().Replace({"8 4", "8 5"});
  form->shell().ReservationsChanged();
  test::WriteFile(dir.path() / "GetImage.kmr", "batch");
  QTimer::singleShot(0, form.get(), [&] {
    ClickItem(form->FormAutoDrv()->RadioGroupMode, "予  約");
    form->FormAutoDrv()->OKBtn->click();
  });
  form->Action(Cmd::MenuAutoDrive)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(form->PanelText(3).toStdString(), "自動運転中（予約モード）");
  EXPECT_EQ(opener.opened, std::vector<std::filesystem::path>{dir.path() / "GetImage.kmr"});
  EXPECT_TRUE(form->Action(Cmd::MenuAutoDrive)->isChecked());
  EXPECT_FALSE(form->Action(Cmd::MenuGetImage)->isEnabled());
  EXPECT_FALSE(form->Menu(kMenuTime)->isEnabled());
  QAction* pause = form->Action(Cmd::MenuAutoDrivePause);
  EXPECT_EQ(pause->shortcut().toString().toStdString(), "Ctrl+P");
  ASSERT_TRUE(pause->isEnabled());
  pause->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(pause->isChecked());
  EXPECT_FALSE(form->Action(Cmd::MenuAutoDrive)->isEnabled());
  EXPECT_EQ(form->PanelText(3).toStdString(), "自動運転を一時停止します");
  pause->trigger();
  QApplication::processEvents();
  EXPECT_EQ(form->PanelText(3).toStdString(), "自動運転中");
  form->Action(Cmd::MenuAutoDrive)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Shown(), std::vector<std::string>{"自動運転を終了します！！"});
  EXPECT_FALSE(form->Action(Cmd::MenuAutoDrive)->isChecked());
  EXPECT_FALSE(pause->isEnabled());
  EXPECT_TRUE(form->Action(Cmd::MenuGetImage)->isEnabled());
  EXPECT_EQ(form->PanelText(3).toStdString(), "");
  EXPECT_EQ(form->shell().report().lines.back(), "自動運転終了");
}

TEST_F(AutoDriveMainFormTest, CameraCommandsOpenTheirDocumentsOrSayWhy) {
  Connect();
  QAction* get = form->Action(Cmd::MenuGetImage);
  EXPECT_EQ(get->text().toStdString(), "撮像(&G)");
  EXPECT_EQ(get->shortcut().toString().toStdString(), "Ctrl+G");
  get->trigger();
  ASSERT_EQ(Shown(), std::vector<std::string>{"撮像制御バッチがありません"});
  EXPECT_EQ(box.shown[0].caption, "確認");
  EXPECT_EQ(box.shown[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(opener.opened.empty());
  test::WriteFile(dir.path() / "SaveImage.kmr", "batch");
  form->Action(Cmd::MenuSaveImage)->trigger();
  EXPECT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(opener.opened, std::vector<std::filesystem::path>{dir.path() / "SaveImage.kmr"});
}

}  // namespace
}  // namespace zib
