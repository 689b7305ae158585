#include "app/forms/form_move_parm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/forms/forms_common.h"

namespace zib {
namespace {

QGroupBox* RadioGroup(QWidget* parent, const char* name, const char* caption, std::initializer_list<const char*> items,
                      QButtonGroup*& group, int columns = 1) {
  auto* box = new QGroupBox(Q(caption), parent);
  box->setObjectName(name);
  auto* grid = new QGridLayout(box);
  group = new QButtonGroup(box);
  int id = 0;
  const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
  for (const char* item : items) {
    auto* b = new QRadioButton(Q(item), box);
    group->addButton(b, id);
    grid->addWidget(b, id % rows, id / rows);
    ++id;
  }
  return box;
}

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength, bool readOnly = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (maxLength > 0) e->setMaxLength(maxLength);
  e->setReadOnly(readOnly);
  return e;
}

QToolButton* Arrow(QWidget* parent, const char* name, Qt::ArrowType type) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setArrowType(type);
  return b;
}

void Check(QButtonGroup* g, int id) {
  if (QAbstractButton* b = g->button(id)) b->setChecked(true);
}

}  // namespace

TMoveParm::TMoveParm(QWidget* parent) : QDialog(parent) {
  setObjectName("MoveParm");
  setWindowTitle(Q(kMoveParmCaption));
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;

  RadioGroupObj = RadioGroup(this, "RadioGroupObj", "導入天体(&O)",
                             {"0. 座標指定", "1. ＢＳＣ", "2. Ｍ", "3. ＮＧＣ", "4. ＩＣ", "5. ＵＧＣ", "6. 彗  星",
                              "7. 小惑星", "8. 惑  星", "9. Hipparcos", "10.GSC-ACT", "［予約より］"},
                             objGroup, 2);
  top->addWidget(RadioGroupObj);

  auto* fields = new QGroupBox(this);
  auto* grid = new QGridLayout(fields);
  EditObjId = Edit(fields, "EditObjId", 16);
  EditDate = Edit(fields, "EditDate", 0, true);
  EditTime = Edit(fields, "EditTime", 0, true);
  EditRA = Edit(fields, "EditRA", 8);
  EditRA->setPlaceholderText(Q("hh:mm.mm"));
  EditDC = Edit(fields, "EditDC", 8);
  EditDC->setPlaceholderText(Q("+dd:dd.d"));
  EditMag = Edit(fields, "EditMag", 0, true);
  EditSize = Edit(fields, "EditSize", 0, true);
  const std::pair<const char*, QLineEdit*> rows[] = {{"番号", EditObjId}, {"日付", EditDate}, {"時刻", EditTime},
                                                     {"赤経", EditRA},    {"赤緯", EditDC},   {"光度", EditMag},
                                                     {"ｻｲｽﾞ", EditSize}};
  int row = 0;
  for (const auto& [label, edit] : rows) {
    grid->addWidget(new QLabel(Q(label), fields), row, 0);
    grid->addWidget(edit, row++, 1);
  }
  top->addWidget(fields);

  auto* right = new QVBoxLayout;
  RadioGroupEpoch = RadioGroup(this, "RadioGroupEpoch", "元期(&E)", {"Ｊ２０００", "視位置"}, epochGroup);
  right->addWidget(RadioGroupEpoch);
  CheckBoxErrorMod = new QCheckBox(Q("エラー補正する"), this);
  CheckBoxErrorMod->setObjectName("CheckBoxErrorMod");
  CheckBoxRsv = new QCheckBox(Q("予約する"), this);
  CheckBoxRsv->setObjectName("CheckBoxRsv");
  CheckBoxMoveCenter = new QCheckBox(Q("画面中央"), this);
  CheckBoxMoveCenter->setObjectName("CheckBoxMoveCenter");
  right->addWidget(CheckBoxErrorMod);
  right->addWidget(CheckBoxRsv);
  right->addWidget(CheckBoxMoveCenter);
  top->addLayout(right);
  root->addLayout(top);

  auto* rsvRow = new QHBoxLayout;
  rsvRow->addWidget(new QLabel(Q("予約天体(&R)"), this));
  ComboBoxRsv = new QComboBox(this);
  ComboBoxRsv->setObjectName("ComboBoxRsv");
  ComboBoxRsv->setMinimumContentsLength(24);
  rsvRow->addWidget(ComboBoxRsv, 1);
  root->addLayout(rsvRow);

  auto* shift = new QHBoxLayout;
  RadioGroupMode = RadioGroup(this, "RadioGroupMode", "導入ﾓｰﾄﾞ(&M)",
                              {"基準位置設定", "相対移動", "基準位置戻る", "新基準とする"}, modeGroup);
  RadioGroupShft1Dir = RadioGroup(this, "RadioGroupShft1Dir", "方向(&D)", {"北", "南", "東", "西"}, dirGroup, 2);
  shift->addWidget(RadioGroupMode);
  shift->addWidget(RadioGroupShft1Dir);
  auto* qty = new QGroupBox(Q("移動量（分角）"), this);
  auto* qg = new QGridLayout(qty);
  EditMoveQtyEW = Edit(qty, "EditMoveQtyEW", 3);
  EditMoveQtyNS = Edit(qty, "EditMoveQtyNS", 3);
  EditShft1Max = Edit(qty, "EditShft1Max", 2);
  CSpinButtonEWUp = Arrow(qty, "CSpinButtonEWUp", Qt::UpArrow);
  CSpinButtonEWDown = Arrow(qty, "CSpinButtonEWDown", Qt::DownArrow);
  CSpinButtonNSUp = Arrow(qty, "CSpinButtonNSUp", Qt::UpArrow);
  CSpinButtonNSDown = Arrow(qty, "CSpinButtonNSDown", Qt::DownArrow);
  CSpinButtonMaxUp = Arrow(qty, "CSpinButtonMaxUp", Qt::UpArrow);
  CSpinButtonMaxDown = Arrow(qty, "CSpinButtonMaxDown", Qt::DownArrow);
  const std::tuple<const char*, QLineEdit*, QToolButton*, QToolButton*> spins[] = {
      {"東西", EditMoveQtyEW, CSpinButtonEWUp, CSpinButtonEWDown},
      {"南北", EditMoveQtyNS, CSpinButtonNSUp, CSpinButtonNSDown},
      {"回数", EditShft1Max, CSpinButtonMaxUp, CSpinButtonMaxDown}};
  row = 0;
  for (const auto& [label, edit, up, down] : spins) {
    qg->addWidget(new QLabel(Q(label), qty), row, 0);
    qg->addWidget(edit, row, 1);
    qg->addWidget(up, row, 2);
    qg->addWidget(down, row, 3);
    ++row;
  }
  shift->addWidget(qty);
  root->addLayout(shift);

  auto* buttons = new QHBoxLayout;
  ButtonSet = new QPushButton(Q("設定"), this);
  ButtonSet->setObjectName("ButtonSet");
  ButtonSet->setDefault(true);
  ButtonNg = new QPushButton(Q("再設定"), this);
  ButtonNg->setObjectName("ButtonNg");
  ButtonOk = new QPushButton(Q("完了"), this);
  ButtonOk->setObjectName("ButtonOk");
  ButtonCancel = new QPushButton(Q("取消し"), this);
  ButtonCancel->setObjectName("ButtonCancel");
  buttons->addStretch();
  for (QPushButton* b : {ButtonSet, ButtonNg, ButtonOk, ButtonCancel}) buttons->addWidget(b);
  root->addLayout(buttons);
  StatusBar = AddStatusLine(this, root);

  connect(objGroup, &QButtonGroup::idClicked, this, [this](int id) { RadioGroupObjClick(id); });
  connect(ComboBoxRsv, &QComboBox::activated, this, [this](int i) { ComboBoxRsvChange(i); });
  connect(ButtonSet, &QPushButton::clicked, this, [this] { ButtonSetClick(set_); });
  connect(ButtonNg, &QPushButton::clicked, this, [this] { ButtonNgClick(); });
  connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CSpinButtonEWUp, &QToolButton::clicked, this, [this] { Spin(&MoveParmModel::SpinQtyEW, +1); });
  connect(CSpinButtonEWDown, &QToolButton::clicked, this, [this] { Spin(&MoveParmModel::SpinQtyEW, -1); });
  connect(CSpinButtonNSUp, &QToolButton::clicked, this, [this] { Spin(&MoveParmModel::SpinQtyNS, +1); });
  connect(CSpinButtonNSDown, &QToolButton::clicked, this, [this] { Spin(&MoveParmModel::SpinQtyNS, -1); });
  connect(CSpinButtonMaxUp, &QToolButton::clicked, this, [this] { Spin(&MoveParmModel::SpinRepeat, +1); });
  connect(CSpinButtonMaxDown, &QToolButton::clicked, this, [this] { Spin(&MoveParmModel::SpinRepeat, -1); });
}

