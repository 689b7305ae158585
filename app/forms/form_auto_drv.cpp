#include "app/forms/form_auto_drv.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/forms/forms_common.h"

namespace zib {

namespace {

template <std::size_t N>
QGroupBox* RadioGroup(QWidget* parent, const char* name, const char* caption, const std::array<const char*, N>& items,
                      QButtonGroup*& group, bool horizontal = false) {
  auto* box = new QGroupBox(Q(caption), parent);
  box->setObjectName(name);
  QBoxLayout* lay = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
  group = new QButtonGroup(box);
  for (std::size_t i = 0; i < N; ++i) {
    auto* b = new QRadioButton(Q(items[i]), box);
    group->addButton(b, static_cast<int>(i));
    lay->addWidget(b);
  }
  return box;
}

QToolButton* SpinButton(QWidget* parent, const QString& name, Qt::ArrowType arrow) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setArrowType(arrow);
  return b;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  return e;
}

void Check(QButtonGroup* g, int id) {
  if (QAbstractButton* b = g->button(id)) b->setChecked(true);
}

int Checked(const QButtonGroup* g) { return g->checkedId() < 0 ? 0 : g->checkedId(); }

}  // namespace

TFormAutoDrv::TFormAutoDrv(QWidget* parent) : QDialog(parent) {
  setObjectName("FormAutoDrv");
  setWindowTitle(Q(kAutoDrvCaption));
  RadioGroupMode = RadioGroup(this, "RadioGroupMode", kAutoDrvModeCaption, kAutoDrvModeItems, mode_);
  RadioGroupPath1Max = RadioGroup(this, "RadioGroupPath1Max", kAutoDrvPath1Caption, kAutoDrvPath1Items, path1_);
  RadioGroupPath2Max = RadioGroup(this, "RadioGroupPath2Max", kAutoDrvPath2Caption, kAutoDrvPath2Items, path2_);
  RadioGroupRA2dir = RadioGroup(this, "RadioGroupRA2dir", kAutoDrvRaCaption, kAutoDrvRaItems, ra2_, true);
  RadioGroupDC2dir = RadioGroup(this, "RadioGroupDC2dir", kAutoDrvDcCaption, kAutoDrvDcItems, dc2_, true);
  EditShft2Max = ReadOnlyEdit(this, "EditShft2Max");
  CSpinButtonShft2MaxUp = SpinButton(this, "CSpinButtonShft2MaxUp", Qt::UpArrow);
  CSpinButtonShft2MaxDown = SpinButton(this, "CSpinButtonShft2MaxDown", Qt::DownArrow);
  CheckBoxCcdCntl = new QCheckBox(Q(kAutoDrvCameraCaption), this);
  CheckBoxCcdCntl->setObjectName("CheckBoxCcdCntl");
  CheckBoxIsTestMode = new QCheckBox(Q(kAutoDrvTestCaption), this);
  CheckBoxIsTestMode->setObjectName("CheckBoxIsTestMode");
  EditExp = ReadOnlyEdit(this, "EditExp");
  EditTrn = ReadOnlyEdit(this, "EditTrn");
  EditDrv = ReadOnlyEdit(this, "EditDrv");
  CSpinButtonExpUp = SpinButton(this, "CSpinButtonExpUp", Qt::UpArrow);
  CSpinButtonExpDown = SpinButton(this, "CSpinButtonExpDown", Qt::DownArrow);
  CSpinButtonTrnUp = SpinButton(this, "CSpinButtonTrnUp", Qt::UpArrow);
  CSpinButtonTrnDown = SpinButton(this, "CSpinButtonTrnDown", Qt::DownArrow);
  CSpinButtonDrvUp = SpinButton(this, "CSpinButtonDrvUp", Qt::UpArrow);
  CSpinButtonDrvDown = SpinButton(this, "CSpinButtonDrvDown", Qt::DownArrow);

  auto* moves = new QHBoxLayout;
  auto* movesLabel = new QLabel(Q(kAutoDrvMovesCaption), this);
  movesLabel->setBuddy(EditShft2Max);
  moves->addWidget(movesLabel);
  moves->addWidget(EditShft2Max);
  moves->addWidget(CSpinButtonShft2MaxUp);
  moves->addWidget(CSpinButtonShft2MaxDown);

  auto* mosaic = new QGridLayout;
  mosaic->addWidget(RadioGroupPath1Max, 0, 0, 2, 1);
  mosaic->addWidget(RadioGroupPath2Max, 0, 1, 2, 1);
  mosaic->addWidget(RadioGroupRA2dir, 0, 2);
  mosaic->addWidget(RadioGroupDC2dir, 1, 2);
  mosaic->addLayout(moves, 2, 0, 1, 3);

  auto* times = new QGridLayout;
  const struct {
    const char* caption;
    QLineEdit* edit;
    QToolButton *up, *down;
  } rows[] = {{kAutoDrvExpCaption, EditExp, CSpinButtonExpUp, CSpinButtonExpDown},
              {kAutoDrvTrnCaption, EditTrn, CSpinButtonTrnUp, CSpinButtonTrnDown},
              {kAutoDrvDrvCaption, EditDrv, CSpinButtonDrvUp, CSpinButtonDrvDown}};
  int row = 0;
  for (const auto& r : rows) {
    auto* label = new QLabel(Q(r.caption), this);
    label->setBuddy(r.edit);
    times->addWidget(label, row, 0);
    times->addWidget(r.edit, row, 1);
    times->addWidget(r.up, row, 2);
    times->addWidget(r.down, row, 3);
    ++row;
  }
  times->addWidget(new QLabel(Q(kAutoDrvUnitNote), this), row, 0, 1, 2);
  times->addWidget(new QLabel(Q(kAutoDrvSumNote), this), row + 1, 0, 1, 2);

  auto* checks = new QVBoxLayout;
  checks->addWidget(CheckBoxCcdCntl);
  checks->addWidget(CheckBoxIsTestMode);
  auto* top = new QHBoxLayout;
  top->addWidget(RadioGroupMode);
  top->addLayout(checks);

  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addLayout(mosaic);
  root->addLayout(times);
  auto [ok, cancel] = AddOkCancelRow(this, root, kAutoDrvOkCaption, kAutoDrvCancelCaption);
  OKBtn = ok;
  CancelBtn = cancel;

  connect(mode_, &QButtonGroup::idClicked, this, [this](int) { RadioGroupModeClick(); });
  const auto spin = [this](QToolButton* b, void (AutoDrvModel::*f)(bool), bool up) {
    connect(b, &QToolButton::clicked, this, [this, f, up] {
      (model_.*f)(up);
      ShowTexts();
    });
  };
  spin(CSpinButtonShft2MaxUp, &AutoDrvModel::SpinMoves, true);
  spin(CSpinButtonShft2MaxDown, &AutoDrvModel::SpinMoves, false);
  spin(CSpinButtonExpUp, &AutoDrvModel::SpinExposure, true);
  spin(CSpinButtonExpDown, &AutoDrvModel::SpinExposure, false);
  spin(CSpinButtonTrnUp, &AutoDrvModel::SpinTransfer, true);
  spin(CSpinButtonTrnDown, &AutoDrvModel::SpinTransfer, false);
  spin(CSpinButtonDrvUp, &AutoDrvModel::SpinSlewTime, true);
  spin(CSpinButtonDrvDown, &AutoDrvModel::SpinSlewTime, false);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAutoDrv::ShowTexts() {
  EditShft2Max->setText(Q(model_.MovesText()));
  EditExp->setText(Q(model_.ExposureText()));
  EditTrn->setText(Q(model_.TransferText()));
  EditDrv->setText(Q(model_.SlewTimeText()));
}

void TFormAutoDrv::FormShow(const AutoDriveParams& p) {
  model_.FormShow(p);
  const AutoDrvFields& f = model_.fields();
  Check(mode_, f.mode);
  Check(path1_, f.path1Index);
  Check(path2_, f.path2Index);
  Check(ra2_, f.ra2dir);
  Check(dc2_, f.dc2dir);
  CheckBoxCcdCntl->setChecked(f.ccdCntl);
  CheckBoxIsTestMode->setChecked(f.testMode);
  ShowTexts();
  RadioGroupModeClick();
}

void TFormAutoDrv::RadioGroupModeClick() {
  model_.fields().mode = Checked(mode_);
  const bool on = model_.MosaicControlsEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{RadioGroupPath1Max, RadioGroupPath2Max, RadioGroupRA2dir,
                                                    RadioGroupDC2dir, EditShft2Max, CSpinButtonShft2MaxUp,
                                                    CSpinButtonShft2MaxDown})
    w->setEnabled(on);
}

AutoDrvFields TFormAutoDrv::Fields() const {
  AutoDrvFields f = model_.fields();
  f.mode = Checked(mode_);
  f.path1Index = Checked(path1_);
  f.path2Index = Checked(path2_);
  f.ra2dir = Checked(ra2_);
  f.dc2dir = Checked(dc2_);
  f.ccdCntl = CheckBoxCcdCntl->isChecked();
  f.testMode = CheckBoxIsTestMode->isChecked();
  return f;
}

std::optional<AutoDrvFields> TFormAutoDrv::Run(const AutoDriveParams& p) {
  FormShow(p);
  if (exec() != QDialog::Accepted) return std::nullopt;
  return Fields();
}

}  // namespace zib
