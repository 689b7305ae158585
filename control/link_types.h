#pragma once
// What the connection dialog hands to the connect sequence: the serial line
// choices (kept for the whole run, not stored) and the controller settings
// (stored with the other settings). Plain C++.
#include <cstdint>
#include <string>

#include "platform/transport.h"

namespace zib {

// Controller kinds as stored in TargetScope.
inline constexpr int kScopeLx200 = 0;
inline constexpr int kScopeTemma = 1;
inline constexpr int kScopeEDave2 = 2;  // shown as "DAVE"

// Mounts as stored in MountId.
inline constexpr int kMountGermanEq = 0;
inline constexpr int kMountFork = 1;
inline constexpr int kMountAltAz = 2;

// The serial part of the dialog: indices into its lists, and the port.
struct ConnSettings {
  // A device path (/dev/ttyUSB0, /dev/serial/by-id/…, a pseudo-terminal) or
  // "host:port".
  std::string port;
  int baudIndex = 6;      // "110" … "256k"; 6 is 9600
  int dataBitsIndex = 1;  // "7" "8"
  int parityIndex = 0;    // "None" "Even" "Odd" "Mark" "Space"
  int stopBitsIndex = 0;  // "1" "1.5" "2"
  int flowIndex = 2;      // "ﾊｰﾄﾞｳｪｱ" "Xon/Xoff" "なし"
};

// The bit rates of the dialog's list, in index order.
inline constexpr int kBaudRates[] = {110,   300,   600,   1200,  2400,   4800,  9600,
                                     14400, 19200, 38400, 56000, 128000, 256000};
inline constexpr int kBaudRateCount = static_cast<int>(sizeof kBaudRates / sizeof kBaudRates[0]);

// The line settings that the indices stand for (out-of-range indices take
// the dialog's start values).
LineSettings ToLineSettings(const ConnSettings& c);

// The controller settings of the dialog, under the names of the stored
// settings.
struct ControllerSettings {
  int32_t TargetScope = kScopeEDave2;
  int32_t MountId = kMountGermanEq;
  int32_t MotorSpeed = 2;  // 0 low, 1 middle, 2 high
  int32_t ScopePos = 0;    // 0 east, 1 west
  int32_t ScopeDir = 0;    // 0 zenith, 1 continue
  int32_t CycleStepRA = 506757;
  int32_t CycleStepDC = 506757;
  int32_t SlowDownRA = 10;  // arcminutes
  int32_t SlowDownDC = 10;
  bool MotorRevDrvRA = false;
  bool MotorRevDrvDC = false;
  int32_t ScopeScale = 60;  // arcminutes
  int32_t DCAlarm = 90;     // degrees
  int32_t AltAlarm = 85;    // degrees
  int32_t SafeStopHA = 0;   // tenths of an hour
  int32_t SafeStopAlt = 0;  // degrees
  int32_t CorrDrvSpd = 1;   // 0 low, 1 middle
  bool IsPassZenith = false;
};

// Everything the dialog returns on OK; the connect sequence copies it into
// the running settings.
struct ConnectRequest {
  ConnSettings conn;
  ControllerSettings ctl;
  bool errorTestMode = false;  // "導入エラーテスト(&T)", not stored
  bool logging = false;        // "通信ログを取得(&G)", not stored
};

}  // namespace zib
