#include "app/link_settings.h"

namespace zib {

ControllerSettings ControllerSettingsFrom(const Settings& s) {
  ControllerSettings c;
  c.TargetScope = s.TargetScope;
  c.MountId = s.MountId;
  c.MotorSpeed = s.MotorSpeed;
  c.ScopePos = s.ScopePos;
  c.ScopeDir = s.ScopeDir;
  c.CycleStepRA = s.CycleStepRA;
  c.CycleStepDC = s.CycleStepDC;
  c.SlowDownRA = s.SlowDownRA;
  c.SlowDownDC = s.SlowDownDC;
  c.MotorRevDrvRA = s.MotorRevDrvRA;
  c.MotorRevDrvDC = s.MotorRevDrvDC;
  c.ScopeScale = s.ScopeScale;
  c.DCAlarm = s.DCAlarm;
  c.AltAlarm = s.AltAlarm;
  c.SafeStopHA = s.SafeStopHA;
  c.SafeStopAlt = s.SafeStopAlt;
  c.CorrDrvSpd = s.CorrDrvSpd;
  c.IsPassZenith = s.IsPassZenith;
  return c;
}

void ApplyControllerSettings(const ControllerSettings& c, Settings& s) {
  s.TargetScope = c.TargetScope;
  s.MountId = c.MountId;
  s.MotorSpeed = c.MotorSpeed;
  s.ScopePos = c.MountId == kMountGermanEq ? c.ScopePos : 0;
  s.ScopeDir = c.ScopeDir;
  s.CycleStepRA = c.CycleStepRA;
  s.CycleStepDC = c.CycleStepDC;
  s.SlowDownRA = c.SlowDownRA;
  s.SlowDownDC = c.SlowDownDC;
  s.MotorRevDrvRA = c.MotorRevDrvRA;
  s.MotorRevDrvDC = c.MotorRevDrvDC;
  s.ScopeScale = c.ScopeScale;
  s.DCAlarm = c.DCAlarm;
  s.AltAlarm = c.AltAlarm;
  s.SafeStopHA = c.SafeStopHA;
  s.SafeStopAlt = c.SafeStopAlt;
  s.CorrDrvSpd = c.CorrDrvSpd;
  s.IsPassZenith = c.IsPassZenith;
}

void LoadTelescopeState(const Settings& s, TelescopeState& t) {
  t.ctl = ControllerSettingsFrom(s);
  t.SlowDownHandRA = s.SlowDownHandRA;
  t.SlowDownHandDC = s.SlowDownHandDC;
  t.BacklashDC = s.BacklashDC;
  t.DriveMode = s.DriveMode;
  t.DriveRate100 = s.DriveRate100;
  t.preRA = s.preRA;
  t.preDC = s.preDC;
  t.preHA = s.preHA;
  t.siteLatDeg = s.gLat;
  t.siteLongDeg = s.tLong;
}

void StoreTelescopeState(const TelescopeState& t, Settings& s) {
  ApplyControllerSettings(t.ctl, s);
  s.SlowDownHandRA = t.SlowDownHandRA;
  s.SlowDownHandDC = t.SlowDownHandDC;
  s.BacklashDC = t.BacklashDC;
  s.DriveMode = t.DriveMode;
  s.DriveRate100 = t.DriveRate100;
  s.preRA = t.preRA;
  s.preDC = t.preDC;
  s.preHA = t.preHA;
}

}  // namespace zib
