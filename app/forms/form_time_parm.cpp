#include "app/forms/form_time_parm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/forms/forms_common.h"

namespace zib {

namespace {

QGroupBox* RadioGroup(QWidget* parent, const char* name, const char* caption, std::initializer_list<const char*> items,
                      QButtonGroup*& group, bool horizontal = false) {
  auto* box = new QGroupBox(Q(caption), parent);
  box->setObjectName(name);
  QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(box)) : new QVBoxLayout(box);
  group = new QButtonGroup(box);
  int id = 0;
  for (const char* item : items) {
    auto* b = new QRadioButton(Q(item), box);
    group->addButton(b, id++);
    layout->addWidget(b);
  }
  return box;
}

constexpr const char* kTraceNames[kTraceObjectCount] = {"彗星", "太陽", "月",   "水星",   "金星",
                                                        "火星", "木星", "土星", "天王星", "海王星"};

}  // namespace

TFormTimeParm::TFormTimeParm(IClock& clock, QWidget* parent) : QDialog(parent), clock_(clock) {
  setObjectName("FormTimeParm");
  setWindowTitle(Q("Zib - 時刻の設定"));
  auto* root = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  RadioGroupTimeUpdMode = RadioGroup(this, "RadioGroupTimeUpdMode", "更新(&U)", {"ﾏﾆｭｱﾙ", "ﾘｱﾙﾀｲﾑ"}, updMode_);
  RadioGroupTimeOpt = RadioGroup(this, "RadioGroupTimeOpt", "時刻系(&K)", {"標準時", "力学時"}, timeOpt_);
  top->addWidget(RadioGroupTimeUpdMode);
  top->addWidget(RadioGroupTimeOpt);

  auto* when = new QGroupBox(Q("日時(&D)"), this);
  auto* grid = new QGridLayout(when);
  EditDate = new QLineEdit(when);
  EditDate->setObjectName("EditDate");
  EditTime = new QLineEdit(when);
  EditTime->setObjectName("EditTime");
  auto* up = new QToolButton(when);
  up->setObjectName("CSpinButtonUp");
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(when);
  down->setObjectName("CSpinButtonDown");
  down->setArrowType(Qt::DownArrow);
  auto* now = new QPushButton(Q("現時刻(&N)"), when);
  now->setObjectName("ButtonNow");
  grid->addWidget(new QLabel(Q("日付"), when), 0, 0);
  grid->addWidget(EditDate, 0, 1);
  grid->addWidget(new QLabel(Q("時刻"), when), 1, 0);
  grid->addWidget(EditTime, 1, 1);
  grid->addWidget(up, 0, 2);
  grid->addWidget(down, 1, 2);
  grid->addWidget(now, 2, 1);
  top->addWidget(when);
  root->addLayout(top);

  auto* step = new QHBoxLayout;
  RadioGroupIntvQty = RadioGroup(this, "RadioGroupIntvQty", "間隔(&Q)", {" 1", " 5", "10", "30"}, qty_);
  RadioGroupIntvUnit = RadioGroup(this, "RadioGroupIntvUnit", "単位(&I)", {"秒", "分", "時", "日"}, unit_);
  RadioGroupSunRiseSet =
      RadioGroup(this, "RadioGroupSunRiseSet", "地平表示(&J)", {"計算時刻", "日出時刻", "日入時刻"}, sun_);
  step->addWidget(RadioGroupIntvQty);
  step->addWidget(RadioGroupIntvUnit);
  step->addWidget(RadioGroupSunRiseSet);
  root->addLayout(step);

  auto* trace = new QGroupBox(Q("トレース(&T)"), this);
  auto* tgrid = new QGridLayout(trace);
  for (int i = 0; i < kTraceObjectCount; ++i) {
    CheckBoxTrace[static_cast<size_t>(i)] = new QCheckBox(Q(kTraceNames[i]), trace);
    CheckBoxTrace[static_cast<size_t>(i)]->setObjectName(QString("CheckBoxTrace%1").arg(i));
    tgrid->addWidget(CheckBoxTrace[static_cast<size_t>(i)], i / 5, i % 5);
  }
  CheckBoxTraceLine = new QCheckBox(Q("線でつなぐ(&L)"), trace);
  CheckBoxTraceLine->setObjectName("CheckBoxTraceLine");
  tgrid->addWidget(CheckBoxTraceLine, 2, 0, 1, 2);
  tgrid->addWidget(new QLabel(Q("回数"), trace), 2, 2);
  EditTraceMaxCtr = new QLineEdit(trace);
  EditTraceMaxCtr->setObjectName("EditTraceMaxCtr");
  EditTraceMaxCtr->setReadOnly(true);
  EditTraceMaxCtr->setMaximumWidth(48);
  tgrid->addWidget(EditTraceMaxCtr, 2, 3);
  auto* ctrUp = new QToolButton(trace);
  ctrUp->setArrowType(Qt::UpArrow);
  auto* ctrDown = new QToolButton(trace);
  ctrDown->setArrowType(Qt::DownArrow);
  auto* ctrSpin = new QHBoxLayout;
  ctrSpin->addWidget(ctrUp);
  ctrSpin->addWidget(ctrDown);
  tgrid->addLayout(ctrSpin, 2, 4);
  root->addWidget(trace);

  // The real-time redraw interval is carried but not offered.
  EditRealInterval = new QSpinBox(this);
  EditRealInterval->setObjectName("EditRealInterval");
  EditRealInterval->setRange(1, 99);
  EditRealInterval->setToolTip(Q("実時間隔(10秒)"));
  EditRealInterval->hide();

  auto [ok, cancel] = AddOkCancelRow(this, root, "設定", "取消");
  StatusLine = AddStatusLine(this, root);

  connect(up, &QToolButton::clicked, this, &TFormTimeParm::SpinUpClick);
  connect(down, &QToolButton::clicked, this, &TFormTimeParm::SpinDownClick);
  connect(now, &QPushButton::clicked, this, &TFormTimeParm::ButtonNowClick);
  connect(qty_, &QButtonGroup::idClicked, this, [this](int id) { model_.SetQuantity(id); });
  connect(unit_, &QButtonGroup::idClicked, this, [this](int id) {
    model_.SetUnit(id);
    RadioGroupSunRiseSet->setEnabled(model_.SunRiseSetEnabled());
  });
  connect(sun_, &QButtonGroup::idClicked, this, [this](int id) { model_.SetSunChoice(id); });
  connect(updMode_, &QButtonGroup::idClicked, this, [this](int id) { model_.SetUpdateMode(id); });
  connect(timeOpt_, &QButtonGroup::idClicked, this, [this](int id) {
    model_.SetTimeOption(id);
    ShowTime();
  });
  connect(ctrUp, &QToolButton::clicked, this, [this] {
    model_.TraceCountUp();
    EditTraceMaxCtr->setText(QString::number(model_.TraceCount()));
  });
  connect(ctrDown, &QToolButton::clicked, this, [this] {
    model_.TraceCountDown();
    EditTraceMaxCtr->setText(QString::number(model_.TraceCount()));
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (OKBtnClick()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormTimeParm::FormShow(const TimeParmInput& in) {
  model_.Show(in);
  RadioGroupTimeUpdMode->setEnabled(model_.UpdateModeEnabled());
  updMode_->button(model_.UpdateMode())->setChecked(true);
  for (size_t i = 0; i < CheckBoxTrace.size(); ++i) CheckBoxTrace[i]->setChecked(in.clock.traceObjects[i]);
  CheckBoxTraceLine->setChecked(in.clock.traceLine);
  timeOpt_->button(model_.TimeOption())->setChecked(true);
  EditTraceMaxCtr->setText(QString::number(model_.TraceCount()));
  qty_->button(model_.Quantity())->setChecked(true);
  unit_->button(model_.Unit())->setChecked(true);
  sun_->button(model_.SunChoice())->setChecked(true);
  RadioGroupSunRiseSet->setEnabled(model_.SunRiseSetEnabled());
  EditRealInterval->setValue(model_.WindowLimit());
  StatusLine->clear();
  ShowTime();
}

void TFormTimeParm::ShowTime() {
  EditDate->setText(Q(model_.DateText()));
  EditTime->setText(Q(model_.TimeText()));
}

void TFormTimeParm::SpinUpClick() {
  model_.SpinUp();
  ShowTime();
}

void TFormTimeParm::SpinDownClick() {
  model_.SpinDown();
  ShowTime();
}

void TFormTimeParm::ButtonNowClick() {
  model_.SetNow(clock_.NowUtc());
  ShowTime();
}

void TFormTimeParm::Collect() {
  for (size_t i = 0; i < CheckBoxTrace.size(); ++i) model_.TraceObjects()[i] = CheckBoxTrace[i]->isChecked();
  model_.TraceLine() = CheckBoxTraceLine->isChecked();
  model_.WindowLimit() = EditRealInterval->value();
}

bool TFormTimeParm::OKBtnClick() {
  Collect();
  if (model_.Ok(S(EditDate->text()), S(EditTime->text()))) return true;
  StatusLine->setText(Q(model_.Status()));
  if (model_.Focus() == TimeField::Date) EditDate->setFocus();
  if (model_.Focus() == TimeField::Time) EditTime->setFocus();
  return false;
}

std::optional<TimeParmResult> TFormTimeParm::Execute(const TimeParmInput& in) {
  FormShow(in);
  if (exec() != QDialog::Accepted) return std::nullopt;
  return model_.Result();
}

}  // namespace zib
