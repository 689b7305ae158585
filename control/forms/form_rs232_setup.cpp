#include "control/forms/form_rs232_setup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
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
#include <utility>

namespace zib {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const char* s) { return QString::fromUtf8(s); }
std::string S(const QString& s) { return s.toStdString(); }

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

template <size_t N>
QComboBox* List(QWidget* parent, const char* name, const std::array<const char*, N>& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (const char* item : items) c->addItem(Q(item));
  return c;
}

QLineEdit* Edit(QWidget* parent, const char* name, int chars, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(readOnly);
  e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(chars + 1, QChar('0'))) + 12);
  return e;
}

QToolButton* SpinButton(QWidget* parent, const QString& name, Qt::ArrowType arrow) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setArrowType(arrow);
  return b;
}

void Check(QButtonGroup* g, int id) {
  const QSignalBlocker block(g);
  if (QAbstractButton* b = g->button(id)) b->setChecked(true);
}

void SetText(QLineEdit* e, const std::string& text) {
  const QSignalBlocker block(e);
  if (e->text() != Q(text)) e->setText(Q(text));
}

void Select(QComboBox* c, int index) {
  const QSignalBlocker block(c);
  c->setCurrentIndex(index);
}

}  // namespace

TRs232Setup::TRs232Setup(QWidget* parent, PortLister listPorts) : QDialog(parent), listPorts_(std::move(listPorts)) {
  setObjectName("Rs232Setup");
  setWindowTitle(Q(kRs232SetupCaption));
  auto* root = new QVBoxLayout(this);

  // Controller, mount and the choices of a slew.
  auto* row1 = new QHBoxLayout;
  RadioGroupTarget = RadioGroup(this, "RadioGroupTarget", "望遠鏡(&O)", kTargetCaptions, target);
  RadioGroupMount = RadioGroup(this, "RadioGroupMount", "架台(&M)", kMountCaptions, mount);
  RadioGroupSpeed = RadioGroup(this, "RadioGroupSpeed", "導入速度(&S)", kSpeedCaptions, speed);
  RadioGroupScopePos = RadioGroup(this, "RadioGroupScopePos", "鏡筒位置(&P)", kScopePosCaptions, scopePos);
  RadioGroupScopeDir = RadioGroup(this, "RadioGroupScopeDir", "鏡筒方向(&D)", kScopeDirCaptions, scopeDir);
  for (QGroupBox* g : {RadioGroupTarget, RadioGroupMount, RadioGroupSpeed, RadioGroupScopePos, RadioGroupScopeDir})
    row1->addWidget(g);
  root->addLayout(row1);

  // The motors: steps per turn, slow-down, direction.
  auto* row2 = new QHBoxLayout;
  auto* motors = new QWidget(this);
  auto* mg = new QGridLayout(motors);
  mg->setContentsMargins(0, 0, 0, 0);
  LabelAxisRA = new QLabel(motors);
  LabelAxisRA->setObjectName("LabelAxisRA");
  LabelAxisDC = new QLabel(motors);
  LabelAxisDC->setObjectName("LabelAxisDC");
  EditCycleStepRA = Edit(motors, "EditCycleStepRA", 10, false);
  EditCycleStepDC = Edit(motors, "EditCycleStepDC", 10, false);
  EditSlowDownRA = Edit(motors, "EditSlowDownRA", kSlowDownMaxLen, false);
  EditSlowDownDC = Edit(motors, "EditSlowDownDC", kSlowDownMaxLen, false);
  for (QLineEdit* e : {EditSlowDownRA, EditSlowDownDC}) e->setMaxLength(kSlowDownMaxLen);
  mg->addWidget(new QLabel(Q("周回ステップ数"), motors), 0, 1);
  mg->addWidget(new QLabel(Q("スローダウン"), motors), 0, 2);
  mg->addWidget(new QLabel(Q("（分角）"), motors), 0, 3);
  mg->addWidget(LabelAxisRA, 1, 0);
  mg->addWidget(EditCycleStepRA, 1, 1);
  mg->addWidget(EditSlowDownRA, 1, 2);
  mg->addWidget(LabelAxisDC, 2, 0);
  mg->addWidget(EditCycleStepDC, 2, 1);
  mg->addWidget(EditSlowDownDC, 2, 2);
  row2->addWidget(motors);
  GroupBoxMotorRev = new QGroupBox(Q("モーター反転(&M)"), this);
  GroupBoxMotorRev->setObjectName("GroupBoxMotorRev");
  auto* rv = new QVBoxLayout(GroupBoxMotorRev);
  CheckBoxRevRA = new QCheckBox(GroupBoxMotorRev);
  CheckBoxRevRA->setObjectName("CheckBoxRevRA");
  CheckBoxRevDC = new QCheckBox(GroupBoxMotorRev);
  CheckBoxRevDC->setObjectName("CheckBoxRevDC");
  rv->addWidget(CheckBoxRevRA);
  rv->addWidget(CheckBoxRevDC);
  row2->addWidget(GroupBoxMotorRev);
  root->addLayout(row2);

  // Field circle, warning and stop limits with their spins.
  auto* row3 = new QHBoxLayout;
  auto* limits = new QWidget(this);
  auto* lg = new QGridLayout(limits);
  lg->setContentsMargins(0, 0, 0, 0);
  EditScopeScale = Edit(limits, "EditScopeScale", 4, true);
  EditAlarm = Edit(limits, "EditAlarm", 4, true);
  EditHA = Edit(limits, "EditHA", 4, true);
  CSpinButtonScopeScaleUp = SpinButton(limits, "CSpinButtonScopeScaleUp", Qt::UpArrow);
  CSpinButtonScopeScaleDown = SpinButton(limits, "CSpinButtonScopeScaleDown", Qt::DownArrow);
  CSpinButtonAlarmUp = SpinButton(limits, "CSpinButtonAlarmUp", Qt::UpArrow);
  CSpinButtonAlarmDown = SpinButton(limits, "CSpinButtonAlarmDown", Qt::DownArrow);
  CSpinButtonHAUp = SpinButton(limits, "CSpinButtonHAUp", Qt::UpArrow);
  CSpinButtonHADown = SpinButton(limits, "CSpinButtonHADown", Qt::DownArrow);
  LabelAlarm = new QLabel(limits);
  LabelAlarm->setObjectName("LabelAlarm");
  LabelHA = new QLabel(limits);
  LabelHA->setObjectName("LabelHA");
  LabelHAUnit = new QLabel(limits);
  LabelHAUnit->setObjectName("LabelHAUnit");
  auto* scaleLabel = new QLabel(Q("視野円(&Y)"), limits);
  scaleLabel->setBuddy(EditScopeScale);
  auto* alarmLabel = new QLabel(Q("警告(&W)"), limits);
  alarmLabel->setBuddy(EditAlarm);
  auto* haLabel = new QLabel(Q("運転停止(&T)"), limits);
  haLabel->setBuddy(EditHA);
  lg->addWidget(scaleLabel, 0, 0);
  lg->addWidget(EditScopeScale, 0, 2);
  lg->addWidget(CSpinButtonScopeScaleUp, 0, 3);
  lg->addWidget(CSpinButtonScopeScaleDown, 0, 4);
  lg->addWidget(new QLabel(Q("分角"), limits), 0, 5);
  lg->addWidget(alarmLabel, 1, 0);
  lg->addWidget(LabelAlarm, 1, 1);
  lg->addWidget(EditAlarm, 1, 2);
  lg->addWidget(CSpinButtonAlarmUp, 1, 3);
  lg->addWidget(CSpinButtonAlarmDown, 1, 4);
  lg->addWidget(new QLabel(Q("度"), limits), 1, 5);
  lg->addWidget(haLabel, 2, 0);
  lg->addWidget(LabelHA, 2, 1);
  lg->addWidget(EditHA, 2, 2);
  lg->addWidget(CSpinButtonHAUp, 2, 3);
  lg->addWidget(CSpinButtonHADown, 2, 4);
  lg->addWidget(LabelHAUnit, 2, 5);
  row3->addWidget(limits);
  RadioGroupCorrDrvSpd = RadioGroup(this, "RadioGroupCorrDrvSpd", "補正導入の速度(&H)", kCorrDrvSpdCaptions, corrDrvSpd);
  RadioGroupPassZenith = RadioGroup(this, "RadioGroupPassZenith", "天頂越え導入(&Z)", kPassZenithCaptions, passZenith);
  row3->addWidget(RadioGroupCorrDrvSpd);
  row3->addWidget(RadioGroupPassZenith);
  auto* flags = new QVBoxLayout;
  CheckBoxSimulMode = new QCheckBox(Q("導入エラーテスト(&T)"), this);
  CheckBoxSimulMode->setObjectName("CheckBoxSimulMode");
  CheckBoxIsLogging = new QCheckBox(Q("通信ログを取得(&G)"), this);
  CheckBoxIsLogging->setObjectName("CheckBoxIsLogging");
  flags->addWidget(CheckBoxSimulMode);
  flags->addWidget(CheckBoxIsLogging);
  row3->addLayout(flags);
  root->addLayout(row3);

  // The serial line.
  auto* line = new QGroupBox(Q("通信ポート(&C)"), this);
  line->setObjectName("GroupBoxComm");
  auto* cg = new QGridLayout(line);
  ComboBoxPort = new QComboBox(line);
  ComboBoxPort->setObjectName("ComboBoxPort");
  ComboBoxPort->setEditable(true);
  ComboBoxPort->setInsertPolicy(QComboBox::NoInsert);
  ComboBoxPort->setMinimumContentsLength(24);
  ComboBoxBaud = List(line, "ComboBoxBaud", kBaudCaptions);
  ComboBoxDataBits = List(line, "ComboBoxDataBits", kDataBitsCaptions);
  ComboBoxParity = List(line, "ComboBoxParity", kParityCaptions);
  ComboBoxStopBits = List(line, "ComboBoxStopBits", kStopBitsCaptions);
  ComboBoxFlow = List(line, "ComboBoxFlow", kFlowCaptions);
  cg->addWidget(new QLabel(Q("ポート"), line), 0, 0);
  cg->addWidget(ComboBoxPort, 0, 1, 1, 5);
  const std::pair<const char*, QComboBox*> lists[] = {{"ボーレート", ComboBoxBaud},
                                                      {"データビット", ComboBoxDataBits},
                                                      {"パリティ", ComboBoxParity},
                                                      {"ストップビット", ComboBoxStopBits},
                                                      {"フロー制御", ComboBoxFlow}};
  int col = 0;
  for (const auto& [caption, combo] : lists) {
    cg->addWidget(new QLabel(Q(caption), line), 1, col);
    cg->addWidget(combo, 2, col);
    ++col;
  }
  root->addWidget(line);

  auto* buttons = new QHBoxLayout;
  OKBtn = new QPushButton(Q("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(Q("キャンセル"), this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  root->addLayout(buttons);

  StatusLine = new QLabel(this);
  StatusLine->setObjectName("StatusBar");
  StatusLine->setFrameShape(QFrame::Panel);
  StatusLine->setFrameShadow(QFrame::Sunken);
  StatusLine->setMinimumHeight(fontMetrics().height() + 6);
  root->addWidget(StatusLine);

  connect(target, &QButtonGroup::idClicked, this, &TRs232Setup::RadioGroupTargetClick);
  connect(mount, &QButtonGroup::idClicked, this, &TRs232Setup::RadioGroupMountClick);
  auto choice = [this](QButtonGroup* g, void (RS232SetupModel::*set)(int)) {
    connect(g, &QButtonGroup::idClicked, this, [this, set](int id) {
      (model_.*set)(id);
      ShowAll();
    });
  };
  choice(speed, &RS232SetupModel::SetSpeed);
  choice(scopePos, &RS232SetupModel::SetScopePos);
  choice(scopeDir, &RS232SetupModel::SetScopeDir);
  choice(corrDrvSpd, &RS232SetupModel::SetCorrDrvSpd);
  connect(CheckBoxRevRA, &QCheckBox::toggled, this, [this](bool on) { model_.SetRevRA(on); });
  connect(CheckBoxRevDC, &QCheckBox::toggled, this, [this](bool on) { model_.SetRevDC(on); });
  auto text = [this](QLineEdit* e, void (RS232SetupModel::*set)(std::string)) {
    connect(e, &QLineEdit::textChanged, this, [this, set](const QString& t) { (model_.*set)(S(t)); });
  };
  text(EditCycleStepRA, &RS232SetupModel::SetCycleStepRAText);
  text(EditCycleStepDC, &RS232SetupModel::SetCycleStepDCText);
  text(EditSlowDownRA, &RS232SetupModel::SetSlowDownRAText);
  text(EditSlowDownDC, &RS232SetupModel::SetSlowDownDCText);
  connect(ComboBoxPort, &QComboBox::editTextChanged, this, [this](const QString& t) { model_.SetPortText(S(t)); });
  auto index = [this](QComboBox* c, void (RS232SetupModel::*set)(int)) {
    connect(c, &QComboBox::currentIndexChanged, this, [this, set](int i) { (model_.*set)(i); });
  };
  index(ComboBoxBaud, &RS232SetupModel::SetBaudIndex);
  index(ComboBoxDataBits, &RS232SetupModel::SetDataBitsIndex);
  index(ComboBoxParity, &RS232SetupModel::SetParityIndex);
  index(ComboBoxStopBits, &RS232SetupModel::SetStopBitsIndex);
  index(ComboBoxFlow, &RS232SetupModel::SetFlowIndex);
  connect(CSpinButtonScopeScaleUp, &QToolButton::clicked, this, &TRs232Setup::CSpinButtonScopeScaleUpClick);
  connect(CSpinButtonScopeScaleDown, &QToolButton::clicked, this, &TRs232Setup::CSpinButtonScopeScaleDownClick);
  connect(CSpinButtonAlarmUp, &QToolButton::clicked, this, &TRs232Setup::CSpinButtonAlarmUpClick);
  connect(CSpinButtonAlarmDown, &QToolButton::clicked, this, &TRs232Setup::CSpinButtonAlarmDownClick);
  connect(CSpinButtonHAUp, &QToolButton::clicked, this, &TRs232Setup::CSpinButtonHAUpClick);
  connect(CSpinButtonHADown, &QToolButton::clicked, this, &TRs232Setup::CSpinButtonHADownClick);
  connect(OKBtn, &QPushButton::clicked, this, &TRs232Setup::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  ShowAll();
}

void TRs232Setup::ShowAll() {
  const Rs232Layout& l = model_.Layout();
  const Rs232Texts& t = model_.Texts();
  Check(target, model_.Target());
  Check(mount, model_.Mount());
  Check(speed, model_.Speed());
  Check(scopePos, model_.ScopePos());
  Check(scopeDir, model_.ScopeDir());
  Check(corrDrvSpd, model_.CorrDrvSpd());
  Check(passZenith, model_.PassZenith());
  for (auto [box, on] : {std::pair{CheckBoxRevRA, model_.RevRA()}, std::pair{CheckBoxRevDC, model_.RevDC()},
                         std::pair{CheckBoxSimulMode, model_.SimulMode()}, std::pair{CheckBoxIsLogging, model_.Logging()}}) {
    const QSignalBlocker block(box);
    box->setChecked(on);
  }
  SetText(EditCycleStepRA, t.cycleStepRA);
  SetText(EditCycleStepDC, t.cycleStepDC);
  SetText(EditSlowDownRA, t.slowDownRA);
  SetText(EditSlowDownDC, t.slowDownDC);
  SetText(EditScopeScale, t.scopeScale);
  SetText(EditAlarm, t.alarm);
  SetText(EditHA, t.stop);

  {
    const QSignalBlocker block(ComboBoxPort);
    ComboBoxPort->clear();
    for (const std::string& p : model_.Ports()) ComboBoxPort->addItem(Q(p));
    ComboBoxPort->setEditText(Q(t.port));
  }
  const ConnSettings& c = model_.Conn();
  Select(ComboBoxBaud, c.baudIndex);
  Select(ComboBoxDataBits, c.dataBitsIndex);
  Select(ComboBoxParity, c.parityIndex);
  Select(ComboBoxStopBits, c.stopBitsIndex);
  Select(ComboBoxFlow, c.flowIndex);

  LabelAxisRA->setText(Q(l.revRACaption));
  LabelAxisDC->setText(Q(l.revDCCaption));
  CheckBoxRevRA->setText(Q(l.revRACaption));
  CheckBoxRevDC->setText(Q(l.revDCCaption));
  LabelAlarm->setText(Q(l.alarmCaption));
  LabelHA->setText(Q(l.stopCaption));
  LabelHAUnit->setText(Q(l.stopUnit));

  RadioGroupTarget->setEnabled(l.targetEnabled);
  RadioGroupMount->setEnabled(l.mountEnabled);
  RadioGroupSpeed->setEnabled(l.speedEnabled);
  RadioGroupScopePos->setEnabled(l.scopePosEnabled);
  GroupBoxMotorRev->setEnabled(l.motorRevEnabled);
  EditCycleStepRA->setEnabled(l.cycleStepEnabled);
  EditCycleStepDC->setEnabled(l.cycleStepEnabled);
  EditSlowDownRA->setEnabled(l.slowDownEnabled);
  EditSlowDownDC->setEnabled(l.slowDownEnabled);
  RadioGroupCorrDrvSpd->setEnabled(l.corrDrvSpdEnabled);
  RadioGroupPassZenith->setEnabled(l.passZenithEnabled);
  CSpinButtonAlarmUp->setEnabled(l.alarmSpinEnabled);
  CSpinButtonAlarmDown->setEnabled(l.alarmSpinEnabled);
  CSpinButtonHAUp->setEnabled(l.stopSpinEnabled);
  CSpinButtonHADown->setEnabled(l.stopSpinEnabled);
  RadioGroupPassZenith->setVisible(l.passZenithVisible);
  CheckBoxSimulMode->setVisible(l.simulModeVisible);
  CheckBoxIsLogging->setVisible(l.loggingVisible);
}

void TRs232Setup::FormShow(const Rs232SetupInput& in) {
  model_.FormShow(in, listPorts_ ? listPorts_() : std::vector<std::string>{});
  ShowAll();
  StatusLine->clear();
}

void TRs232Setup::RadioGroupTargetClick(int id) {
  model_.RadioGroupTargetClick(id);
  ShowAll();
}

void TRs232Setup::RadioGroupMountClick(int id) {
  model_.RadioGroupMountClick(id);
  ShowAll();
}

void TRs232Setup::CSpinButtonScopeScaleUpClick() {
  model_.ScopeScaleUp();
  ShowAll();
}
void TRs232Setup::CSpinButtonScopeScaleDownClick() {
  model_.ScopeScaleDown();
  ShowAll();
}
void TRs232Setup::CSpinButtonAlarmUpClick() {
  model_.AlarmUp();
  ShowAll();
}
void TRs232Setup::CSpinButtonAlarmDownClick() {
  model_.AlarmDown();
  ShowAll();
}
void TRs232Setup::CSpinButtonHAUpClick() {
  model_.StopUp();
  ShowAll();
}
void TRs232Setup::CSpinButtonHADownClick() {
  model_.StopDown();
  ShowAll();
}

QLineEdit* TRs232Setup::Field(Rs232Field f) const {
  switch (f) {
    case Rs232Field::Port: return ComboBoxPort->lineEdit();
    case Rs232Field::CycleStepRA: return EditCycleStepRA;
    case Rs232Field::CycleStepDC: return EditCycleStepDC;
    case Rs232Field::SlowDownRA: return EditSlowDownRA;
    case Rs232Field::SlowDownDC: return EditSlowDownDC;
    case Rs232Field::None: break;
  }
  return nullptr;
}

void TRs232Setup::ShowFailure() {
  StatusLine->setText(Q(model_.Status()));
  if (QLineEdit* e = Field(model_.Focus())) {
    // The port's edit hands its focus to its combo box.
    if (model_.Focus() == Rs232Field::Port) ComboBoxPort->setFocus();
    else e->setFocus();
    e->selectAll();
  }
}

bool TRs232Setup::OKBtnClick() {
  if (!model_.OKBtnClick()) {
    ShowFailure();
    return false;
  }
  StatusLine->clear();
  accept();
  return true;
}

std::optional<ConnectRequest> TRs232Setup::Run(const Rs232SetupInput& in) {
  FormShow(in);
  if (exec() != QDialog::Accepted) return std::nullopt;
  return model_.Result();
}

}  // namespace zib
