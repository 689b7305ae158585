#include "app/forms/about_zib.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/forms/forms_common.h"
#include "app/shell.h"

namespace zib {

TAboutZib::TAboutZib(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutZib");
  setWindowTitle(Q("ﾊﾞｰｼﾞｮﾝ情報"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(Q(kAppTitle), this);
  QFont f = title->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  title->setFont(f);
  layout->addWidget(title, 0, Qt::AlignHCenter);
  layout->addWidget(new QLabel(Q(kWindowCaption), this), 0, Qt::AlignHCenter);
  layout->addWidget(new QLabel(Q("望遠鏡制御と星図"), this), 0, Qt::AlignHCenter);
  auto* credit = new QLabel(Q(kDataAttribution), this);
  credit->setObjectName("LabelDataAttribution");
  credit->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(credit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setObjectName("OKBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

}  // namespace zib
