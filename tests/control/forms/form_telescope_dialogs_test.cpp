// The telescope dialogs under the offscreen platform.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

#include "control/forms/form_manual_ctrl.h"
#include "control/forms/form_pnt_err_parm.h"
#include "control/forms/form_ridid2.h"
#include "control/forms/form_sync.h"
#include "control/link_types.h"

namespace zib {
namespace {

// One application object for the whole test program (the connection
// dialog's tests may have made it already).
QApplication& App() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "test_control_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string T(const QString& s) { return s.toStdString(); }
constexpr double kPi = std::numbers::pi;

void WhileOpen(QDialog* d, std::function<void()> whileOpen) {
  QTimer::singleShot(0, d, [d, whileOpen] {
    EXPECT_TRUE(d->isVisible());
    whileOpen();
    if (d->isVisible()) d->done(QDialog::Rejected);
  });
}

class TelescopeDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
};

TEST_F(TelescopeDialogsTest, SyncShowsItsFieldsAndOnlyTheSyncButtonGoesOn) {
  TFormSync f;
  EXPECT_EQ(T(f.windowTitle()), "架台と同期");
  EXPECT_EQ(T(f.OKBtn->text()), "同 期");
  const SyncTexts t{"05:35.25", "-05:23.4", "+0.50", "+3.0", "123ﾟ30'", "45ﾟ 5'"};
  WhileOpen(&f, [&] {
    EXPECT_EQ(T(f.LabelRA->text()), "05:35.25");
    EXPECT_EQ(T(f.LabelDC->text()), "-05:23.4");
    EXPECT_EQ(T(f.LabelDiffRA->text()), "+0.50");
    EXPECT_EQ(T(f.LabelDiffDC->text()), "+3.0");
    EXPECT_EQ(T(f.LabelAz->text()), "123ﾟ30'");
    EXPECT_EQ(T(f.LabelAlt->text()), "45ﾟ 5'");
    EXPECT_FALSE(f.CheckBoxLearnRA->isVisible());
    EXPECT_FALSE(f.CheckBoxLearnDC->isVisible());
    f.OKBtn->click();
  });
  EXPECT_TRUE(f.Run(t));
  WhileOpen(&f, [&] { f.CancelBtn->click(); });
  EXPECT_FALSE(f.Run(t));
}

TEST_F(TelescopeDialogsTest, PntErrParmChecksFiveDegreesResetsAndRegisters) {
  TFormPntErrParm f;
  EXPECT_EQ(T(f.windowTitle()), "架台の機械誤差");
  EXPECT_EQ(T(f.CheckBoxRegister->text()), "システムに登録(&R)");
  const std::array<double, 4> p = {0.01 * kPi / 180, 0, 0, -0.02 * kPi / 180};
  WhileOpen(&f, [&] {
    EXPECT_EQ(T(f.EditP[0]->text()), "+0.0100");
    EXPECT_EQ(T(f.EditP[3]->text()), "-0.0200");
    f.EditP[2]->setText("5.01");
    f.ButtonOk->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(T(f.StatusLine->text()), "パラメタエラー");
    EXPECT_EQ(f.focusWidget(), f.EditP[2]);
    f.ButtonReset->click();
    EXPECT_EQ(T(f.EditP[0]->text()), "+0.0000");
    f.EditP[1]->setText("-5.0");
    f.CheckBoxRegister->setChecked(true);
    f.ButtonOk->click();
  });
  const std::optional<PntErrParmResult> r = f.Run(p);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->registerChecked);
  EXPECT_EQ(r->values[0], 0.0);
  EXPECT_NEAR(r->values[1], -5.0 * kPi / 180, 1e-15);
  WhileOpen(&f, [&] { f.CancelBtn->click(); });
  EXPECT_FALSE(f.Run(p).has_value());
}

