// The environment dialog, the chart content dialog and the folder chooser
// under the offscreen platform, opened from the main window's menu items.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "app/forms/form_parm.h"
#include "app/forms/form_sel_obj.h"
#include "app/forms/form_select_dir.h"
#include "app/forms/main_form.h"
#include "astro/angles.h"
#include "chart/view.h"
#include "fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_app_settings_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string T(const QString& s) { return s.toStdString(); }

// Runs `whileOpen` inside the dialog's own event loop once the menu item has
// opened it. A dialog still open afterwards is closed without its checks, so
// that a failed expectation cannot leave the test waiting. A callback that
// never ran (the dialog did not open) fails the test at its end.
int& PendingWhileOpen() {
  static int pending = 0;
  return pending;
}

void WhileOpen(QDialog* d, std::function<void()> whileOpen) {
  ++PendingWhileOpen();
  QTimer::singleShot(0, d, [d, whileOpen] {
    --PendingWhileOpen();
    EXPECT_TRUE(d->isVisible());
    whileOpen();
    if (d->isVisible()) d->done(QDialog::Rejected);
  });
}

void ExpectEveryWhileOpenRan() {
  EXPECT_EQ(PendingWhileOpen(), 0) << "a dialog's checks never ran: the dialog did not open";
  PendingWhileOpen() = 0;
}

size_t OptionIndex(std::string_view caption) {
  for (size_t i = 0; i < kSelObjOptions.size(); ++i)
    if (caption == kSelObjOptions[i].caption) return i;
  ADD_FAILURE() << caption;
  return 0;
}

class SettingsFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    LocalDateTime t;
    t.year = 2024, t.month = 3, t.day = 20, t.hour = 21;
    clock.Set(t);
  }
  std::unique_ptr<TMainForm> Make() {
    auto f = std::make_unique<TMainForm>(store, clock, box, dir.path());
    f->CreateDialogs();
    f->show();
    QApplication::processEvents();
    return f;
  }
  void TearDown() override { ExpectEveryWhileOpenRan(); }
  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::ScriptedMessageBox box;
};

TEST_F(SettingsFormsTest, ChecksOfADialogThatNeverOpenedFail) {
  auto f = Make();
  TFormParm* d = f->FormParm();
  ASSERT_NE(d, nullptr);
  bool ran = false;
  {
    // A dialog nobody opens: its checks cannot run.
    QDialog never;
    WhileOpen(&never, [&] { ran = true; });
    EXPECT_NONFATAL_FAILURE(ExpectEveryWhileOpenRan(), "the dialog did not open");
  }
  EXPECT_FALSE(ran);
  // Opened, the same checks run and nothing is left pending.
  WhileOpen(d, [&] { ran = true; });
  f->Action(Cmd::MenuSet)->trigger();
  EXPECT_TRUE(ran);
  EXPECT_EQ(PendingWhileOpen(), 0);
}

