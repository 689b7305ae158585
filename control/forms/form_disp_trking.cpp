#include "control/forms/form_disp_trking.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace zib {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TFormDispTrking::TFormDispTrking(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q("導入中"));
  auto* grid = new QGridLayout(this);
  LabelName = new QLabel(this);
  LabelStart = new QLabel(this);
  LabelRA = new QLabel(this);
  LabelDC = new QLabel(this);
  Button = new QPushButton(this);
  grid->addWidget(new QLabel(Q("対象"), this), 0, 0);
  grid->addWidget(LabelName, 0, 1);
  grid->addWidget(new QLabel(Q("開始"), this), 1, 0);
  grid->addWidget(LabelStart, 1, 1);
  grid->addWidget(new QLabel(Q("赤経"), this), 2, 0);
  grid->addWidget(LabelRA, 2, 1);
  grid->addWidget(new QLabel(Q("赤緯"), this), 3, 0);
  grid->addWidget(LabelDC, 3, 1);
  grid->addWidget(Button, 4, 0, 1, 2);
  connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });
}

bool TFormDispTrking::Execute(const ProgressTexts& t) {
  setWindowTitle(Q(t.title));
  LabelName->setText(Q(t.name));
  LabelStart->setText(Q(t.start));
  LabelRA->setText(Q(t.ra));
  LabelDC->setText(Q(t.dec));
  Button->setText(Q(t.button));
  running_ = true;
  if (pendingFinish_) {
    // The slew ended before the window came up.
    pendingFinish_ = false;
    const bool ok = pendingOk_;
    QTimer::singleShot(0, this, [this, ok] { done(ok ? QDialog::Accepted : QDialog::Rejected); });
  }
  const int r = exec();
  running_ = false;
  return r == QDialog::Accepted;
}

void TFormDispTrking::Finish(bool ok) {
  if (!running_) {
    pendingFinish_ = true;
    pendingOk_ = ok;
    return;
  }
  done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TFormDispTrking::ButtonClick() { done(QDialog::Rejected); }

}  // namespace zib
