#include "app/forms/form_sel_obj.h"

#include <QAbstractButton>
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
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/forms/forms_common.h"

namespace zib {

namespace {

template <size_t N>
QGroupBox* RadioGroup(QWidget* parent, const char* name, const char* caption, const std::array<const char*, N>& items,
                      QButtonGroup*& group, int columns = 1) {
  auto* box = new QGroupBox(Q(caption), parent);
  box->setObjectName(name);
  auto* layout = new QGridLayout(box);
  group = new QButtonGroup(box);
  const int rows = (static_cast<int>(N) + columns - 1) / columns;
  for (size_t i = 0; i < N; ++i) {
    auto* b = new QRadioButton(Q(items[i]), box);
    group->addButton(b, static_cast<int>(i));
    layout->addWidget(b, static_cast<int>(i) % rows, static_cast<int>(i) / rows);
  }
  return box;
}

// A read-only number field with its up and down buttons.
QLineEdit* Spin(QWidget* parent, QGridLayout* grid, int row, const char* name, const char* caption,
                QToolButton*& up, QToolButton*& down) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance("0000") + 12);
  up = new QToolButton(parent);
  up->setArrowType(Qt::UpArrow);
  up->setObjectName(QString(name) + "Up");
  down = new QToolButton(parent);
  down->setArrowType(Qt::DownArrow);
  down->setObjectName(QString(name) + "Down");
  grid->addWidget(new QLabel(Q(caption), parent), row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(up, row, 2);
  grid->addWidget(down, row, 3);
  return edit;
}

void Check(QButtonGroup* g, int id) {
  if (QAbstractButton* b = g->button(id)) b->setChecked(true);
}

}  // namespace