TEST_F(SettingsFormsTest, EnvironmentDialogShowsTheSettingsAndOkAppliesThem) {
  Settings stored;
  stored.tLong = 139.7455;
  stored.gLat = -33.865;
  stored.CcdSizeH = 60;
  stored.GxCol = 3;
  stored.HipCat = "/cat/hip/";
  ASSERT_EQ(SaveSettings(store, stored), std::nullopt);
  auto f = Make();
  TFormParm* d = f->FormParm();
  ASSERT_NE(d, nullptr);
  WhileOpen(d, [&] {
    EXPECT_EQ(T(d->windowTitle()), "Zib - 環境設定");
    EXPECT_EQ(T(d->EditLong->text()), "139:44:43");
    EXPECT_EQ(T(d->EditLat->text()), "-33:51:54");
    EXPECT_EQ(T(d->EditHeight->text()), " 220");
    EXPECT_EQ(T(d->EditTimeZone->text()), "9");
    EXPECT_EQ(T(d->EditCcdSizeH->text()), "60");
    EXPECT_EQ(T(d->EditCcdSizeV->text()), "18");
    EXPECT_EQ(d->ComboBoxColor[5]->currentIndex(), 3);
    EXPECT_EQ(T(d->ComboBoxColor[5]->currentText()), "黄緑");
    EXPECT_EQ(d->ComboBoxColor[5]->count(), 16);
    EXPECT_EQ(T(d->EditHip->text()), "/cat/hip/");
    EXPECT_FALSE(d->CheckBoxRegist->isChecked());
    EXPECT_EQ(T(d->StatusLine->text()), "");
    EXPECT_FALSE(d->ButtonOk->isEnabled());

    d->EditLong->setText("140:00:00");
    d->ComboBoxColor[7]->setCurrentIndex(4);  // background
    d->ButtonOk->click();                     // still disabled
    EXPECT_TRUE(d->isVisible());
    d->ButtonSelect->click();
    EXPECT_TRUE(d->ButtonOk->isEnabled());
    d->ButtonOk->click();
    EXPECT_FALSE(d->isVisible());
  });
  f->Action(Cmd::MenuSet)->trigger();

  const Settings s = f->shell().ParmState();
  EXPECT_EQ(s.tLong, 140.0);
  EXPECT_EQ(s.BackCol, 4);
  EXPECT_EQ(s.GxCol, 3);
  EXPECT_EQ(f->shell().context().tLong, 140.0);
  EXPECT_EQ(store.writes, 1);  // only the save above: nothing registered
  const QColor back = f->findChild<QWidget*>("PaintBox")->palette().color(QPalette::Window);
  EXPECT_EQ(back, QColor(0x00, 0x00, 0x80));
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(SettingsFormsTest, RegistrationWritesTheStoreAndAFailedWriteIsShown) {
  auto f = Make();
  TFormParm* d = f->FormParm();
  auto registerWith = [&](const char* height) {
    WhileOpen(d, [&] {
      d->EditHeight->setText(height);
      d->CheckBoxRegist->setChecked(true);
      d->ButtonSelect->click();
      d->ButtonOk->click();
    });
    f->Action(Cmd::MenuSet)->trigger();
  };
  registerWith("35");
  EXPECT_EQ(store.writes, 1);
  Settings back;
  ASSERT_TRUE(LoadSettings(store, back).complete);
  EXPECT_EQ(back.Hobs, 35.0);
  EXPECT_TRUE(box.shown.empty());

  store.failWrite = true;
  registerWith("36");
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "'memory' の設定に失敗しました");
  EXPECT_EQ(box.shown[0].icon, MsgIcon::Error);
  EXPECT_EQ(f->shell().ParmState().Hobs, 36.0);  // the running settings took it
  ASSERT_TRUE(LoadSettings(store, back).complete);
  EXPECT_EQ(back.Hobs, 35.0);
  // the next showing starts unticked
  WhileOpen(d, [&] { EXPECT_FALSE(d->CheckBoxRegist->isChecked()); });
  f->Action(Cmd::MenuSet)->trigger();
}

TEST_F(SettingsFormsTest, CancelRunsTheChecksAndThenChangesNothing) {
  auto f = Make();
  const Settings before = f->shell().ParmState();
  const double lonBefore = f->shell().context().tLong;
  TFormParm* d = f->FormParm();
  WhileOpen(d, [&] {
    d->EditLong->setText("10:00:00");
    d->ComboBoxColor[0]->setCurrentIndex(1);
    d->EditCcdSizeH->setText("0");
    d->ButtonCancel->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(T(d->StatusLine->text()), "ＣＣＤ画角のエラー");
    EXPECT_EQ(d->focusWidget(), d->EditCcdSizeH);
    // the close box and Escape go the same way
    d->EditCcdSizeH->setText("24");
    d->EditLat->setText("+91:00:00");
    EXPECT_FALSE(d->close());
    EXPECT_EQ(T(d->StatusLine->text()), "緯度のエラー");
    EXPECT_EQ(d->focusWidget(), d->EditLat);
    d->EditLat->setText("+35:00:00");
    d->ButtonCancel->click();
    EXPECT_FALSE(d->isVisible());
  });
  f->Action(Cmd::MenuSet)->trigger();
  EXPECT_EQ(f->shell().ParmState(), before);
  EXPECT_EQ(f->shell().context().tLong, lonBefore);
  EXPECT_EQ(store.writes, 0);
}

