#pragma once
// The settings record: every value that outlives one run, under its store
// name, with its default; the colour table that the colour settings index;
// and the reading, writing and deleting of the per-user store.
//
// The record is plain data. The lower layers (astro, chart, control) never
// include this header: the shell hands them the plain values they need.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/context.h"
#include "platform/settings_store.h"

namespace zib {

struct Settings {
  // The default site is the astronomical context's: a fixed site in Japan
  // (135° E, 35° N, 220 m, +9 h).
  double tLong = kDefaultLongitude;
  double gLat = kDefaultLatitude;
  double Hobs = kDefaultHeight;
  double TimeZone = kDefaultTimeZone;
  int32_t CcdSizeH = 24;
  int32_t CcdSizeV = 18;
  int32_t StarCol = 11;
  int32_t PlanetCol = 9;
  int32_t CometCol = 15;
  int32_t AsterCol = 15;
  int32_t NgcIcCol = 10;
  int32_t GxCol = 10;
  int32_t ConNameCol = 9;
  int32_t BackCol = 0;
  int32_t GridCol = 12;
  int32_t ScalCol = 15;
  int32_t TargetScope = 2;  // 0 LX200, 1 Temma, 2 DAVE (E-DAVE2)
  int32_t MountId = 0;      // 0 German equatorial, 1 fork, 2 altazimuth
  int32_t MotorSpeed = 2;
  int32_t CommPortNo = 0;
  // The port chosen in the connection dialog: a device path or "host:port"
  // (empty: none chosen yet). Stored after the 77 values; see
  // VisitAddedSettings.
  std::string CommPortName;
  int32_t CycleStepRA = 506757;
  int32_t CycleStepDC = 506757;
  int32_t ScopeScale = 60;
  int32_t AltAlarm = 85;
  int32_t DCAlarm = 90;
  int32_t CorrDrvSpd = 1;
  int32_t SafeStopHA = 0;
  int32_t SafeStopAlt = 0;
  int32_t SlowDownRA = 10;
  int32_t SlowDownDC = 10;
  int32_t SlowDownHandRA = 15;
  int32_t SlowDownHandDC = 15;
  double BacklashDC = 0.0;
  int32_t DriveMode = 0;
  int32_t DriveRate100 = 70;
  double preRA = 0.0;
  double preDC = 0.0;
  double preHA = 0.0;
  bool MotorRevDrvRA = false;
  bool MotorRevDrvDC = false;
  bool IsPassZenith = false;
  int32_t ScopePos = 0;
  int32_t ScopeDir = 0;
  double PntErrP1 = 0.0;
  double PntErrP2 = 0.0;
  double PntErrP3 = 0.0;
  double PntErrP4 = 0.0;
  int32_t FStarCatID = 0;
  std::string HipCat;
  std::string GscCat;
  int32_t EtcMag = 18;
  int32_t StarMag = 12;
  int32_t HscaleIdx = 5;
  bool PrecMode = false;
  bool EpochMode = false;
  bool IsStarName = false;
  bool IsStarAlg = false;
  bool IsPlanet = true;
  bool IsConName = false;
  bool IsComet = false;
  bool IsM = false;
  bool IsNgc = false;
  bool IsIc = false;
  bool IsUgc = false;
  bool IsGx = true;
  bool IsNb = true;
  bool IsPl = true;
  bool IsOc = true;
  bool IsGb = true;
  int32_t EtcSize = 1;
  bool IsConLine = true;
  bool IsBscNo = false;
  bool IsGrid = true;
  bool IsScale = true;
  bool IsHorizLine = false;
  bool IsFstar = false;
  int32_t LangMode = 0;

