// The connection dialog under the offscreen platform.
#include "control/forms/form_rs232_setup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace zib {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "test_control_forms";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string T(const QString& s) { return s.toStdString(); }

// Runs `whileOpen` inside the dialog's own event loop. A dialog still open
// afterwards is closed with Cancel, so that a failed expectation cannot
// leave the test waiting.
void WhileOpen(QDialog* d, std::function<void()> whileOpen) {
  QTimer::singleShot(0, d, [d, whileOpen] {
    EXPECT_TRUE(d->isVisible());
    whileOpen();
    if (d->isVisible()) d->done(QDialog::Rejected);
  });
}

Rs232SetupInput Stored(int target, int mount, std::string port = "") {
  Rs232SetupInput in;
  in.ctl.TargetScope = target;
  in.ctl.MountId = mount;
  in.portName = std::move(port);
  return in;
}

class Rs232SetupFormTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  std::vector<std::string> ports{"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "/dev/ttyUSB0", "/dev/ttyS0"};
  int listed = 0;
  TRs232Setup::PortLister lister = [this] {
    ++listed;
    return ports;
  };
};

TEST_F(Rs232SetupFormTest, ShowsTheCaptionsAndTheStoredSettings) {
  TRs232Setup d(nullptr, lister);
  WhileOpen(&d, [&] {
    EXPECT_EQ(T(d.windowTitle()), "Zib - 接続設定");
    EXPECT_EQ(T(d.RadioGroupTarget->title()), "望遠鏡(&O)");
    EXPECT_EQ(T(d.RadioGroupMount->title()), "架台(&M)");
    EXPECT_EQ(T(d.RadioGroupSpeed->title()), "導入速度(&S)");
    EXPECT_EQ(T(d.RadioGroupScopePos->title()), "鏡筒位置(&P)");
    EXPECT_EQ(T(d.RadioGroupScopeDir->title()), "鏡筒方向(&D)");
    EXPECT_EQ(T(d.RadioGroupCorrDrvSpd->title()), "補正導入の速度(&H)");
    EXPECT_EQ(T(d.mount->button(1)->text()), "ﾌｫｰｸ式");
    EXPECT_EQ(T(d.target->button(2)->text()), "DAVE");
    EXPECT_TRUE(d.target->button(2)->isChecked());
    EXPECT_FALSE(d.RadioGroupTarget->isEnabled());
    EXPECT_FALSE(d.RadioGroupPassZenith->isVisible());
    EXPECT_FALSE(d.CheckBoxSimulMode->isVisible());
    EXPECT_FALSE(d.CheckBoxIsLogging->isVisible());
    EXPECT_TRUE(d.RadioGroupMount->isVisible());
    EXPECT_EQ(T(d.CheckBoxRevRA->text()), "赤経方向");
    EXPECT_EQ(T(d.LabelAlarm->text()), "赤緯");
    EXPECT_EQ(T(d.EditCycleStepRA->text()), "506757");
    EXPECT_EQ(T(d.EditAlarm->text()), "90");
    EXPECT_EQ(T(d.EditHA->text()), "0.0");
    EXPECT_EQ(T(d.EditScopeScale->text()), "60");
    EXPECT_FALSE(d.CSpinButtonAlarmUp->isEnabled());  // German mount
    // the port list of this machine, the first proposed
    ASSERT_EQ(d.ComboBoxPort->count(), 3);
    EXPECT_EQ(T(d.ComboBoxPort->itemText(2)), "/dev/ttyS0");
    EXPECT_EQ(T(d.ComboBoxPort->currentText()), ports[0]);
    EXPECT_EQ(T(d.ComboBoxBaud->currentText()), "9600");
    EXPECT_EQ(T(d.ComboBoxFlow->currentText()), "なし");
    EXPECT_EQ(T(d.StatusLine->text()), "");
  });
  EXPECT_EQ(d.Run(Stored(kScopeEDave2, kMountGermanEq)), std::nullopt);
  EXPECT_EQ(listed, 1);
}