TFormSelObj::TFormSelObj(QWidget* parent) : QDialog(parent) {
  setObjectName("FormSelObj");
  setWindowTitle(Q(kSelObjCaption));
  auto* root = new QVBoxLayout(this);

  auto* row1 = new QHBoxLayout;
  RadioGroupMethod = RadioGroup(this, "RadioGroupMethod", "座標系(&M)", kViewMethodCaptions, method);
  RadioGroupScale = RadioGroup(this, "RadioGroupScale", "視界(&S)", kScaleCaptions, scale, 2);
  auto* centre = new QVBoxLayout;
  auto* conBox = new QGroupBox(Q("星座名(&C)"), this);
  auto* conLayout = new QVBoxLayout(conBox);
  ComboBoxConName = new QComboBox(conBox);
  ComboBoxConName->setObjectName("ComboBoxConName");
  conLayout->addWidget(ComboBoxConName);
  RadioGroupMoveOpt = RadioGroup(this, "RadioGroupMoveOpt", "視点移動(&I)", kMoveOptCaptions, moveOpt, 2);
  centre->addWidget(conBox);
  centre->addWidget(RadioGroupMoveOpt);
  row1->addWidget(RadioGroupMethod);
  row1->addWidget(RadioGroupScale);
  row1->addLayout(centre);
  root->addLayout(row1);

  auto* options = new QGroupBox(Q("オプション(&O)"), this);
  auto* og = new QGridLayout(options);
  for (size_t i = 0; i < kSelObjOptions.size(); ++i) {
    auto* c = new QCheckBox(Q(kSelObjOptions[i].caption), options);
    c->setObjectName(QString("CheckBoxOption%1").arg(i));
    CheckBoxOption[i] = c;
    og->addWidget(c, static_cast<int>(i) / 5, static_cast<int>(i) % 5);
    connect(c, &QCheckBox::toggled, this, [this, i](bool on) { model_.SetOption(static_cast<int>(i), on); });
  }
  root->addWidget(options);

  auto* row2 = new QHBoxLayout;
  RadioGroupLang = RadioGroup(this, "RadioGroupLang", "表示指定(&L)", kLangCaptions, lang);
  RadioGroupPrec = RadioGroup(this, "RadioGroupPrec", "計算精度(&P)", kPrecCaptions, prec);
  RadioGroupEpoch = RadioGroup(this, "RadioGroupEpoch", "元期(&E)", kEpochCaptions, epoch);
  RadioGroupFStarCat = RadioGroup(this, "RadioGroupFStarCat", "微光星カタログ(&F)", kFStarCatCaptions, fStarCat);
  row2->addWidget(RadioGroupLang);
  row2->addWidget(RadioGroupPrec);
  row2->addWidget(RadioGroupEpoch);
  row2->addWidget(RadioGroupFStarCat);
  root->addLayout(row2);

  auto* row3 = new QHBoxLayout;
  auto* kinds = new QGroupBox(Q("恒星外表示(&N)"), this);
  auto* kg = new QGridLayout(kinds);
  for (size_t i = 0; i < kSelObjKinds.size(); ++i) {
    auto* c = new QCheckBox(Q(kSelObjKinds[i].caption), kinds);
    c->setObjectName(QString("CheckBoxKind%1").arg(i));
    CheckBoxKind[i] = c;
    kg->addWidget(c, static_cast<int>(i) / 3, static_cast<int>(i) % 3);
    connect(c, &QCheckBox::toggled, this, [this, i](bool on) { model_.SetKind(static_cast<int>(i), on); });
  }
  row3->addWidget(kinds);
  auto* numbers = new QWidget(this);
  auto* ng = new QGridLayout(numbers);
  QToolButton *sizeUp, *sizeDown, *etcUp, *etcDown, *starUp, *starDown;
  EditEtcSize = Spin(numbers, ng, 0, "EditEtcSize", "ｻｲｽﾞ", sizeUp, sizeDown);
  EditEtcMag = Spin(numbers, ng, 1, "EditEtcMag", "恒星外", etcUp, etcDown);
  EditStarMag = Spin(numbers, ng, 2, "EditStarMag", "恒　星", starUp, starDown);
  row3->addWidget(numbers);
  root->addLayout(row3);

  auto [ok, cancel] = AddOkCancelRow(this, root, "設定", "取消");

  connect(method, &QButtonGroup::idClicked, this, &TFormSelObj::RadioGroupMethodClick);
  connect(lang, &QButtonGroup::idClicked, this, &TFormSelObj::RadioGroupLangClick);
  connect(scale, &QButtonGroup::idClicked, this, [this](int id) { model_.SetScale(id); });
  connect(moveOpt, &QButtonGroup::idClicked, this, [this](int id) { model_.SetMoveOption(id); });
  connect(prec, &QButtonGroup::idClicked, this, [this](int id) { model_.SetPrec(id); });
  connect(epoch, &QButtonGroup::idClicked, this, [this](int id) { model_.SetEpoch(id); });
  connect(fStarCat, &QButtonGroup::idClicked, this, [this](int id) { model_.SetFStarCat(id); });
  connect(ComboBoxConName, &QComboBox::currentIndexChanged, this, [this](int row) { model_.SetConNameRow(row); });
  connect(sizeUp, &QToolButton::clicked, this, &TFormSelObj::EtcSizeUpClick);
  connect(sizeDown, &QToolButton::clicked, this, &TFormSelObj::EtcSizeDownClick);
  connect(etcUp, &QToolButton::clicked, this, &TFormSelObj::EtcMagUpClick);
  connect(etcDown, &QToolButton::clicked, this, &TFormSelObj::EtcMagDownClick);
  connect(starUp, &QToolButton::clicked, this, &TFormSelObj::StarMagUpClick);
  connect(starDown, &QToolButton::clicked, this, &TFormSelObj::StarMagDownClick);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSelObj::FormShow(const SelObjInput& in) {
  model_.Show(in);
  Check(method, model_.Method());
  Check(scale, model_.Scale());
  Check(moveOpt, model_.MoveOption());
  Check(lang, model_.Lang());
  Check(prec, model_.Prec());
  Check(epoch, model_.Epoch());
  Check(fStarCat, model_.FStarCat());
  for (size_t i = 0; i < CheckBoxOption.size(); ++i) {
    const QSignalBlocker block(CheckBoxOption[i]);
    CheckBoxOption[i]->setChecked(model_.Option(static_cast<int>(i)));
  }
  for (size_t i = 0; i < CheckBoxKind.size(); ++i) {
    const QSignalBlocker block(CheckBoxKind[i]);
    CheckBoxKind[i]->setChecked(model_.Kind(static_cast<int>(i)));
  }
  RadioGroupMethod->setEnabled(model_.MethodEnabled());
  ShowConNames();
  ShowNumbers();
  ShowEnabling();
}

void TFormSelObj::ShowEnabling() {
  const bool equatorial = model_.EquatorialControlsEnabled();
  ComboBoxConName->setEnabled(equatorial);
  RadioGroupScale->setEnabled(equatorial);
  RadioGroupMoveOpt->setEnabled(equatorial);
  for (size_t i = 0; i < CheckBoxOption.size(); ++i)
    CheckBoxOption[i]->setEnabled(model_.OptionEnabled(static_cast<int>(i)));
}

void TFormSelObj::ShowConNames() {
  const QSignalBlocker block(ComboBoxConName);
  ComboBoxConName->clear();
  for (const ConstellationItem& item : model_.ConNames()) ComboBoxConName->addItem(Q(item.label));
  ComboBoxConName->setCurrentIndex(model_.ConNameRow());
}

void TFormSelObj::ShowNumbers() {
  EditEtcSize->setText(QString::number(model_.EtcSize()));
  EditEtcMag->setText(QString::number(model_.EtcMag()));
  EditStarMag->setText(QString::number(model_.StarMag()));
}

void TFormSelObj::RadioGroupMethodClick(int mode) {
  model_.SetMethod(mode);
  Check(method, model_.Method());
  if (model_.EquatorialControlsEnabled()) ShowConNames();
  ShowEnabling();
}

void TFormSelObj::RadioGroupLangClick(int id) {
  model_.SetLang(id);
  Check(lang, model_.Lang());
  ShowConNames();
}

void TFormSelObj::EtcMagUpClick() {
  model_.EtcMagUp();
  ShowNumbers();
}
void TFormSelObj::EtcMagDownClick() {
  model_.EtcMagDown();
  ShowNumbers();
}
void TFormSelObj::StarMagUpClick() {
  model_.StarMagUp();
  ShowNumbers();
}
void TFormSelObj::StarMagDownClick() {
  model_.StarMagDown();
  ShowNumbers();
}
void TFormSelObj::EtcSizeUpClick() {
  model_.EtcSizeUp();
  ShowNumbers();
}
void TFormSelObj::EtcSizeDownClick() {
  model_.EtcSizeDown();
  ShowNumbers();
}

std::optional<ChartContentResult> TFormSelObj::Execute(const SelObjInput& in) {
  FormShow(in);
  if (exec() != QDialog::Accepted) return std::nullopt;
  return model_.Accept();
}

}  // namespace zib
