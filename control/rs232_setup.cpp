#include "control/rs232_setup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/registry_key.h"

namespace zib {

namespace {

// A stored choice outside its group (a hand-edited store) is shown, and
// taken on OK, as the group's default.
int32_t Choice(int32_t v, size_t count, int32_t fallback) {
  return v >= 0 && static_cast<size_t>(v) < count ? v : fallback;
}

std::string IntText(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

std::string SignedText(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%+d", v);
  return buf;
}

std::string HoursText(int32_t tenths) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", tenths * 0.1);
  return buf;
}

std::string Trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Longest port text the settings hold.
constexpr size_t kPortTextMax = 127;

}  // namespace

ConnSettings ControllerPreset(int target, const ConnSettings& current) {
  ConnSettings c = current;
  switch (target) {
    case kScopeLx200:
    case kScopeEDave2:
      c.baudIndex = 6;  // 9600
      c.parityIndex = 0;
      break;
    case kScopeTemma:
      c.baudIndex = 8;    // 19200
      c.parityIndex = 1;  // Even
      break;
    default:
      return current;
  }
  c.dataBitsIndex = 1;  // 8
  c.stopBitsIndex = 0;  // 1
  c.flowIndex = 2;      // none
  return c;
}

std::string ProposedPort(const std::string& chosen, const std::vector<std::string>& ports) {
  if (!chosen.empty()) return chosen;
  if (!ports.empty()) return ports.front();
  return kFallbackPort;
}

bool ParseDigits(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    if (n > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(n);
  return true;
}

RS232SetupModel::RS232SetupModel() {
  conn_ = ConnSettings{};
  conn_.baudIndex = 6;
  conn_.dataBitsIndex = 1;
  conn_.parityIndex = 0;
  conn_.stopBitsIndex = 0;
  conn_.flowIndex = 2;
  presetFor_ = kScopeEDave2;  // these are the E-DAVE2's values
  ApplyLayout();
}

void RS232SetupModel::FormShow(const Rs232SetupInput& in, const std::vector<std::string>& ports) {
  const ControllerSettings defaults;
  ctl_ = in.ctl;
  ctl_.TargetScope = Choice(ctl_.TargetScope, kTargetCaptions.size(), defaults.TargetScope);
  ctl_.MountId = Choice(ctl_.MountId, kMountCaptions.size(), defaults.MountId);
  ctl_.MotorSpeed = Choice(ctl_.MotorSpeed, kSpeedCaptions.size(), defaults.MotorSpeed);
  ctl_.ScopePos = Choice(ctl_.ScopePos, kScopePosCaptions.size(), defaults.ScopePos);
  ctl_.ScopeDir = Choice(ctl_.ScopeDir, kScopeDirCaptions.size(), defaults.ScopeDir);
  ctl_.CorrDrvSpd = Choice(ctl_.CorrDrvSpd, kCorrDrvSpdCaptions.size(), defaults.CorrDrvSpd);
  stored_ = ctl_;

  const bool dave = ctl_.TargetScope == kScopeEDave2;
  if (ctl_.TargetScope != presetFor_) {
    conn_ = ControllerPreset(ctl_.TargetScope, conn_);
    presetFor_ = ctl_.TargetScope;
  }
  if (!dave) ctl_.MountId = kMountGermanEq;
  if (ctl_.MountId != kMountGermanEq) ctl_.ScopePos = 0;

  ports_ = ports;
  texts_ = Rs232Texts{};
  texts_.port = ProposedPort(in.portName, ports);
  if (dave) {
    texts_.cycleStepRA = IntText(ctl_.CycleStepRA);
    texts_.cycleStepDC = IntText(ctl_.CycleStepDC);
  }
  texts_.slowDownRA = IntText(ctl_.SlowDownRA);
  texts_.slowDownDC = IntText(ctl_.SlowDownDC);
  ShowScopeScale();
  ShowMountValues();
  simulMode_ = false;
  logging_ = false;
  ApplyLayout();
  status_.clear();
  focus_ = Rs232Field::None;
}

void RS232SetupModel::ShowScopeScale() { texts_.scopeScale = IntText(ctl_.ScopeScale); }

void RS232SetupModel::ShowMountValues() {
  if (ctl_.MountId == kMountAltAz) {
    texts_.alarm = IntText(ctl_.AltAlarm);
    texts_.stop = IntText(ctl_.SafeStopAlt);
  } else {
    texts_.alarm = IntText(ctl_.DCAlarm);
    texts_.stop = HoursText(ctl_.SafeStopHA);
  }
}

void RS232SetupModel::ApplyLayout() {
  const bool dave = ctl_.TargetScope == kScopeEDave2;
  const bool altaz = ctl_.MountId == kMountAltAz;
  Rs232Layout l;
  if (altaz) {
    l.revRACaption = "方位方向";
    l.revDCCaption = "高度方向";
    l.stopCaption = "高度";
    l.stopUnit = "度";
    l.alarmCaption = "高度";
  }
  l.mountEnabled = dave;
  l.speedEnabled = dave;
  l.motorRevEnabled = dave;
  l.cycleStepEnabled = dave;
  l.scopePosEnabled = dave && ctl_.MountId == kMountGermanEq;
  l.slowDownEnabled = dave && !altaz;
  l.corrDrvSpdEnabled = dave && altaz;
  l.passZenithEnabled = dave && altaz;
  l.alarmSpinEnabled = dave && ctl_.MountId != kMountGermanEq;
  l.stopSpinEnabled = true;
  layout_ = l;
  if (dave && altaz) {
    texts_.slowDownRA.clear();
    texts_.slowDownDC.clear();
  }
}

void RS232SetupModel::SetBaudIndex(int i) {
  if (i >= 0 && i < kBaudRateCount) conn_.baudIndex = i;
}
void RS232SetupModel::SetDataBitsIndex(int i) {
  if (i >= 0 && static_cast<size_t>(i) < kDataBitsCaptions.size()) conn_.dataBitsIndex = i;
}
void RS232SetupModel::SetParityIndex(int i) {
  if (i >= 0 && static_cast<size_t>(i) < kParityCaptions.size()) conn_.parityIndex = i;
}
void RS232SetupModel::SetStopBitsIndex(int i) {
  if (i >= 0 && static_cast<size_t>(i) < kStopBitsCaptions.size()) conn_.stopBitsIndex = i;
}
void RS232SetupModel::SetFlowIndex(int i) {
  if (i >= 0 && static_cast<size_t>(i) < kFlowCaptions.size()) conn_.flowIndex = i;
}

void RS232SetupModel::SetSpeed(int v) {
  if (layout_.speedEnabled && v >= 0 && static_cast<size_t>(v) < kSpeedCaptions.size()) ctl_.MotorSpeed = v;
}
void RS232SetupModel::SetScopePos(int v) {
  if (layout_.scopePosEnabled && v >= 0 && static_cast<size_t>(v) < kScopePosCaptions.size()) ctl_.ScopePos = v;
}
void RS232SetupModel::SetScopeDir(int v) {
  if (v >= 0 && static_cast<size_t>(v) < kScopeDirCaptions.size()) ctl_.ScopeDir = v;
}
void RS232SetupModel::SetCorrDrvSpd(int v) {
  if (layout_.corrDrvSpdEnabled && v >= 0 && static_cast<size_t>(v) < kCorrDrvSpdCaptions.size())
    ctl_.CorrDrvSpd = v;
}

void RS232SetupModel::RadioGroupTargetClick(int target) {
  if (target < 0 || static_cast<size_t>(target) >= kTargetCaptions.size()) return;
  const bool wasAltAz = ctl_.MountId == kMountAltAz;
  ctl_.TargetScope = target;
  conn_ = ControllerPreset(target, conn_);
  presetFor_ = target;
  if (target == kScopeEDave2) {
    // Back to the E-DAVE2: the edits that the other controllers left empty
    // show the stored values again.
    if (texts_.cycleStepRA.empty()) texts_.cycleStepRA = IntText(stored_.CycleStepRA);
    if (texts_.cycleStepDC.empty()) texts_.cycleStepDC = IntText(stored_.CycleStepDC);
  } else {
    texts_.cycleStepRA.clear();
    texts_.cycleStepDC.clear();
    ctl_.MountId = kMountGermanEq;
  }
  if (wasAltAz && ctl_.MountId != kMountAltAz) {
    texts_.slowDownRA = IntText(stored_.SlowDownRA);
    texts_.slowDownDC = IntText(stored_.SlowDownDC);
    ShowMountValues();
  }
  ApplyLayout();
}

void RS232SetupModel::RadioGroupMountClick(int mount) {
  if (!layout_.mountEnabled || mount < 0 || static_cast<size_t>(mount) >= kMountCaptions.size()) return;
  const bool wasAltAz = ctl_.MountId == kMountAltAz;
  ctl_.MountId = mount;
  if (mount != kMountGermanEq) ctl_.ScopePos = 0;
  const bool altaz = mount == kMountAltAz;
  if (wasAltAz != altaz) ShowMountValues();
  if (wasAltAz && !altaz) {
    // The slow-down edits were emptied for the altazimuth mount.
    texts_.slowDownRA = IntText(stored_.SlowDownRA);
    texts_.slowDownDC = IntText(stored_.SlowDownDC);
  }
  ApplyLayout();
}

void RS232SetupModel::ScopeScaleUp() {
  ctl_.ScopeScale = std::clamp(ctl_.ScopeScale + kScopeScaleStep, kScopeScaleMin, kScopeScaleMax);
  ShowScopeScale();
}

void RS232SetupModel::ScopeScaleDown() {
  ctl_.ScopeScale = std::clamp(ctl_.ScopeScale - kScopeScaleStep, kScopeScaleMin, kScopeScaleMax);
  ShowScopeScale();
}

void RS232SetupModel::AlarmUp() {
  if (!layout_.alarmSpinEnabled) return;
  if (ctl_.MountId == kMountAltAz) {
    ctl_.AltAlarm = std::clamp(ctl_.AltAlarm + 1, kAltAlarmMin, kAltAlarmMax);
    texts_.alarm = IntText(ctl_.AltAlarm);
  } else {
    ctl_.DCAlarm = std::clamp(ctl_.DCAlarm + 1, kDCAlarmMin, kDCAlarmMax);
    texts_.alarm = IntText(ctl_.DCAlarm);
  }
}

void RS232SetupModel::AlarmDown() {
  if (!layout_.alarmSpinEnabled) return;
  if (ctl_.MountId == kMountAltAz) {
    ctl_.AltAlarm = std::clamp(ctl_.AltAlarm - 1, kAltAlarmMin, kAltAlarmMax);
    texts_.alarm = IntText(ctl_.AltAlarm);
  } else {
    ctl_.DCAlarm = std::clamp(ctl_.DCAlarm - 1, kDCAlarmMin, kDCAlarmMax);
    texts_.alarm = IntText(ctl_.DCAlarm);
  }
}

void RS232SetupModel::StopUp() {
  if (!layout_.stopSpinEnabled) return;
  if (ctl_.MountId == kMountAltAz) {
    ctl_.SafeStopAlt = std::clamp(ctl_.SafeStopAlt + kSafeStopAltStep, kSafeStopAltMin, kSafeStopAltMax);
    texts_.stop = SignedText(ctl_.SafeStopAlt);
  } else {
    ctl_.SafeStopHA = std::clamp(ctl_.SafeStopHA + 1, kSafeStopHAMin, kSafeStopHAMax);
    texts_.stop = HoursText(ctl_.SafeStopHA);
  }
}

void RS232SetupModel::StopDown() {
  if (!layout_.stopSpinEnabled) return;
  if (ctl_.MountId == kMountAltAz) {
    ctl_.SafeStopAlt = std::clamp(ctl_.SafeStopAlt - kSafeStopAltStep, kSafeStopAltMin, kSafeStopAltMax);
    texts_.stop = SignedText(ctl_.SafeStopAlt);
  } else {
    ctl_.SafeStopHA = std::clamp(ctl_.SafeStopHA - 1, kSafeStopHAMin, kSafeStopHAMax);
    texts_.stop = HoursText(ctl_.SafeStopHA);
  }
}

bool RS232SetupModel::Fail(const char* message, Rs232Field field) {
  status_ = message;
  focus_ = field;
  return false;
}

bool RS232SetupModel::OKBtnClick() {
  const std::string port = Trimmed(texts_.port);
  if (port.empty()) return Fail(kMsgEnterPort, Rs232Field::Port);
  // The choice is stored beside the other settings, which hold 127
  // characters of Shift-JIS text.
  if (CodePoints(port) > kPortTextMax || !FitsShiftJis(port)) return Fail(kMsgOutOfRange, Rs232Field::Port);

  ControllerSettings r = ctl_;
  if (r.TargetScope == kScopeEDave2) {
    struct Check {
      const std::string& text;
      int32_t& value;
      int32_t min, max;
      Rs232Field field;
    };
    const bool altaz = r.MountId == kMountAltAz;
    const Check checks[] = {
        {texts_.cycleStepRA, r.CycleStepRA, 1, INT32_MAX, Rs232Field::CycleStepRA},
        {texts_.cycleStepDC, r.CycleStepDC, 1, INT32_MAX, Rs232Field::CycleStepDC},
        {texts_.slowDownRA, r.SlowDownRA, 0, kSlowDownMax, Rs232Field::SlowDownRA},
        {texts_.slowDownDC, r.SlowDownDC, 0, kSlowDownMax, Rs232Field::SlowDownDC},
    };
    for (const Check& c : checks) {
      if (altaz && (c.field == Rs232Field::SlowDownRA || c.field == Rs232Field::SlowDownDC)) continue;
      if (c.text.empty()) return Fail(kMsgEnterNumber, c.field);
      if (!std::all_of(c.text.begin(), c.text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return Fail(kMsgNotANumber, c.field);
      int32_t v = 0;
      if (!ParseDigits(c.text, v) || v < c.min || v > c.max) return Fail(kMsgOutOfRange, c.field);
      c.value = v;
    }
  }
  result_.conn = conn_;
  result_.conn.port = port;
  result_.ctl = r;
  result_.errorTestMode = simulMode_;
  result_.logging = logging_;
  ctl_ = r;
  texts_.port = port;
  status_.clear();
  focus_ = Rs232Field::None;
  return true;
}

}  // namespace zib
