#pragma once
// The parameter dialog of automatic operation ("Zib - 自動運転パラメタ").
#include <QDialog>
#include <optional>

#include "app/auto_drive.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zib {

class TFormAutoDrv : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAutoDrv(QWidget* parent = nullptr);

  // Filled from the parameters (step 2 of the start).
  void FormShow(const AutoDriveParams& p);
  void RadioGroupModeClick();
  // The fields as the controls show them.
  AutoDrvFields Fields() const;
  // Modal; the fields on "開始(&G)", nothing on "取消".
  std::optional<AutoDrvFields> Run(const AutoDriveParams& p);

  QGroupBox* RadioGroupMode = nullptr;
  QGroupBox* RadioGroupPath1Max = nullptr;
  QGroupBox* RadioGroupPath2Max = nullptr;
  QGroupBox* RadioGroupRA2dir = nullptr;
  QGroupBox* RadioGroupDC2dir = nullptr;
  QLineEdit* EditShft2Max = nullptr;
  QToolButton* CSpinButtonShft2MaxUp = nullptr;
  QToolButton* CSpinButtonShft2MaxDown = nullptr;
  QCheckBox* CheckBoxCcdCntl = nullptr;
  QCheckBox* CheckBoxIsTestMode = nullptr;
  QLineEdit* EditExp = nullptr;
  QToolButton* CSpinButtonExpUp = nullptr;
  QToolButton* CSpinButtonExpDown = nullptr;
  QLineEdit* EditTrn = nullptr;
  QToolButton* CSpinButtonTrnUp = nullptr;
  QToolButton* CSpinButtonTrnDown = nullptr;
  QLineEdit* EditDrv = nullptr;
  QToolButton* CSpinButtonDrvUp = nullptr;
  QToolButton* CSpinButtonDrvDown = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  const AutoDrvModel& model() const { return model_; }

 private:
  void ShowTexts();
  QButtonGroup* mode_ = nullptr;
  QButtonGroup* path1_ = nullptr;
  QButtonGroup* path2_ = nullptr;
  QButtonGroup* ra2_ = nullptr;
  QButtonGroup* dc2_ = nullptr;
  AutoDrvModel model_;
};

}  // namespace zib