TEST_F(TelescopeDialogsTest, Ridid2ShowsSpinsChecksAndCancelGivesNothing) {
  TFormRIDID2 f;
  EXPECT_EQ(T(f.windowTitle()), "E-DAVE2パラメタの設定");
  Ridid2Values v;
  v.arriveRA = 10, v.arriveDC = 12, v.handRA = 15, v.handDC = 20, v.backlashDC = 3.25, v.driveMode = 1;
  v.driveRate100 = 80;
  WhileOpen(&f, [&] {
    EXPECT_EQ(T(f.EditSlowDownArriveDC->text()), "12");
    EXPECT_EQ(T(f.EditBacklashDC->text()), "3.2");
    EXPECT_EQ(f.driveMode->checkedId(), 1);
    EXPECT_EQ(T(f.EditDriveRate100->text()), "0.8");
    EXPECT_EQ(f.EditSlowDownHandRA->maxLength(), 3);
    EXPECT_EQ(f.EditBacklashDC->maxLength(), 5);
    f.CSpinButtonDriveRateUp->click();
    f.CSpinButtonDriveRateUp->click();
    EXPECT_EQ(T(f.EditDriveRate100->text()), "0.9");
    f.EditBacklashDC->setText("12,5");
    f.ButtonOk->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(T(f.StatusLine->text()), "正しい数値を指定して下さい");
    EXPECT_EQ(f.focusWidget(), f.EditBacklashDC);
    f.EditBacklashDC->setText("12.5");
    f.driveMode->button(2)->click();
    f.ButtonOk->click();
  });
  const std::optional<Ridid2Values> r = f.Run(v, 506757);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->backlashDC, 12.5);
  EXPECT_EQ(r->driveMode, 2);
  EXPECT_EQ(r->driveRate100, 90);
  WhileOpen(&f, [&] {
    f.EditSlowDownArriveRA->setText("200");
    f.CancelBtn->click();
  });
  EXPECT_FALSE(f.Run(v, 506757).has_value());
}

TEST_F(TelescopeDialogsTest, ManualCtrlButtonsMoveAndStopAndSettingsTakeEffectAtOnce) {
  TFormManualCtrl f;
  EXPECT_EQ(T(f.windowTitle()), "マニュアル移動");
  std::vector<int> events;  // direction, or -1 for a stop
  std::vector<ManualCtrlView> changes;
  f.SetHooks({[&](int d) { events.push_back(d); }, [&] { events.push_back(-1); },
              [&](const ManualCtrlView& v) { changes.push_back(v); }});
  TelescopeState s;
  s.ctl.TargetScope = kScopeEDave2;
  s.ctl.MountId = kMountAltAz;
  s.ManualSpeed = 1;
  WhileOpen(&f, [&] {
    EXPECT_EQ(T(f.CheckBoxRevRA->text()), "方位反転");
    EXPECT_EQ(T(f.CheckBoxRevDC->text()), "高度反転");
    EXPECT_FALSE(f.RadioGroupScopePos->isEnabled());
    EXPECT_EQ(f.speed->checkedId(), 1);
    f.SpeedButtonMoveNorth->click();  // press and release
    f.SpeedButtonMoveEast->click();
    f.SpeedButtonStop->click();
    f.speed->button(0)->click();
    f.CheckBoxRevDC->click();
    f.CloseBtn->click();
  });
  const ManualCtrlView left = f.Run(ManualCtrlFormShow(s));
  EXPECT_EQ(events, (std::vector<int>{0, -1, 3, -1, -1}));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].speed, 0);
  EXPECT_TRUE(changes[1].revDC);
  EXPECT_EQ(left.speed, 0);
  EXPECT_TRUE(left.revDC);
  EXPECT_FALSE(left.revRA);
  // A German E-DAVE2 mount may change the tube side.
  s.ctl.MountId = kMountGermanEq;
  f.FormShow(ManualCtrlFormShow(s));
  EXPECT_TRUE(f.RadioGroupScopePos->isEnabled());
  EXPECT_EQ(T(f.CheckBoxRevRA->text()), "赤経反転");
}

}  // namespace
}  // namespace zib
