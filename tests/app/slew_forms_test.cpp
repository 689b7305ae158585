// The slew dialog and the report window under the offscreen platform, and
// the main window's reservation and log commands.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/forms/form_move_parm.h"
#include "app/forms/form_report.h"
#include "app/forms/main_form.h"
#include "common/sjis.h"
#include "fakes.h"
#include "slew_fixture.h"

namespace zib {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_app_slew_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

class MoveParmFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    in.ccdSizeH = 24;
    in.ccdSizeV = 18;
    in.jdUT = test::kJd;
    in.timeZone = 9;
    set = [this](MoveParmModel& m) { return m.ButtonSetClick(data.ctx, data.src, rsv, 1, 0); };
    form = std::make_unique<TMoveParm>();
  }
  test::SlewData data;
  ReservationList rsv;
  MoveParmInput in;
  TMoveParm::SetFn set;
  std::unique_ptr<TMoveParm> form;
};

TEST_F(MoveParmFormTest, ControlsCaptionsAndTheirStates) {
  EXPECT_EQ(form->windowTitle().toStdString(), "Zib - 導入位置の指定");
  const std::vector<std::string> kinds = {"0. 座標指定", "1. ＢＳＣ", "2. Ｍ",     "3. ＮＧＣ",    "4. ＩＣ",     "5. ＵＧＣ",
                                          "6. 彗  星",   "7. 小惑星", "8. 惑  星", "9. Hipparcos", "10.GSC-ACT", "［予約より］"};
  ASSERT_EQ(form->objGroup->buttons().size(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(form->objGroup->button(i)->text().toStdString(), kinds[static_cast<size_t>(i)]);
  EXPECT_EQ(form->RadioGroupMode->title().toStdString(), "導入ﾓｰﾄﾞ(&M)");
  EXPECT_EQ(form->modeGroup->button(3)->text().toStdString(), "新基準とする");
  EXPECT_EQ(form->dirGroup->button(3)->text().toStdString(), "西");
  EXPECT_EQ(form->ButtonCancel->text().toStdString(), "取消し");
  EXPECT_EQ(form->EditObjId->maxLength(), 16);
  EXPECT_EQ(form->EditRA->maxLength(), 8);

  rsv.Replace({"3 224", "10 4774-1234"});
  form->FormShow(in, rsv);
  EXPECT_EQ(Text(form->EditMoveQtyEW), "24");
  EXPECT_EQ(Text(form->EditMoveQtyNS), "18");
  EXPECT_EQ(Text(form->EditShft1Max), "3");
  EXPECT_EQ(Text(form->EditDate), "2025/01/15");
  EXPECT_EQ(Text(form->EditTime), "21:00:00");
  EXPECT_TRUE(form->EditDate->isReadOnly());
  EXPECT_TRUE(form->objGroup->button(0)->isChecked());
  EXPECT_TRUE(form->RadioGroupEpoch->isEnabled());
  EXPECT_FALSE(form->RadioGroupMode->isEnabled());
  EXPECT_FALSE(form->CheckBoxRsv->isEnabled());
  EXPECT_FALSE(form->ComboBoxRsv->isEnabled());
  EXPECT_EQ(form->ComboBoxRsv->count(), 2);
  EXPECT_FALSE(form->ButtonOk->isEnabled());
  EXPECT_TRUE(form->ButtonSet->isEnabled());

  form->objGroup->button(kObjReservation)->click();
  EXPECT_TRUE(form->ComboBoxRsv->isEnabled());
  form->ComboBoxRsvChange(1);
  EXPECT_TRUE(form->objGroup->button(kObjGsc)->isChecked());
  EXPECT_EQ(Text(form->EditObjId), "4774-1234");
  EXPECT_FALSE(form->ComboBoxRsv->isEnabled());
  EXPECT_TRUE(form->CheckBoxRsv->isEnabled());
  EXPECT_FALSE(form->RadioGroupEpoch->isEnabled());

  form->CSpinButtonEWUp->click();
  form->CSpinButtonNSDown->click();
  form->CSpinButtonMaxUp->click();
  EXPECT_EQ(Text(form->EditMoveQtyEW), "25");
  EXPECT_EQ(Text(form->EditMoveQtyNS), "17");
  EXPECT_EQ(Text(form->EditShft1Max), "4");
}

TEST_F(MoveParmFormTest, SetLocksAndResetUnlocks) {
  form->FormShow(in, rsv);
  form->objGroup->button(kObjNgc)->click();
  form->EditObjId->setText("9999");
  EXPECT_FALSE(form->ButtonSetClick(set));
  EXPECT_EQ(form->StatusBar->text().toStdString(), "カタログ番号を確認 !!");
  EXPECT_FALSE(form->ButtonOk->isEnabled());

  form->EditObjId->setText("224");
  form->CheckBoxRsv->setChecked(true);
  ASSERT_TRUE(form->ButtonSetClick(set));
  EXPECT_TRUE(form->StatusBar->text().isEmpty());
  EXPECT_EQ(Text(form->EditMag), "3.4");
  EXPECT_EQ(Text(form->EditSize), "178.0'");
  EXPECT_EQ(Text(form->EditRA).size(), 8u);
  EXPECT_TRUE(form->ButtonOk->isEnabled());
  EXPECT_FALSE(form->ButtonSet->isEnabled());
  EXPECT_TRUE(form->ButtonNg->isEnabled());
  EXPECT_FALSE(form->RadioGroupObj->isEnabled());
  EXPECT_FALSE(form->RadioGroupShft1Dir->isEnabled());
  EXPECT_TRUE(form->EditObjId->isReadOnly());
  EXPECT_TRUE(form->EditRA->isReadOnly());
  EXPECT_FALSE(form->CSpinButtonEWUp->isEnabled());
  EXPECT_FALSE(form->CheckBoxRsv->isChecked());
  EXPECT_EQ(form->ComboBoxRsv->count(), 1);
  EXPECT_EQ(form->ComboBoxRsv->itemText(0).toStdString(), "3 224");

  form->ButtonNg->click();
  EXPECT_FALSE(form->ButtonOk->isEnabled());
  EXPECT_TRUE(form->ButtonSet->isEnabled());
  EXPECT_TRUE(form->RadioGroupObj->isEnabled());
  EXPECT_FALSE(form->EditObjId->isReadOnly());
  EXPECT_TRUE(form->CSpinButtonEWUp->isEnabled());
}

TEST_F(MoveParmFormTest, ExecuteReturnsTheResultOnlyOnComplete) {
  QTimer::singleShot(0, form.get(), [this] {
    form->EditObjId->setText("");
    form->EditRA->setText("05:35.40");
    form->EditDC->setText("-05:23.0");
    form->ButtonOk->click();  // disabled: nothing happens
    form->ButtonSet->click();
    form->ButtonOk->click();
  });
  const auto r = form->Execute(in, rsv, set);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->name, "null");
  QTimer::singleShot(0, form.get(), [this] { form->ButtonCancel->click(); });
  EXPECT_FALSE(form->Execute(in, rsv, set).has_value());
}

TEST(FormReport, SerifFontScrollBarsAndEditedLines) {
  App();
  TFormReport report;
  EXPECT_EQ(report.windowTitle().toStdString(), "テキスト内容");
  EXPECT_EQ(report.Memo->objectName().toStdString(), "Memo");
  EXPECT_EQ(report.Memo->font().families().value(0).toStdString(), "Noto Serif CJK JP");
  EXPECT_EQ(report.Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(report.Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(report.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
  QTimer::singleShot(0, &report, [&] {
    report.Memo->appendPlainText(QString::fromUtf8("追記"));
    report.accept();
  });
  EXPECT_EQ(report.Execute({"[当日のデータ]", "line 2"}),
            (std::vector<std::string>{"[当日のデータ]", "line 2", "追記"}));
}

// ------------------------------------------------------- the main window

class SlewMainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    LocalDateTime t;
    t.year = 2025, t.month = 1, t.day = 15, t.hour = 21, t.minute = 0, t.second = 0;
    clock.Set(t);
    form = std::make_unique<TMainForm>(store, clock, box, dir.path());
    form->CreateDialogs();
    form->show();
    QApplication::processEvents();
    form->chooseFile = [this](const std::string& filter, bool save) {
      filters.push_back(filter + (save ? " save" : " open"));
      return QString::fromStdString(chosen);
    };
  }
  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::ScriptedMessageBox box;
  std::unique_ptr<TMainForm> form;
  std::string chosen;
  std::vector<std::string> filters;
};

TEST_F(SlewMainFormTest, EditedReportIsWhatGetsSavedWithTheOverwriteQuestion) {
  ASSERT_EQ(form->shell().report().lines.size(), 9u);
  QTimer::singleShot(0, form.get(), [this] {
    form->FormReport()->Memo->appendPlainText(QString::fromUtf8("晴れ、透明度良好"));
    form->FormReport()->accept();
  });
  form->Action(Cmd::MenuDispLog)->trigger();
  EXPECT_EQ(form->shell().report().lines.back(), "晴れ、透明度良好");

  chosen = (dir.path() / "night").string();
  form->Action(Cmd::MenuSaveLog)->trigger();
  EXPECT_EQ(filters, (std::vector<std::string>{"ﾛｸﾞﾌｧｲﾙ(*.log)|*.log save"}));
  const std::string bytes = test::ReadFile(dir.path() / "night.log");
  EXPECT_EQ(bytes.substr(bytes.size() - 18), Utf8ToSjis("晴れ、透明度良好") + "\r\n");
  EXPECT_TRUE(box.shown.empty());

  // The file exists now: No keeps it, Yes replaces it.
  form->shell().report().lines.push_back("more");
  box.answers = {MsgAnswer::No};
  form->Action(Cmd::MenuSaveLog)->trigger();
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "同名のファイルが存在します。上書きしますか？");
  EXPECT_EQ(box.shown[0].caption, "Zib");
  EXPECT_EQ(test::ReadFile(dir.path() / "night.log"), bytes);
  box.answers = {MsgAnswer::Yes};
  form->Action(Cmd::MenuSaveLog)->trigger();
  EXPECT_EQ(test::ReadFile(dir.path() / "night.log"), bytes + "more\r\n");

  // Clearing asks, and No keeps the report.
  box.answers = {MsgAnswer::No};
  form->Action(Cmd::MenuClearLog)->trigger();
  EXPECT_EQ(box.shown.back().text, "ログファイルを消去しますか？");
  EXPECT_GT(form->shell().report().lines.size(), 9u);
  box.answers = {MsgAnswer::Yes};
  form->Action(Cmd::MenuClearLog)->trigger();
  EXPECT_EQ(form->shell().report().lines.size(), 9u);
}

TEST_F(SlewMainFormTest, ReservationCommands) {
  const auto file = dir.path() / "list.rsv";
  test::WriteFile(file, Utf8ToSjis("3 224\r\n6 池谷・張彗星\r\n8 4"));
  chosen = file.string();
  form->Action(Cmd::MenuLoadRsv)->trigger();
  EXPECT_EQ(form->shell().reservations().entries,
            (std::vector<std::string>{"3 224", "6 池谷・張彗星", "8 4"}));
  EXPECT_EQ(form->shell().reservations().index, 0);

  // Edited through the report window; the report gets its lines back.
  const std::vector<std::string> report = form->shell().report().lines;
  QTimer::singleShot(0, form.get(), [this] {
    EXPECT_EQ(form->FormReport()->Memo->toPlainText().toStdString(), "3 224\n6 池谷・張彗星\n8 4");
    form->FormReport()->Memo->setPlainText("8 4\n8 3");
    form->FormReport()->accept();
  });
  box.answers = {MsgAnswer::Yes};
  form->Action(Cmd::MenuEditRsv)->trigger();
  EXPECT_EQ(box.shown.back().text, "予約データを更新しますか？");
  EXPECT_EQ(form->shell().reservations().entries, (std::vector<std::string>{"8 4", "8 3"}));
  EXPECT_EQ(form->FormReport()->Lines(), report);

  // Saved under a name without extension: ".rsv", Shift-JIS, CR LF.
  form->shell().reservations().Add("6 池谷・張彗星");
  chosen = (dir.path() / "saved").string();
  form->Action(Cmd::MenuSaveRsv)->trigger();
  EXPECT_EQ(test::ReadFile(dir.path() / "saved.rsv"), Utf8ToSjis("8 4\r\n8 3\r\n6 池谷・張彗星\r\n"));
  EXPECT_EQ(filters.back(), "予約ﾌｧｲﾙ(*.rsv)|*.rsv save");

  box.answers = {MsgAnswer::Yes};
  form->Action(Cmd::MenuClrRsv)->trigger();
  EXPECT_EQ(box.shown.back().text, "予約データを消去しますか？");
  EXPECT_TRUE(form->shell().reservations().entries.empty());
  EXPECT_FALSE(form->Action(Cmd::SpeedButtonRsvNext)->isEnabled());
}

TEST_F(SlewMainFormTest, DeliverOpensTheDialogAndRecordsTheSlew) {
  form->Action(Cmd::SpeedButtonPolar)->trigger();
  ASSERT_TRUE(form->Action(Cmd::MenuDeliver)->isEnabled());
  QTimer::singleShot(0, form.get(), [this] {
    TMoveParm* d = form->MoveParm();
    d->EditObjId->setText("Target");
    d->EditRA->setText("05:35.40");
    d->EditDC->setText("-05:23.0");
    d->ButtonSet->click();
    d->ButtonOk->click();
  });
  form->Action(Cmd::SpeedButtonDeliver)->trigger();
  ASSERT_EQ(form->shell().report().lines.size(), 10u);
  EXPECT_EQ(form->shell().report().lines[9].substr(15, 16), "Target          ");
  EXPECT_EQ(form->shell().report().slewCount, 1);
}

}  // namespace
}  // namespace zib
