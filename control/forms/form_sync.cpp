#include "control/forms/form_sync.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/forms/form_helpers.h"

namespace zib {

using forms::Q;

TFormSync::TFormSync(QWidget* parent) : QDialog(parent) {
  setObjectName("FormSync");
  setWindowTitle(Q(kSyncCaption));
  auto* grid = new QGridLayout;
  auto value = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    return l;
  };
  LabelRA = value("LabelRA");
  LabelDC = value("LabelDC");
  LabelDiffRA = value("LabelDiffRA");
  LabelDiffDC = value("LabelDiffDC");
  LabelAz = value("LabelAz");
  LabelAlt = value("LabelAlt");
  grid->addWidget(new QLabel(Q("赤経"), this), 0, 0);
  grid->addWidget(LabelRA, 0, 1);
  grid->addWidget(LabelDiffRA, 0, 2);
  grid->addWidget(new QLabel(Q("分"), this), 0, 3);
  grid->addWidget(new QLabel(Q("赤緯"), this), 1, 0);
  grid->addWidget(LabelDC, 1, 1);
  grid->addWidget(LabelDiffDC, 1, 2);
  grid->addWidget(new QLabel(Q("分角"), this), 1, 3);
  grid->addWidget(new QLabel(Q("方位"), this), 2, 0);
  grid->addWidget(LabelAz, 2, 1);
  grid->addWidget(new QLabel(Q("高度"), this), 3, 0);
  grid->addWidget(LabelAlt, 3, 1);
  CheckBoxLearnRA = new QCheckBox(this);
  CheckBoxLearnRA->setObjectName("CheckBoxLearnRA");
  CheckBoxLearnDC = new QCheckBox(this);
  CheckBoxLearnDC->setObjectName("CheckBoxLearnDC");
  CheckBoxLearnRA->hide();
  CheckBoxLearnDC->hide();
  OKBtn = new QPushButton(Q(kSyncOkCaption), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(Q("キャンセル"), this);
  CancelBtn->setObjectName("CancelBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSync::FormShow(const SyncTexts& t) {
  LabelRA->setText(Q(t.ra));
  LabelDC->setText(Q(t.dec));
  LabelDiffRA->setText(Q(t.dRA));
  LabelDiffDC->setText(Q(t.dDec));
  LabelAz->setText(Q(t.az));
  LabelAlt->setText(Q(t.alt));
}

bool TFormSync::Run(const SyncTexts& t) {
  FormShow(t);
  return exec() == QDialog::Accepted;
}

}  // namespace zib