std::optional<MoveParmResult> TMoveParm::Execute(const MoveParmInput& in, const ReservationList& rsv,
                                                 const SetFn& set) {
  set_ = set;
  FormShow(in, rsv);
  if (exec() != QDialog::Accepted) return std::nullopt;
  return model_.Result();
}

void TMoveParm::FormShow(const MoveParmInput& in, const ReservationList& rsv) {
  model_.Show(in, rsv);
  Load();
}

void TMoveParm::Load() {
  loading_ = true;
  const MoveParmModel& m = model_;
  Check(objGroup, m.objKind);
  EditObjId->setText(Q(m.objId));
  EditDate->setText(Q(m.date));
  EditTime->setText(Q(m.time));
  EditRA->setText(Q(m.ra));
  EditDC->setText(Q(m.dc));
  EditMag->setText(Q(m.mag));
  EditSize->setText(Q(m.size));
  Check(epochGroup, m.epochItem);
  CheckBoxErrorMod->setChecked(m.errorModChecked);
  CheckBoxErrorMod->setEnabled(m.errorModEnabled && !m.locked);
  CheckBoxRsv->setChecked(m.rsvChecked);
  CheckBoxRsv->setEnabled(m.rsvEnabled && !m.locked);
  CheckBoxMoveCenter->setChecked(m.moveCenterChecked);
  ComboBoxRsv->clear();
  for (const std::string& e : m.rsvItems) ComboBoxRsv->addItem(Q(e));
  ComboBoxRsv->setCurrentIndex(m.rsvIndex);
  ComboBoxRsv->setEnabled(m.rsvComboEnabled && !m.locked);
  Check(modeGroup, m.mode);
  Check(dirGroup, m.direction);
  EditMoveQtyEW->setText(Q(m.qtyEW));
  EditMoveQtyNS->setText(Q(m.qtyNS));
  EditShft1Max->setText(Q(m.shftMax));

  RadioGroupObj->setEnabled(!m.locked);
  RadioGroupEpoch->setEnabled(m.epochEnabled && !m.locked);
  RadioGroupMode->setEnabled(m.modeEnabled && !m.locked);
  RadioGroupShft1Dir->setEnabled(!m.locked);
  for (QLineEdit* e : {EditObjId, EditRA, EditDC, EditMoveQtyEW, EditMoveQtyNS, EditShft1Max}) e->setReadOnly(m.locked);
  for (QToolButton* b : {CSpinButtonEWUp, CSpinButtonEWDown, CSpinButtonNSUp, CSpinButtonNSDown, CSpinButtonMaxUp,
                         CSpinButtonMaxDown})
    b->setEnabled(!m.locked);
  ButtonSet->setEnabled(m.setEnabled);
  ButtonNg->setEnabled(m.ngEnabled);
  ButtonOk->setEnabled(m.okEnabled);
  StatusBar->setText(Q(m.status));
  loading_ = false;
}

