#pragma once
// The E-DAVE2 parameter dialog ("E-DAVE2パラメタの設定").
#include <QDialog>
#include <optional>

#include "control/ridid2.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zib {

class TFormRIDID2 : public QDialog {
  Q_OBJECT
 public:
  explicit TFormRIDID2(QWidget* parent = nullptr);
  void FormShow(const Ridid2Values& v, int32_t cycleStepDC);
  void CSpinButtonDriveRateUpClick();
  void CSpinButtonDriveRateDownClick();
  bool ButtonOkClick();
  // Modal; the accepted values, nothing on cancel.
  std::optional<Ridid2Values> Run(const Ridid2Values& v, int32_t cycleStepDC);
  const Ridid2Model& model() const { return model_; }

  QLineEdit* EditSlowDownArriveRA = nullptr;
  QLineEdit* EditSlowDownArriveDC = nullptr;
  QLineEdit* EditSlowDownHandRA = nullptr;
  QLineEdit* EditSlowDownHandDC = nullptr;
  QLineEdit* EditBacklashDC = nullptr;
  QGroupBox* RadioGroupDriveMode = nullptr;
  QButtonGroup* driveMode = nullptr;
  QLineEdit* EditDriveRate100 = nullptr;
  QToolButton* CSpinButtonDriveRateUp = nullptr;
  QToolButton* CSpinButtonDriveRateDown = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* CancelBtn = nullptr;
  QLabel* StatusLine = nullptr;

 private:
  void ShowTexts();
  Ridid2Model model_;
};

}  // namespace zib
