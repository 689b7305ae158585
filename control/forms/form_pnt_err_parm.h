#pragma once
// The mechanical-error dialog ("架台の機械誤差"): P1..P4 in degrees, reset,
// "設定" with the ±5° check and "システムに登録(&R)".
#include <QDialog>
#include <array>
#include <optional>

#include "control/pnt_err_parm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zib {

struct PntErrParmResult {
  std::array<double, 4> values{};  // radians
  bool registerChecked = false;
};

class TFormPntErrParm : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPntErrParm(QWidget* parent = nullptr);
  void FormShow(const std::array<double, 4>& p);
  void ButtonResetClick();
  bool ButtonOkClick();
  std::optional<PntErrParmResult> Run(const std::array<double, 4>& p);
  const PntErrParmModel& model() const { return model_; }

  std::array<QLineEdit*, 4> EditP{};
  QPushButton* ButtonReset = nullptr;
  QCheckBox* CheckBoxRegister = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* CancelBtn = nullptr;
  QLabel* StatusLine = nullptr;

 private:
  void ShowTexts();
  PntErrParmModel model_;
};

}  // namespace zib
