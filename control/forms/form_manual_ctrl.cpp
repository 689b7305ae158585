#include "control/forms/form_manual_ctrl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "control/forms/form_helpers.h"

namespace zib {

using forms::Q;

namespace {

template <std::size_t N>
QGroupBox* Radios(QWidget* parent, const char* name, const char* caption, const std::array<const char*, N>& items,
                  QButtonGroup*& group) {
  auto* box = new QGroupBox(Q(caption), parent);
  box->setObjectName(name);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  for (std::size_t i = 0; i < N; ++i) {
    auto* b = new QRadioButton(Q(items[i]), box);
    group->addButton(b, static_cast<int>(i));
    layout->addWidget(b);
  }
  return box;
}

}  // namespace

TFormManualCtrl::TFormManualCtrl(QWidget* parent) : QDialog(parent) {
  setObjectName("FormManualCtrl");
  setWindowTitle(Q(kManualCtrlCaption));
  auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(Q(text), this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  SpeedButtonMoveNorth = button("SpeedButtonMoveNorth", "北");
  SpeedButtonMoveWest = button("SpeedButtonMoveWest", "西");
  SpeedButtonMoveSouth = button("SpeedButtonMoveSouth", "南");
  SpeedButtonMoveEast = button("SpeedButtonMoveEast", "東");
  SpeedButtonStop = button("SpeedButtonStop", kManualStopCaption);
  auto* pad = new QGridLayout;
  pad->addWidget(SpeedButtonMoveNorth, 0, 1);
  pad->addWidget(SpeedButtonMoveEast, 1, 0);
  pad->addWidget(SpeedButtonStop, 1, 1);
  pad->addWidget(SpeedButtonMoveWest, 1, 2);
  pad->addWidget(SpeedButtonMoveSouth, 2, 1);
  RadioGroupSpeed = Radios(this, "RadioGroupSpeed", "速度", kManualSpeedCaptions, speed);
  RadioGroupScopePos = Radios(this, "RadioGroupScopePos", "鏡筒位置", kManualScopePosCaptions, scopePos);
  CheckBoxRevRA = new QCheckBox(this);
  CheckBoxRevRA->setObjectName("CheckBoxRevRA");
  CheckBoxRevDC = new QCheckBox(this);
  CheckBoxRevDC->setObjectName("CheckBoxRevDC");
  CloseBtn = button("CloseBtn", kManualCloseCaption);
  auto* side = new QVBoxLayout;
  side->addWidget(RadioGroupSpeed);
  side->addWidget(RadioGroupScopePos);
  side->addWidget(CheckBoxRevRA);
  side->addWidget(CheckBoxRevDC);
  auto* body = new QHBoxLayout;
  body->addLayout(pad);
  body->addLayout(side);
  auto* top = new QVBoxLayout(this);
  top->addLayout(body);
  top->addWidget(CloseBtn, 0, Qt::AlignRight);

  connect(SpeedButtonMoveNorth, &QPushButton::pressed, this, [this] { SpeedButtonMoveNorthMouseDown(); });
  connect(SpeedButtonMoveWest, &QPushButton::pressed, this, [this] { SpeedButtonMoveWestMouseDown(); });
  connect(SpeedButtonMoveSouth, &QPushButton::pressed, this, [this] { SpeedButtonMoveSouthMouseDown(); });
  connect(SpeedButtonMoveEast, &QPushButton::pressed, this, [this] { SpeedButtonMoveEastMouseDown(); });
  connect(SpeedButtonMoveNorth, &QPushButton::released, this, [this] { SpeedButtonMoveNorthMouseUp(); });
  connect(SpeedButtonMoveWest, &QPushButton::released, this, [this] { SpeedButtonMoveWestMouseUp(); });
  connect(SpeedButtonMoveSouth, &QPushButton::released, this, [this] { SpeedButtonMoveSouthMouseUp(); });
  connect(SpeedButtonMoveEast, &QPushButton::released, this, [this] { SpeedButtonMoveEastMouseUp(); });
  connect(SpeedButtonStop, &QPushButton::clicked, this, [this] { SpeedButtonStopClick(); });
  connect(speed, &QButtonGroup::idClicked, this, [this](int id) { RadioGroupSpeedClick(id); });
  connect(scopePos, &QButtonGroup::idClicked, this, [this](int id) { RadioGroupScopePosClick(id); });
  connect(CheckBoxRevRA, &QCheckBox::clicked, this, [this](bool on) { CheckBoxRevRAClick(on); });
  connect(CheckBoxRevDC, &QCheckBox::clicked, this, [this](bool on) { CheckBoxRevDCClick(on); });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormManualCtrl::FormShow(const ManualCtrlView& v) {
  view_ = v;
  if (QAbstractButton* b = speed->button(v.speed)) b->setChecked(true);
  if (QAbstractButton* b = scopePos->button(v.scopePos)) b->setChecked(true);
  RadioGroupScopePos->setEnabled(v.scopePosEnabled);
  const QSignalBlocker ra(CheckBoxRevRA), dc(CheckBoxRevDC);
  CheckBoxRevRA->setChecked(v.revRA);
  CheckBoxRevDC->setChecked(v.revDC);
  CheckBoxRevRA->setText(Q(v.revRACaption));
  CheckBoxRevDC->setText(Q(v.revDCCaption));
}

ManualCtrlView TFormManualCtrl::Run(const ManualCtrlView& v) {
  FormShow(v);
  exec();
  return view_;
}

void TFormManualCtrl::Move(int direction) {
  if (hooks_.moveStart) hooks_.moveStart(direction);
}

void TFormManualCtrl::Stop() {
  if (hooks_.moveStop) hooks_.moveStop();
}

void TFormManualCtrl::Changed() {
  if (hooks_.changed) hooks_.changed(view_);
}

void TFormManualCtrl::RadioGroupSpeedClick(int id) {
  view_.speed = id;
  Changed();
}

void TFormManualCtrl::RadioGroupScopePosClick(int id) {
  view_.scopePos = id;
  Changed();
}

void TFormManualCtrl::CheckBoxRevRAClick(bool on) {
  view_.revRA = on;
  Changed();
}

void TFormManualCtrl::CheckBoxRevDCClick(bool on) {
  view_.revDC = on;
  Changed();
}

}  // namespace zib
