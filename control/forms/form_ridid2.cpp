#include "control/forms/form_ridid2.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "control/forms/form_helpers.h"
#include "control/rs232_setup.h"

namespace zib {

using forms::Q;
using forms::S;

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, int maxLen) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLen);
  return e;
}

}  // namespace

TFormRIDID2::TFormRIDID2(QWidget* parent) : QDialog(parent) {
  setObjectName("FormRIDID2");
  setWindowTitle(Q(kRidid2Caption));
  EditSlowDownArriveRA = Edit(this, "EditSlowDownArriveRA", kSlowDownMaxLen);
  EditSlowDownArriveDC = Edit(this, "EditSlowDownArriveDC", kSlowDownMaxLen);
  EditSlowDownHandRA = Edit(this, "EditSlowDownHandRA", kSlowDownMaxLen);
  EditSlowDownHandDC = Edit(this, "EditSlowDownHandDC", kSlowDownMaxLen);
  EditBacklashDC = Edit(this, "EditBacklashDC", kBacklashMaxLen);
  auto* slow = new QGridLayout;
  slow->addWidget(new QLabel(Q("赤経"), this), 0, 1);
  slow->addWidget(new QLabel(Q("赤緯"), this), 0, 2);
  slow->addWidget(new QLabel(Q("到着前"), this), 1, 0);
  slow->addWidget(EditSlowDownArriveRA, 1, 1);
  slow->addWidget(EditSlowDownArriveDC, 1, 2);
  slow->addWidget(new QLabel(Q("Hand Box"), this), 2, 0);
  slow->addWidget(EditSlowDownHandRA, 2, 1);
  slow->addWidget(EditSlowDownHandDC, 2, 2);
  slow->addWidget(new QLabel(Q("バックラッシュ"), this), 3, 0);
  slow->addWidget(EditBacklashDC, 3, 2);
  slow->addWidget(new QLabel(Q("（分角）"), this), 3, 3);

  RadioGroupDriveMode = new QGroupBox(Q("追尾モード"), this);
  RadioGroupDriveMode->setObjectName("RadioGroupDriveMode");
  auto* modes = new QVBoxLayout(RadioGroupDriveMode);
  driveMode = new QButtonGroup(RadioGroupDriveMode);
  for (std::size_t i = 0; i < kDriveModeCaptions.size(); ++i) {
    auto* b = new QRadioButton(Q(kDriveModeCaptions[i]), RadioGroupDriveMode);
    driveMode->addButton(b, static_cast<int>(i));
    modes->addWidget(b);
  }
  EditDriveRate100 = new QLineEdit(this);
  EditDriveRate100->setObjectName("EditDriveRate100");
  EditDriveRate100->setReadOnly(true);
  CSpinButtonDriveRateUp = new QToolButton(this);
  CSpinButtonDriveRateUp->setObjectName("CSpinButtonDriveRateUp");
  CSpinButtonDriveRateUp->setArrowType(Qt::UpArrow);
  CSpinButtonDriveRateDown = new QToolButton(this);
  CSpinButtonDriveRateDown->setObjectName("CSpinButtonDriveRateDown");
  CSpinButtonDriveRateDown->setArrowType(Qt::DownArrow);
  auto* rate = new QHBoxLayout;
  rate->addWidget(new QLabel(Q("恒星時 ×"), this));
  rate->addWidget(EditDriveRate100);
  rate->addWidget(CSpinButtonDriveRateUp);
  rate->addWidget(CSpinButtonDriveRateDown);

  ButtonOk = new QPushButton(Q(kRidid2OkCaption), this);
  ButtonOk->setObjectName("ButtonOk");
  ButtonOk->setDefault(true);
  CancelBtn = new QPushButton(Q("キャンセル"), this);
  CancelBtn->setObjectName("CancelBtn");
  StatusLine = new QLabel(this);
  StatusLine->setObjectName("StatusLine");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOk);
  buttons->addWidget(CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->addLayout(slow);
  top->addWidget(RadioGroupDriveMode);
  top->addLayout(rate);
  top->addLayout(buttons);
  top->addWidget(StatusLine);
  connect(CSpinButtonDriveRateUp, &QToolButton::clicked, this, [this] { CSpinButtonDriveRateUpClick(); });
  connect(CSpinButtonDriveRateDown, &QToolButton::clicked, this, [this] { CSpinButtonDriveRateDownClick(); });
  connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormRIDID2::ShowTexts() {
  const Ridid2Texts& t = model_.Texts();
  EditSlowDownArriveRA->setText(Q(t.arriveRA));
  EditSlowDownArriveDC->setText(Q(t.arriveDC));
  EditSlowDownHandRA->setText(Q(t.handRA));
  EditSlowDownHandDC->setText(Q(t.handDC));
  EditBacklashDC->setText(Q(t.backlash));
  EditDriveRate100->setText(Q(t.rate));
  StatusLine->setText(Q(model_.Status()));
}

void TFormRIDID2::FormShow(const Ridid2Values& v, int32_t cycleStepDC) {
  model_.FormShow(v, cycleStepDC);
  if (QAbstractButton* b = driveMode->button(v.driveMode)) b->setChecked(true);
  ShowTexts();
}

void TFormRIDID2::CSpinButtonDriveRateUpClick() {
  model_.SpinUp();
  EditDriveRate100->setText(Q(model_.Texts().rate));
}

void TFormRIDID2::CSpinButtonDriveRateDownClick() {
  model_.SpinDown();
  EditDriveRate100->setText(Q(model_.Texts().rate));
}

bool TFormRIDID2::ButtonOkClick() {
  Ridid2Texts t;
  t.arriveRA = S(EditSlowDownArriveRA->text());
  t.arriveDC = S(EditSlowDownArriveDC->text());
  t.handRA = S(EditSlowDownHandRA->text());
  t.handDC = S(EditSlowDownHandDC->text());
  t.backlash = S(EditBacklashDC->text());
  const int mode = driveMode->checkedId() < 0 ? 0 : driveMode->checkedId();
  if (!model_.ButtonOk(t, mode)) {
    StatusLine->setText(Q(model_.Status()));
    QLineEdit* focus = nullptr;
    switch (model_.Focus()) {
      case Ridid2Field::ArriveRA: focus = EditSlowDownArriveRA; break;
      case Ridid2Field::ArriveDC: focus = EditSlowDownArriveDC; break;
      case Ridid2Field::HandRA: focus = EditSlowDownHandRA; break;
      case Ridid2Field::HandDC: focus = EditSlowDownHandDC; break;
      case Ridid2Field::Backlash: focus = EditBacklashDC; break;
      case Ridid2Field::None: break;
    }
    if (focus) focus->setFocus();
    return false;
  }
  StatusLine->clear();
  accept();
  return true;
}

std::optional<Ridid2Values> TFormRIDID2::Run(const Ridid2Values& v, int32_t cycleStepDC) {
  FormShow(v, cycleStepDC);
  if (exec() != QDialog::Accepted) return std::nullopt;
  return model_.Values();
}

}  // namespace zib