TEST_F(Rs232SetupFormTest, OkWithABadFieldStaysOpenWithTheMessageAndFocus) {
  TRs232Setup d(nullptr, lister);
  bool checked = false;
  WhileOpen(&d, [&] {
    d.EditCycleStepRA->setText("12a");
    d.OKBtn->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(T(d.StatusLine->text()), "正しい数値を指定して下さい");
    EXPECT_EQ(d.focusWidget(), d.EditCycleStepRA);

    d.EditCycleStepRA->setText("400000");
    d.EditSlowDownDC->setText("301");
    d.OKBtn->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(T(d.StatusLine->text()), "正しく指定して下さい");
    EXPECT_EQ(d.focusWidget(), d.EditSlowDownDC);

    d.EditSlowDownDC->setText("300");
    d.ComboBoxPort->setEditText("");
    d.OKBtn->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(T(d.StatusLine->text()), "通信ポートを指定して下さい");
    EXPECT_EQ(d.focusWidget(), d.ComboBoxPort);

    d.ComboBoxPort->setEditText("mount.local:4030");
    d.ComboBoxParity->setCurrentIndex(2);
    d.CheckBoxRevDC->setChecked(true);
    d.CSpinButtonScopeScaleUp->click();
    d.OKBtn->click();
    EXPECT_FALSE(d.isVisible());
    checked = true;
  });
  const auto r = d.Run(Stored(kScopeEDave2, kMountGermanEq, "/dev/ttyUSB0"));
  ASSERT_TRUE(checked);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->conn.port, "mount.local:4030");
  EXPECT_EQ(r->conn.parityIndex, 2);
  EXPECT_EQ(r->ctl.CycleStepRA, 400000);
  EXPECT_EQ(r->ctl.SlowDownDC, 300);
  EXPECT_TRUE(r->ctl.MotorRevDrvDC);
  EXPECT_EQ(r->ctl.ScopeScale, 90);
}

TEST_F(Rs232SetupFormTest, MountClickRelabelsAndTemmaShowsItsLine) {
  TRs232Setup d(nullptr, lister);
  d.FormShow(Stored(kScopeEDave2, kMountGermanEq));
  d.mount->button(kMountAltAz)->click();
  EXPECT_EQ(T(d.CheckBoxRevRA->text()), "方位方向");
  EXPECT_EQ(T(d.CheckBoxRevDC->text()), "高度方向");
  EXPECT_EQ(T(d.LabelHA->text()), "高度");
  EXPECT_EQ(T(d.LabelHAUnit->text()), "度");
  EXPECT_EQ(T(d.LabelAlarm->text()), "高度");
  EXPECT_EQ(T(d.EditSlowDownRA->text()), "");
  EXPECT_FALSE(d.EditSlowDownRA->isEnabled());
  EXPECT_TRUE(d.RadioGroupCorrDrvSpd->isEnabled());
  EXPECT_TRUE(d.CSpinButtonAlarmUp->isEnabled());
  EXPECT_FALSE(d.RadioGroupScopePos->isEnabled());
  EXPECT_TRUE(d.scopePos->button(0)->isChecked());
  d.CSpinButtonHAUp->click();
  EXPECT_EQ(T(d.EditHA->text()), "+5");

  d.FormShow(Stored(kScopeTemma, kMountAltAz, "/dev/ttyS0"));
  EXPECT_EQ(T(d.ComboBoxBaud->currentText()), "19.2k");
  EXPECT_EQ(T(d.ComboBoxParity->currentText()), "Even");
  EXPECT_EQ(T(d.ComboBoxPort->currentText()), "/dev/ttyS0");
  EXPECT_TRUE(d.mount->button(kMountGermanEq)->isChecked());
  EXPECT_FALSE(d.RadioGroupMount->isEnabled());
  EXPECT_FALSE(d.EditCycleStepRA->isEnabled());
  EXPECT_EQ(T(d.EditCycleStepRA->text()), "");
  EXPECT_TRUE(d.target->button(kScopeTemma)->isChecked());

  // Picking a listed port is the same as typing it.
  d.ComboBoxPort->setCurrentIndex(1);
  EXPECT_EQ(d.model().Texts().port, "/dev/ttyUSB0");
}

}  // namespace
}  // namespace zib