void TMoveParm::Read() {
  MoveParmModel& m = model_;
  m.objKind = objGroup->checkedId() < 0 ? 0 : objGroup->checkedId();
  m.objId = S(EditObjId->text());
  m.date = S(EditDate->text());
  m.time = S(EditTime->text());
  m.ra = S(EditRA->text());
  m.dc = S(EditDC->text());
  m.epochItem = epochGroup->checkedId() == 1 ? 1 : 0;
  m.errorModChecked = CheckBoxErrorMod->isChecked();
  m.rsvChecked = CheckBoxRsv->isChecked();
  m.moveCenterChecked = CheckBoxMoveCenter->isChecked();
  m.mode = modeGroup->checkedId() < 0 ? 0 : modeGroup->checkedId();
  m.direction = dirGroup->checkedId() < 0 ? 0 : dirGroup->checkedId();
  m.qtyEW = S(EditMoveQtyEW->text());
  m.qtyNS = S(EditMoveQtyNS->text());
  m.shftMax = S(EditShft1Max->text());
}

void TMoveParm::RadioGroupObjClick(int kind) {
  if (loading_) return;
  Read();
  model_.ObjKindChanged(kind);
  Load();
}

void TMoveParm::ComboBoxRsvChange(int index) {
  if (loading_) return;
  Read();
  model_.RsvSelected(index);
  Load();
}

bool TMoveParm::ButtonSetClick(const SetFn& set) {
  Read();
  const bool ok = set ? set(model_) : false;
  Load();
  QWidget* focus = nullptr;
  switch (model_.focus) {
    case MoveParmField::kMode: focus = RadioGroupMode; break;
    case MoveParmField::kDate: focus = EditDate; break;
    case MoveParmField::kTime: focus = EditTime; break;
    case MoveParmField::kObjId: focus = EditObjId; break;
    case MoveParmField::kQtyEW: focus = EditMoveQtyEW; break;
    case MoveParmField::kQtyNS: focus = EditMoveQtyNS; break;
    case MoveParmField::kRepeat: focus = EditShft1Max; break;
    case MoveParmField::kRa: focus = EditRA; break;
    case MoveParmField::kDc: focus = EditDC; break;
    case MoveParmField::kNone: break;
  }
  if (focus != nullptr) focus->setFocus();
  return ok;
}

void TMoveParm::ButtonNgClick() {
  Read();
  model_.ButtonNgClick();
  Load();
}

void TMoveParm::ButtonOkClick() {
  if (model_.okEnabled) accept();
}

void TMoveParm::Spin(void (MoveParmModel::*fn)(int), int step) {
  Read();
  (model_.*fn)(step);
  Load();
}

}  // namespace zib
