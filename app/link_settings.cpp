#include "app/link_settings.h"

namespace zib {

namespace {

// Calls f(settings member, controller member) for every controller value
// that the connection dialog edits.
template <class S, class C, class F>
void VisitControllerValues(S& s, C& c, F&& f) {
  f(s.TargetScope, c.TargetScope);
  f(s.MountId, c.MountId);
  f(s.MotorSpeed, c.MotorSpeed);
  f(s.ScopePos, c.ScopePos);
  f(s.ScopeDir, c.ScopeDir);
  f(s.CycleStepRA, c.CycleStepRA);
  f(s.CycleStepDC, c.CycleStepDC);
  f(s.SlowDownRA, c.SlowDownRA);
  f(s.SlowDownDC, c.SlowDownDC);
  f(s.MotorRevDrvRA, c.MotorRevDrvRA);
  f(s.MotorRevDrvDC, c.MotorRevDrvDC);
  f(s.ScopeScale, c.ScopeScale);
  f(s.DCAlarm, c.DCAlarm);
  f(s.AltAlarm, c.AltAlarm);
  f(s.SafeStopHA, c.SafeStopHA);
  f(s.SafeStopAlt, c.SafeStopAlt);
  f(s.CorrDrvSpd, c.CorrDrvSpd);
  f(s.IsPassZenith, c.IsPassZenith);
}

}  // namespace

ControllerSettings ControllerSettingsFrom(const Settings& s) {
  ControllerSettings c;
  VisitControllerValues(s, c, [](const auto& from, auto& to) { to = from; });
  return c;
}

void ApplyControllerSettings(const ControllerSettings& c, Settings& s) {
  VisitControllerValues(s, c, [](auto& to, const auto& from) { to = from; });
  if (s.MountId != kMountGermanEq) s.ScopePos = 0;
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
