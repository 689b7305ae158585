#pragma once
// The logic of the connection dialog (TRs232Setup): the serial line, the
// controller kind with its presets, the mount and the controller settings
// with their spins and checks. The form shows what is held here and passes
// the user's input back; every decision is made here. Plain C++.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "control/link_types.h"

namespace zib {

inline constexpr const char* kRs232SetupCaption = "Zib - 接続設定";

// The lists of the serial group, in index order.
inline constexpr std::array<const char*, kBaudRateCount> kBaudCaptions = {
    "110", "300", "600", "1200", "2400", "4800", "9600", "14.4k", "19.2k", "38.4k", "56k", "128k", "256k"};
inline constexpr std::array<const char*, 2> kDataBitsCaptions = {"7", "8"};
inline constexpr std::array<const char*, 5> kParityCaptions = {"None", "Even", "Odd", "Mark", "Space"};
inline constexpr std::array<const char*, 3> kStopBitsCaptions = {"1", "1.5", "2"};
inline constexpr std::array<const char*, 3> kFlowCaptions = {"ﾊｰﾄﾞｳｪｱ", "Xon/Xoff", "なし"};

// The choices of the radio groups, in the order of the stored values.
inline constexpr std::array<const char*, 3> kTargetCaptions = {"LX200", "Temma", "DAVE"};
inline constexpr std::array<const char*, 3> kMountCaptions = {"ドイツ式", "ﾌｫｰｸ式", "経緯台"};
inline constexpr std::array<const char*, 3> kSpeedCaptions = {"低速", "中速", "高速"};
inline constexpr std::array<const char*, 2> kScopePosCaptions = {"東", "西"};
inline constexpr std::array<const char*, 2> kScopeDirCaptions = {"天頂", "継続"};
inline constexpr std::array<const char*, 2> kCorrDrvSpdCaptions = {"低速", "中速"};
inline constexpr std::array<const char*, 2> kPassZenithCaptions = {"しない", "する"};

// Messages of the status line.
inline constexpr const char* kMsgEnterNumber = "数値を入力して下さい";
inline constexpr const char* kMsgNotANumber = "正しい数値を指定して下さい";
inline constexpr const char* kMsgOutOfRange = "正しく指定して下さい";
inline constexpr const char* kMsgEnterPort = "通信ポートを指定して下さい";

// The port proposed when none was chosen before and none is listed.
inline constexpr const char* kFallbackPort = "/dev/ttyUSB0";

// Spin ranges and steps.
inline constexpr int kScopeScaleMin = 0, kScopeScaleMax = 300, kScopeScaleStep = 30;
inline constexpr int kDCAlarmMin = 45, kDCAlarmMax = 90;
inline constexpr int kAltAlarmMin = 80, kAltAlarmMax = 89;
inline constexpr int kSafeStopHAMin = 0, kSafeStopHAMax = 120;  // tenths of an hour
inline constexpr int kSafeStopAltMin = -20, kSafeStopAltMax = 30, kSafeStopAltStep = 5;
// The slow-down edits take three characters and 0..300 arcminutes.
inline constexpr int kSlowDownMaxLen = 3;
inline constexpr int kSlowDownMax = 300;

// What the main window hands over when the dialog is shown: the stored
// controller settings and the port chosen last time (empty: none yet).
struct Rs232SetupInput {
  ControllerSettings ctl;
  std::string portName;
};

// The field that gets the focus after a failed check.
enum class Rs232Field { None, Port, CycleStepRA, CycleStepDC, SlowDownRA, SlowDownDC };

// The texts of the edits.
struct Rs232Texts {
  std::string port;
  std::string cycleStepRA, cycleStepDC;
  std::string slowDownRA, slowDownDC;
  std::string scopeScale;  // spin only
  std::string alarm;       // spin only
  std::string stop;        // spin only ("運転停止(&T)")
  bool operator==(const Rs232Texts&) const = default;
};

// Captions and enabled states that depend on the controller and the mount.
struct Rs232Layout {
  const char* revRACaption = "赤経方向";
  const char* revDCCaption = "赤緯方向";
  const char* stopCaption = "時角";
  const char* stopUnit = "時";
  const char* alarmCaption = "赤緯";
  bool targetEnabled = false;  // shown, never chosen here
  bool mountEnabled = true;
  bool speedEnabled = true;
  bool scopePosEnabled = true;
  bool motorRevEnabled = true;
  bool cycleStepEnabled = true;
  bool slowDownEnabled = true;
  bool corrDrvSpdEnabled = false;
  bool passZenithEnabled = false;
  bool alarmSpinEnabled = false;
  bool stopSpinEnabled = true;
  // Kept hidden: "天頂越え導入(&Z)", "導入エラーテスト(&T)", "通信ログを取得(&G)".
  bool passZenithVisible = false;
  bool simulModeVisible = false;
  bool loggingVisible = false;
  bool operator==(const Rs232Layout&) const = default;
};

// The serial choices a controller needs: LX200 and the E-DAVE2 9600 8 N 1,
// Temma 19200 8 E 1; none of them uses flow control. The port is left as it
// is.
ConnSettings ControllerPreset(int target, const ConnSettings& current);

// The port the dialog proposes: the one chosen last time, else the first
// port of this machine, else kFallbackPort.
std::string ProposedPort(const std::string& chosen, const std::vector<std::string>& ports);

// A text of decimal digits only, read into value; false for anything else
// (empty, a sign, a blank, a letter) or a number above 2147483647.
bool ParseDigits(std::string_view text, int32_t& value);

class RS232SetupModel {
 public:
  // FormCreate: the start values of the serial line (9600, 8, None, 1, no
  // flow control) and of the controller choices.
  RS232SetupModel();

