#pragma once
// The slew dialog ("Zib - 導入位置の指定"). It shows MoveParmModel and
// passes the user's input to it; "設定" runs the search through the main
// window.
#include <QDialog>
#include <functional>
#include <optional>

#include "app/move_parm.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zib {

class TMoveParm : public QDialog {
  Q_OBJECT
 public:
  explicit TMoveParm(QWidget* parent = nullptr);

  // "設定": the search and the checks at the chart time (the shell's).
  using SetFn = std::function<bool(MoveParmModel&)>;

  // Shows the dialog modally; the result on "完了".
  std::optional<MoveParmResult> Execute(const MoveParmInput& in, const ReservationList& rsv, const SetFn& set);

  // Loads the controls for a showing without showing the dialog.
  void FormShow(const MoveParmInput& in, const ReservationList& rsv);
  void RadioGroupObjClick(int kind);
  void ComboBoxRsvChange(int index);
  // True when a target was found and the dialog locked.
  bool ButtonSetClick(const SetFn& set);
  void ButtonNgClick();
  void ButtonOkClick();

  const MoveParmModel& model() const { return model_; }
  MoveParmModel& model() { return model_; }

  QGroupBox* RadioGroupObj = nullptr;
  QButtonGroup* objGroup = nullptr;
  QLineEdit* EditObjId = nullptr;
  QLineEdit* EditDate = nullptr;
  QLineEdit* EditTime = nullptr;
  QLineEdit* EditRA = nullptr;
  QLineEdit* EditDC = nullptr;
  QLineEdit* EditMag = nullptr;
  QLineEdit* EditSize = nullptr;
  QGroupBox* RadioGroupEpoch = nullptr;
  QButtonGroup* epochGroup = nullptr;
  QCheckBox* CheckBoxErrorMod = nullptr;
  QCheckBox* CheckBoxRsv = nullptr;
  QCheckBox* CheckBoxMoveCenter = nullptr;
  QComboBox* ComboBoxRsv = nullptr;
  QGroupBox* RadioGroupMode = nullptr;
  QButtonGroup* modeGroup = nullptr;
  QGroupBox* RadioGroupShft1Dir = nullptr;
  QButtonGroup* dirGroup = nullptr;
  QLineEdit* EditMoveQtyEW = nullptr;
  QLineEdit* EditMoveQtyNS = nullptr;
  QLineEdit* EditShft1Max = nullptr;
  QToolButton* CSpinButtonEWUp = nullptr;
  QToolButton* CSpinButtonEWDown = nullptr;
  QToolButton* CSpinButtonNSUp = nullptr;
  QToolButton* CSpinButtonNSDown = nullptr;
  QToolButton* CSpinButtonMaxUp = nullptr;
  QToolButton* CSpinButtonMaxDown = nullptr;
  QPushButton* ButtonSet = nullptr;
  QPushButton* ButtonNg = nullptr;
  QPushButton* ButtonOk = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QLabel* StatusBar = nullptr;

 private:
  void Load();  // model → controls
  void Read();  // controls → model
  void Spin(void (MoveParmModel::*fn)(int), int step);

  MoveParmModel model_;
  SetFn set_;
  bool loading_ = false;
};

}  // namespace zib
