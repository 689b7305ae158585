#include "app/rs232_setup_settings.h"

namespace zib {

namespace {

// Calls f(settings member, controller member) for every value the dialog
// edits.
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

Rs232SetupInput Rs232SetupInputOf(const Settings& s) {
  Rs232SetupInput in;
  VisitControllerValues(s, in.ctl, [](const auto& from, auto& to) { to = from; });
  in.portName = s.CommPortName;
  return in;
}

void ApplyConnectRequest(const ConnectRequest& r, Settings& s) {
  VisitControllerValues(s, r.ctl, [](auto& to, const auto& from) { to = from; });
  if (s.MountId != kMountGermanEq) s.ScopePos = 0;
  s.CommPortName = r.conn.port;
}

}  // namespace zib