  // FormShow: every control from the stored settings and this machine's
  // ports. The serial choices are the dialog's own and stay from one showing
  // to the next; only when the stored controller differs from the one whose
  // preset they were last set for is its preset applied. The status line is
  // emptied.
  void FormShow(const Rs232SetupInput& in, const std::vector<std::string>& ports);

  const ConnSettings& Conn() const { return conn_; }
  const std::vector<std::string>& Ports() const { return ports_; }
  const Rs232Texts& Texts() const { return texts_; }
  const Rs232Layout& Layout() const { return layout_; }
  const std::string& Status() const { return status_; }
  Rs232Field Focus() const { return focus_; }

  int Target() const { return ctl_.TargetScope; }
  int Mount() const { return ctl_.MountId; }
  int Speed() const { return ctl_.MotorSpeed; }
  int ScopePos() const { return ctl_.ScopePos; }
  int ScopeDir() const { return ctl_.ScopeDir; }
  int CorrDrvSpd() const { return ctl_.CorrDrvSpd; }
  int PassZenith() const { return ctl_.IsPassZenith ? 1 : 0; }
  bool RevRA() const { return ctl_.MotorRevDrvRA; }
  bool RevDC() const { return ctl_.MotorRevDrvDC; }
  bool SimulMode() const { return simulMode_; }
  bool Logging() const { return logging_; }

  // The serial lists; an index outside a list is ignored.
  void SetBaudIndex(int i);
  void SetDataBitsIndex(int i);
  void SetParityIndex(int i);
  void SetStopBitsIndex(int i);
  void SetFlowIndex(int i);
  void SetPortText(std::string text) { texts_.port = std::move(text); }

  // The typed edits.
  void SetCycleStepRAText(std::string t) { texts_.cycleStepRA = std::move(t); }
  void SetCycleStepDCText(std::string t) { texts_.cycleStepDC = std::move(t); }
  void SetSlowDownRAText(std::string t) { texts_.slowDownRA = std::move(t); }
  void SetSlowDownDCText(std::string t) { texts_.slowDownDC = std::move(t); }

  // The choices; a value outside a group's choices is ignored.
  void SetSpeed(int v);
  void SetScopePos(int v);
  void SetScopeDir(int v);
  void SetCorrDrvSpd(int v);
  void SetRevRA(bool on) { ctl_.MotorRevDrvRA = on; }
  void SetRevDC(bool on) { ctl_.MotorRevDrvDC = on; }

  // "望遠鏡(&O)": the controller's serial preset and layout. LX200 and Temma
  // force the German mount.
  void RadioGroupTargetClick(int target);
  // "架台(&M)": any mount but the German one puts the tube east and locks
  // it there; the alarm and stop edits switch to the mount's values.
  void RadioGroupMountClick(int mount);

  // The spins: field circle ±30 within 0..300; alarm ±1 within 45..90
  // (equatorial) or 80..89 (altazimuth); stop ±1 tenth within 0.0..12.0
  // hours (equatorial) or ±5 within −20..+30 degrees (altazimuth).
  void ScopeScaleUp();
  void ScopeScaleDown();
  void AlarmUp();
  void AlarmDown();
  void StopUp();
  void StopDown();

  // OKBtnClick: the port must be given; then, for the E-DAVE2 only, cycle
  // step RA and DC (at least 1) and, unless the mount is altazimuth,
  // slow-down RA and DC (0..300), in this order. The first failure puts its
  // message on the status line, names the field for the focus and returns
  // false (the dialog stays open). On success Result() holds the request.
  bool OKBtnClick();

  const ConnectRequest& Result() const { return result_; }

 private:
  bool Fail(const char* message, Rs232Field field);
  void ApplyLayout();
  void ShowMountValues();
  void ShowScopeScale();

  ConnSettings conn_;
  int presetFor_ = kScopeEDave2;  // the controller whose preset conn_ was set for
  ControllerSettings ctl_;
  ControllerSettings stored_;
  bool simulMode_ = false;
  bool logging_ = false;
  std::vector<std::string> ports_;
  Rs232Texts texts_;
  Rs232Layout layout_;
  std::string status_;
  Rs232Field focus_ = Rs232Field::None;
  ConnectRequest result_;
};

}  // namespace zib
