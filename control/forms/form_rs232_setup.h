#pragma once
// The connection dialog: serial line, controller, mount and the controller
// settings. It shows RS232SetupModel and passes the user's input to it; the
// main window runs it before connecting.
#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/rs232_setup.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zib {

class TRs232Setup : public QDialog {
  Q_OBJECT
 public:
  // This machine's serial ports, asked for each time the dialog is shown.
  using PortLister = std::function<std::vector<std::string>()>;

  explicit TRs232Setup(QWidget* parent = nullptr, PortLister listPorts = {});

  // Shows the dialog modally with the stored settings; the request on OK.
  std::optional<ConnectRequest> Run(const Rs232SetupInput& in);

  // Loads the controls without showing the dialog (Run does this first).
  void FormShow(const Rs232SetupInput& in);
  void RadioGroupTargetClick(int target);
  void RadioGroupMountClick(int mount);
  void CSpinButtonScopeScaleUpClick();
  void CSpinButtonScopeScaleDownClick();
  void CSpinButtonAlarmUpClick();
  void CSpinButtonAlarmDownClick();
  void CSpinButtonHAUpClick();
  void CSpinButtonHADownClick();
  // True when the dialog closed with OK.
  bool OKBtnClick();

  const RS232SetupModel& model() const { return model_; }

  QGroupBox* RadioGroupTarget = nullptr;
  QGroupBox* RadioGroupMount = nullptr;
  QGroupBox* RadioGroupSpeed = nullptr;
  QGroupBox* RadioGroupScopePos = nullptr;
  QGroupBox* RadioGroupScopeDir = nullptr;
  QGroupBox* RadioGroupCorrDrvSpd = nullptr;
  QGroupBox* RadioGroupPassZenith = nullptr;
  QButtonGroup* target = nullptr;
  QButtonGroup* mount = nullptr;
  QButtonGroup* speed = nullptr;
  QButtonGroup* scopePos = nullptr;
  QButtonGroup* scopeDir = nullptr;
  QButtonGroup* corrDrvSpd = nullptr;
  QButtonGroup* passZenith = nullptr;
  QLineEdit* EditCycleStepRA = nullptr;
  QLineEdit* EditCycleStepDC = nullptr;
  QLineEdit* EditSlowDownRA = nullptr;
  QLineEdit* EditSlowDownDC = nullptr;
  QLabel* LabelAxisRA = nullptr;
  QLabel* LabelAxisDC = nullptr;
  QGroupBox* GroupBoxMotorRev = nullptr;
  QCheckBox* CheckBoxRevRA = nullptr;
  QCheckBox* CheckBoxRevDC = nullptr;
  QLineEdit* EditScopeScale = nullptr;
  QLineEdit* EditAlarm = nullptr;
  QLabel* LabelAlarm = nullptr;
  QLineEdit* EditHA = nullptr;
  QLabel* LabelHA = nullptr;
  QLabel* LabelHAUnit = nullptr;
  QToolButton* CSpinButtonScopeScaleUp = nullptr;
  QToolButton* CSpinButtonScopeScaleDown = nullptr;
  QToolButton* CSpinButtonAlarmUp = nullptr;
  QToolButton* CSpinButtonAlarmDown = nullptr;
  QToolButton* CSpinButtonHAUp = nullptr;
  QToolButton* CSpinButtonHADown = nullptr;
  QCheckBox* CheckBoxSimulMode = nullptr;
  QCheckBox* CheckBoxIsLogging = nullptr;
  QComboBox* ComboBoxPort = nullptr;
  QComboBox* ComboBoxBaud = nullptr;
  QComboBox* ComboBoxDataBits = nullptr;
  QComboBox* ComboBoxParity = nullptr;
  QComboBox* ComboBoxStopBits = nullptr;
  QComboBox* ComboBoxFlow = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QLabel* StatusLine = nullptr;

 private:
  void ShowAll();
  void ShowFailure();
  QLineEdit* Field(Rs232Field f) const;

  PortLister listPorts_;
  RS232SetupModel model_;
};

}  // namespace zib