  bool operator==(const Settings&) const = default;
};

inline constexpr int kSettingCount = 77;
// Longest text a text setting holds, in characters.
inline constexpr size_t kSettingTextMax = 127;

enum class StoreType { Float, Integer, Flag, Text };

// Calls f(name, member) for every stored value, in the store's order.
template <class S, class F>
void VisitSettings(S& s, F&& f) {
  f("tLong", s.tLong);
  f("gLat", s.gLat);
  f("Hobs", s.Hobs);
  f("TimeZone", s.TimeZone);
  f("CcdSizeH", s.CcdSizeH);
  f("CcdSizeV", s.CcdSizeV);
  f("StarCol", s.StarCol);
  f("PlanetCol", s.PlanetCol);
  f("CometCol", s.CometCol);
  f("AsterCol", s.AsterCol);
  f("NgcIcCol", s.NgcIcCol);
  f("GxCol", s.GxCol);
  f("ConNameCol", s.ConNameCol);
  f("BackCol", s.BackCol);
  f("GridCol", s.GridCol);
  f("ScalCol", s.ScalCol);
  f("TargetScope", s.TargetScope);
  f("MountId", s.MountId);
  f("MotorSpeed", s.MotorSpeed);
  f("CommPortNo", s.CommPortNo);
  f("CycleStepRA", s.CycleStepRA);
  f("CycleStepDC", s.CycleStepDC);
  f("ScopeScale", s.ScopeScale);
  f("AltAlarm", s.AltAlarm);
  f("DCAlarm", s.DCAlarm);
  f("CorrDrvSpd", s.CorrDrvSpd);
  f("SafeStopHA", s.SafeStopHA);
  f("SafeStopAlt", s.SafeStopAlt);
  f("SlowDownRA", s.SlowDownRA);
  f("SlowDownDC", s.SlowDownDC);
  f("SlowDownHandRA", s.SlowDownHandRA);
  f("SlowDownHandDC", s.SlowDownHandDC);
  f("BacklashDC", s.BacklashDC);
  f("DriveMode", s.DriveMode);
  f("DriveRate100", s.DriveRate100);
  f("preRA", s.preRA);
  f("preDC", s.preDC);
  f("preHA", s.preHA);
  f("MotorRevDrvRA", s.MotorRevDrvRA);
  f("MotorRevDrvDC", s.MotorRevDrvDC);
  f("IsPassZenith", s.IsPassZenith);
  f("ScopePos", s.ScopePos);
  f("ScopeDir", s.ScopeDir);
  f("PntErrP1", s.PntErrP1);
  f("PntErrP2", s.PntErrP2);
  f("PntErrP3", s.PntErrP3);
  f("PntErrP4", s.PntErrP4);
  f("FStarCatID", s.FStarCatID);
  f("HipCat", s.HipCat);
  f("GscCat", s.GscCat);
  f("EtcMag", s.EtcMag);
  f("StarMag", s.StarMag);
  f("HscaleIdx", s.HscaleIdx);
  f("PrecMode", s.PrecMode);
  f("EpochMode", s.EpochMode);
  f("IsStarName", s.IsStarName);
  f("IsStarAlg", s.IsStarAlg);
  f("IsPlanet", s.IsPlanet);
  f("IsConName", s.IsConName);
  f("IsComet", s.IsComet);
  f("IsM", s.IsM);
  f("IsNgc", s.IsNgc);
  f("IsIc", s.IsIc);
  f("IsUgc", s.IsUgc);
  f("IsGx", s.IsGx);
  f("IsNb", s.IsNb);
  f("IsPl", s.IsPl);
  f("IsOc", s.IsOc);
  f("IsGb", s.IsGb);
  f("EtcSize", s.EtcSize);
  f("IsConLine", s.IsConLine);
  f("IsBscNo", s.IsBscNo);
  f("IsGrid", s.IsGrid);
  f("IsScale", s.IsScale);
  f("IsHorizLine", s.IsHorizLine);
  f("IsFstar", s.IsFstar);
  f("LangMode", s.LangMode);
}

// Values stored after the 77, which stores written by earlier versions do
// not hold: a missing one keeps what the record held, without an error. A
// present one is read like the others (a wrong type or an over-long text
// stops the load there).
inline constexpr int kAddedSettingCount = 1;
template <class S, class F>
void VisitAddedSettings(S& s, F&& f) {
  f("CommPortName", s.CommPortName);
}

struct SettingInfo {
  std::string_view name;
  StoreType type;
};
// The 77 values in the store's order.
const std::array<SettingInfo, kSettingCount>& SettingList();

// The colour table that every colour setting indexes.
struct ColorEntry {
  const char* label;
  uint8_t r, g, b;
};
inline constexpr std::array<ColorEntry, 16> kColorTable = {{
    {"黒", 0x00, 0x00, 0x00},
    {"栗", 0x80, 0x00, 0x00},
    {"緑", 0x00, 0x80, 0x00},
    {"黄緑", 0x80, 0x80, 0x00},
    {"濃紺", 0x00, 0x00, 0x80},
    {"紫", 0x80, 0x00, 0x80},
    {"青緑", 0x00, 0x80, 0x80},
    {"灰", 0x80, 0x80, 0x80},
    {"銀", 0xC0, 0xC0, 0xC0},
    {"赤", 0xFF, 0x00, 0x00},
    {"濃緑", 0x00, 0xFF, 0x00},
    {"黄", 0xFF, 0xFF, 0x00},
    {"青", 0x00, 0x00, 0xFF},
    {"赤紫", 0xFF, 0x00, 0xFF},
    {"水", 0x00, 0xFF, 0xFF},
    {"白", 0xFF, 0xFF, 0xFF},
}};
// The entry for a colour setting; an index outside 0..15 (a hand-edited
// store) is held at the nearest end, as the chart does.
const ColorEntry& ColorOf(int32_t index);

// Quantities computed from the settings: the field-shift steps (radians) and
// the slow-down distances the control cycle works with (arcminutes).
struct SettingsDerived {
  double shiftStepEW = 0;
  double shiftStepNS = 0;
  int32_t slowDownRA = 0;
  int32_t slowDownDC = 0;
};
SettingsDerived DeriveFromSettings(const Settings& s);

struct LoadSettingsResult {
  bool keyFound = false;     // false: no store yet (or a damaged one); defaults stay
  bool complete = false;     // every value was read
  std::vector<std::string> errors;  // messages for the standard error box, in order
};

// Fills the record from the store, in the store's order. A value that is
// missing or of the wrong type stops the load: the values before it keep
// what was read, it and those after it keep what the record held.
LoadSettingsResult LoadSettings(ISettingsStore& store, Settings& s);

// Writes all 77 values (other values in the store are kept). Returns the
// error message when the store was not written; the store is then unchanged.
std::optional<std::string> SaveSettings(ISettingsStore& store, const Settings& s);

// Removes the store. Returns the message to show (caption "Zib", warning).
std::string DeleteSettings(ISettingsStore& store);

// Message texts.
std::string MsgReadFailed(std::string_view name);   // "'%s' の取得に失敗しました"
std::string MsgWrongType(std::string_view name);    // "'%s' のデータ型が不正です"
std::string MsgWriteFailed(std::string_view name);  // "'%s' の設定に失敗しました"
inline constexpr const char* kMsgDeleted = "システムからZibの情報を削除しました";
inline constexpr const char* kMsgNothingToDelete = "システムにZibの情報はありませんでした";
inline constexpr const char* kMsgDeleteFailed = "システムからZibの情報を削除できませんでした";

// Number of characters (code points) of a UTF-8 text.
size_t Utf8Length(std::string_view s);

}  // namespace zib