TEST_F(SettingsFormsTest, StandardValuesSetTheColoursOnlyAndEnableOk) {
  auto f = Make();
  TFormParm* d = f->FormParm();
  d->FormShow(f->shell().ParmState());
  for (QComboBox* c : d->ComboBoxColor) c->setCurrentIndex(1);
  d->EditLong->setText("x:02:03");
  d->EditTimeZone->setText("7");
  ASSERT_FALSE(d->ButtonOk->isEnabled());
  d->ButtonStd->click();
  std::vector<int> shown;
  for (QComboBox* c : d->ComboBoxColor) shown.push_back(c->currentIndex());
  EXPECT_EQ(shown, (std::vector<int>{11, 9, 15, 15, 10, 10, 9, 0, 12, 15}));
  EXPECT_EQ(T(d->EditLong->text()), "x:02:03");
  EXPECT_EQ(T(d->EditTimeZone->text()), "7");
  EXPECT_TRUE(d->ButtonOk->isEnabled());
  // "完了" still checks the fields
  EXPECT_FALSE(d->ButtonOkClick());
  EXPECT_EQ(T(d->StatusLine->text()), "経度のエラー");
}

TEST_F(SettingsFormsTest, DeleteRemovesTheStoreAndSaysWhetherThereWasOne) {
  auto f = Make();
  TFormParm* d = f->FormParm();
  d->FormShow(f->shell().ParmState());
  d->ButtonDelReg->click();
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].caption, "Zib");
  EXPECT_EQ(box.shown[0].text, "システムにZibの情報はありませんでした");
  EXPECT_EQ(box.shown[0].icon, MsgIcon::Warning);

  ASSERT_EQ(SaveSettings(store, f->shell().ParmState()), std::nullopt);
  const Settings before = f->shell().ParmState();
  d->ButtonDelReg->click();
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[1].text, "システムからZibの情報を削除しました");
  EXPECT_FALSE(store.key.has_value());
  EXPECT_EQ(f->shell().ParmState(), before);
}

TEST_F(SettingsFormsTest, BrowseOpensTheChooserAtTheFieldsFolderAndTakesItsChoice) {
  auto f = Make();
  TFormParm* d = f->FormParm();
  ASSERT_TRUE(d->chooseFolder);  // the main window's folder chooser
  std::filesystem::create_directories(dir.path() / "old");
  std::filesystem::path askedAt;
  std::optional<std::filesystem::path> answer = dir.path() / "hip";
  d->chooseFolder = [&](const std::filesystem::path& start) {
    askedAt = start;
    return answer;
  };
  d->FormShow(f->shell().ParmState());
  d->EditHip->setText(QString::fromStdString((dir.path() / "old").string() + "/"));
  d->ButtonHip->click();
  EXPECT_EQ(askedAt, dir.path() / "old");
  EXPECT_EQ(T(d->EditHip->text()), (dir.path() / "hip").string() + "/");

  answer.reset();  // cancelled: the field stays
  d->ButtonGsc->click();
  EXPECT_EQ(T(d->EditGsc->text()), "");

  answer = std::filesystem::path("/" + std::string(200, 'g'));  // too long for the settings
  d->ButtonGsc->click();
  EXPECT_EQ(T(d->EditGsc->text()), "");
  EXPECT_EQ(T(d->StatusLine->text()), "フォルダ名のエラー");
}

