#include "control/forms/form_pnt_err_parm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/forms/form_helpers.h"

namespace zib {

using forms::Q;
using forms::S;

TFormPntErrParm::TFormPntErrParm(QWidget* parent) : QDialog(parent) {
  setObjectName("FormPntErrParm");
  setWindowTitle(Q(kPntErrParmCaption));
  auto* grid = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    const QString n = QString("P%1").arg(i + 1);
    auto* e = new QLineEdit(this);
    e->setObjectName("Edit" + n);
    EditP[static_cast<std::size_t>(i)] = e;
    grid->addWidget(new QLabel(n, this), i, 0);
    grid->addWidget(e, i, 1);
    grid->addWidget(new QLabel(Q(kPntErrUnitCaption), this), i, 2);
  }
  ButtonReset = new QPushButton(Q(kPntErrResetCaption), this);
  ButtonReset->setObjectName("ButtonReset");
  CheckBoxRegister = new QCheckBox(Q(kPntErrRegisterCaption), this);
  CheckBoxRegister->setObjectName("CheckBoxRegister");
  ButtonOk = new QPushButton(Q("設定"), this);
  ButtonOk->setObjectName("ButtonOk");
  ButtonOk->setDefault(true);
  CancelBtn = new QPushButton(Q("キャンセル"), this);
  CancelBtn->setObjectName("CancelBtn");
  StatusLine = new QLabel(this);
  StatusLine->setObjectName("StatusLine");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonReset);
  buttons->addStretch();
  buttons->addWidget(ButtonOk);
  buttons->addWidget(CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addWidget(CheckBoxRegister);
  top->addLayout(buttons);
  top->addWidget(StatusLine);
  connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormPntErrParm::ShowTexts() {
  for (std::size_t i = 0; i < 4; ++i) EditP[i]->setText(Q(model_.Texts()[i]));
  StatusLine->setText(Q(model_.Status()));
}

void TFormPntErrParm::FormShow(const std::array<double, 4>& p) {
  model_.FormShow(p);
  model_.registerChecked = false;
  CheckBoxRegister->setChecked(false);
  ShowTexts();
}

void TFormPntErrParm::ButtonResetClick() {
  model_.Reset();
  ShowTexts();
}

bool TFormPntErrParm::ButtonOkClick() {
  std::array<std::string, 4> texts;
  for (std::size_t i = 0; i < 4; ++i) texts[i] = S(EditP[i]->text());
  model_.registerChecked = CheckBoxRegister->isChecked();
  if (!model_.ButtonOk(texts)) {
    StatusLine->setText(Q(model_.Status()));
    EditP[static_cast<std::size_t>(model_.Focus())]->setFocus();
    return false;
  }
  StatusLine->clear();
  accept();
  return true;
}

std::optional<PntErrParmResult> TFormPntErrParm::Run(const std::array<double, 4>& p) {
  FormShow(p);
  if (exec() != QDialog::Accepted) return std::nullopt;
  return PntErrParmResult{model_.Values(), model_.registerChecked};
}

}  // namespace zib