TEST_F(SettingsFormsTest, FolderChooserShowsTheTreeAndReturnsTheChosenFolder) {
  auto f = Make();
  TFormSelectDir* c = f->FormSelectDir();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(T(c->windowTitle()), "Tarn - カタログ格納フォルダの選択");
  EXPECT_NE(c->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(T(c->findChild<QLabel*>()->text()), "フォルダを選択して下さい");
  const auto a = dir.path() / "a";
  const auto b = dir.path() / "b";
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);

  auto* fs = qobject_cast<QFileSystemModel*>(c->DirectoryListBox->model());
  ASSERT_NE(fs, nullptr);
  WhileOpen(c, [&] {
    EXPECT_EQ(T(c->DriveComboBox->itemText(0)), "/");
    EXPECT_EQ(T(fs->filePath(c->DirectoryListBox->currentIndex())), a.string());
    c->SelectFolder(b);
    EXPECT_EQ(c->model().Folder(), b);
    c->findChild<QPushButton*>("OKBtn")->click();
  });
  EXPECT_EQ(c->Execute(a), b);

  WhileOpen(c, [&] {
    c->DriveComboBoxChange(0);
    EXPECT_EQ(c->model().Folder(), "/");
    EXPECT_EQ(T(fs->filePath(c->DirectoryListBox->rootIndex())), "/");
    c->findChild<QPushButton*>("CancelBtn")->click();
  });
  EXPECT_EQ(c->Execute(a), std::nullopt);
}

TEST_F(SettingsFormsTest, ChartContentDialogShowsTheSettingsAndOkAppliesThem) {
  auto f = Make();
  TFormSelObj* d = f->FormSelObj();
  ASSERT_NE(d, nullptr);
  const size_t ngc = OptionIndex("ＮＧＣ天体"), messier = OptionIndex("Ｍ天体"), conLine = OptionIndex("星座線");
  WhileOpen(d, [&] {
    EXPECT_EQ(T(d->windowTitle()), "Zib - 視点の指定");
    // the horizon map: the equatorial-only controls are disabled
    EXPECT_TRUE(d->method->button(kViewHorizon)->isChecked());
    EXPECT_TRUE(d->RadioGroupMethod->isEnabled());
    EXPECT_FALSE(d->ComboBoxConName->isEnabled());
    EXPECT_FALSE(d->RadioGroupScale->isEnabled());
    EXPECT_FALSE(d->RadioGroupMoveOpt->isEnabled());
    EXPECT_FALSE(d->CheckBoxOption[ngc]->isEnabled());
    EXPECT_TRUE(d->CheckBoxOption[messier]->isEnabled());
    EXPECT_TRUE(d->CheckBoxOption[conLine]->isChecked());
    EXPECT_TRUE(d->scale->button(5)->isChecked());
    EXPECT_TRUE(d->moveOpt->button(SelObjModel::kStay)->isChecked());
    EXPECT_TRUE(d->lang->button(0)->isChecked());
    EXPECT_EQ(T(d->EditEtcMag->text()), "18");
    EXPECT_EQ(T(d->EditStarMag->text()), "12");
    EXPECT_EQ(T(d->EditEtcSize->text()), "1");
    EXPECT_TRUE(d->EditEtcMag->isReadOnly());

    d->method->button(kViewEquatorial)->click();
    EXPECT_TRUE(d->ComboBoxConName->isEnabled());
    EXPECT_TRUE(d->CheckBoxOption[ngc]->isEnabled());
    ASSERT_EQ(d->ComboBoxConName->count(), 89);
    EXPECT_EQ(T(d->ComboBoxConName->currentText()), "アンドロメダ");
    d->lang->button(2)->click();
    EXPECT_EQ(T(d->ComboBoxConName->itemText(0)), "And");
    EXPECT_EQ(T(d->ComboBoxConName->currentText()), "And");
    d->ComboBoxConName->setCurrentIndex(d->ComboBoxConName->findText("Ori"));
    d->moveOpt->button(SelObjModel::kMove)->click();
    d->scale->button(2)->click();
    d->CheckBoxOption[ngc]->click();
    auto* up = d->findChild<QToolButton*>("EditEtcMagUp");
    ASSERT_NE(up, nullptr);
    for (int i = 0; i < 6; ++i) up->click();
    EXPECT_EQ(T(d->EditEtcMag->text()), "24");
    up->click();
    EXPECT_EQ(T(d->EditEtcMag->text()), "99");
    d->findChild<QToolButton*>("EditEtcMagDown")->click();
    EXPECT_EQ(T(d->EditEtcMag->text()), "24");
    d->findChild<QPushButton*>("OKBtn")->click();
  });
  f->Action(Cmd::SpeedButtonCon)->trigger();

  const Settings s = f->shell().ParmState();
  EXPECT_TRUE(s.IsNgc);
  EXPECT_EQ(s.EtcMag, 24);
  EXPECT_EQ(s.LangMode, 2);
  EXPECT_EQ(s.HscaleIdx, 2);
  ChartView& view = f->shell().chartView();
  EXPECT_EQ(view.viewMode, kViewEquatorial);
  EXPECT_EQ(view.zoomIndex, 2);
  EXPECT_DOUBLE_EQ(view.proj.alpha0, 85.0 * kDegToRad);
  EXPECT_DOUBLE_EQ(view.proj.delta0, 2.0 * kDegToRad);
  EXPECT_TRUE(f->Action(Cmd::SpeedButtonIsNgc)->isChecked());
  EXPECT_TRUE(f->Action(Cmd::SpeedButtonIsNgc)->isEnabled());
  EXPECT_TRUE(f->Action(Cmd::SpeedButtonPolar)->isChecked());
  EXPECT_TRUE(f->Action(Cmd::MenuViewMove)->isEnabled());
  EXPECT_EQ(store.writes, 0);

  // shown again, the dialog starts from what was applied
  WhileOpen(d, [&] {
    EXPECT_TRUE(d->method->button(kViewEquatorial)->isChecked());
    EXPECT_EQ(T(d->ComboBoxConName->currentText()), "Ori");
    EXPECT_TRUE(d->CheckBoxOption[ngc]->isChecked());
    // moving the view acted once: the choice is back at "しない"
    EXPECT_TRUE(d->moveOpt->button(SelObjModel::kStay)->isChecked());
    EXPECT_FALSE(d->moveOpt->button(SelObjModel::kMove)->isChecked());
  });
  f->Action(Cmd::MenuCon)->trigger();
}

TEST_F(SettingsFormsTest, ChartContentCancelLeavesEverythingAsItWas) {
  auto f = Make();
  f->Action(Cmd::SpeedButtonIndex)->trigger();
  const Settings before = f->shell().ParmState();
  TFormSelObj* d = f->FormSelObj();
  WhileOpen(d, [&] {
    EXPECT_TRUE(d->method->button(kViewIndex)->isChecked());
    d->method->button(kViewEquatorial)->click();
    d->lang->button(1)->click();
    d->CheckBoxOption[OptionIndex("星座線")]->click();
    d->findChild<QToolButton*>("EditStarMagUp")->click();
    d->findChild<QPushButton*>("CancelBtn")->click();
    EXPECT_FALSE(d->isVisible());
  });
  f->Action(Cmd::MenuCon)->trigger();
  EXPECT_EQ(f->shell().ParmState(), before);
  EXPECT_EQ(f->shell().viewMode(), kViewIndex);
  EXPECT_TRUE(f->Action(Cmd::SpeedButtonIsConLine)->isChecked());
  EXPECT_TRUE(f->Action(Cmd::SpeedButtonIndex)->isChecked());
}

TEST_F(SettingsFormsTest, TheViewModeChoiceIsDisabledInRealTime) {
  auto f = Make();
  f->Action(Cmd::SpeedButtonRealTime)->trigger();
  TFormSelObj* d = f->FormSelObj();
  WhileOpen(d, [&] { EXPECT_FALSE(d->RadioGroupMethod->isEnabled()); });
  f->Action(Cmd::MenuCon)->trigger();
}

}  // namespace
}  // namespace zib
