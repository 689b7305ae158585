#include "control/manual_motion.h"

#include <cmath>

#include "astro/angles.h"
#include "control/link_types.h"

namespace zib {

ManualCtrlView ManualCtrlFormShow(const TelescopeState& s) {
  ManualCtrlView v;
  v.speed = s.ManualSpeed;
  v.scopePos = s.ctl.ScopePos;
  v.scopePosEnabled = s.ctl.TargetScope == kScopeEDave2 && s.ctl.MountId == kMountGermanEq;
  v.revRA = s.ManualRevRA;
  v.revDC = s.ManualRevDC;
  if (s.ctl.MountId == kMountAltAz) {
    v.revRACaption = "方位反転";
    v.revDCCaption = "高度反転";
  }
  return v;
}

void ManualMoveStart(TelescopeState& s, ScopeCommandSink& link, int direction) {
  link.ClearReplies();
  s.ManualDir = direction;
  link.Send(kCmdManualMove);
}

void ManualMoveStop(ScopeCommandSink& link) {
  link.ClearReplies();
  link.Send(kCmdResume);
}

namespace {

bool KeysActive(const TelescopeState& s, bool connected) {
  return connected && s.ctl.TargetScope == kScopeEDave2;
}

}  // namespace

KeyOutcome ManualKeyDown(TelescopeState& s, ScopeCommandSink& link, bool connected, MoveKey key, bool shift) {
  KeyOutcome o;
  if (!KeysActive(s, connected)) return o;
  o.handled = true;
  switch (key) {
    case MoveKey::Escape:
      o.abortSlew = !(!s.gotoBusy && s.gotoDone);
      break;
    case MoveKey::Left: ManualMoveStart(s, link, kManualEast); break;
    case MoveKey::Right: ManualMoveStart(s, link, kManualWest); break;
    case MoveKey::Up:
      if (shift) {
        if (s.ctl.ScopeScale < 300) {
          s.ctl.ScopeScale += 30;
          o.repaint = true;
        }
      } else {
        ManualMoveStart(s, link, kManualNorth);
      }
      break;
    case MoveKey::Down:
      if (shift) {
        if (s.ctl.ScopeScale >= 30) {
          s.ctl.ScopeScale -= 30;
          o.repaint = true;
        }
      } else {
        ManualMoveStart(s, link, kManualSouth);
      }
      break;
    case MoveKey::Other: o.handled = false; break;
  }
  return o;
}

KeyOutcome ManualKeyUp(TelescopeState& s, ScopeCommandSink& link, bool connected, MoveKey key) {
  KeyOutcome o;
  if (!KeysActive(s, connected)) return o;
  if (key == MoveKey::Left || key == MoveKey::Right || key == MoveKey::Up || key == MoveKey::Down) {
    ManualMoveStop(link);
    o.handled = true;
  }
  return o;
}

std::string PadRecordName(const std::string& name) {
  std::string n = name;
  if (n.size() < 16) n.append(16 - n.size(), ' ');
  return n;
}

FieldShiftStep NextFieldShift(FieldShiftCounters& c, const FieldShiftSettings& st, double refRA, double refDC,
                              double curRA, double curDC) {
  const double nsStep = st.northSouthArcmin / 60.0 * kPi / 180.0;
  const double ewStep = st.eastWestArcmin / 60.0 * kPi / 180.0 / std::cos(st.objectDec);
  return NextFieldShiftSteps(c, st.direction, ewStep, nsStep, refRA, refDC, curRA, curDC);
}

FieldShiftStep NextFieldShiftSteps(FieldShiftCounters& c, ShiftDirection direction, double stepEW, double stepNS,
                                   double refRA, double refDC, double curRA, double curDC) {
  FieldShiftStep step;
  c.k += 1;
  std::string name = "  *";
  if (c.k > c.count) {
    c.k = 1;
    name = " **";
    c.r += 1;
    if (c.r > c.R) {
      step.message = kMsgBackToReference;
      c.s += 1;
      c.r = 1;
      if (c.s > c.S) {
        c.s = 1;
        c.t += 1;
      }
    }
  }
  step.recordName = PadRecordName(name);
  const double n = c.k - 1;
  step.ra = curRA;
  step.dec = curDC;
  switch (direction) {
    case ShiftDirection::North: step.dec = refDC + n * stepNS; break;
    case ShiftDirection::South: step.dec = refDC - n * stepNS; break;
    case ShiftDirection::East: step.ra = refRA + n * stepEW; break;
    case ShiftDirection::West: step.ra = refRA - n * stepEW; break;
  }
  step.ra = std::fmod(step.ra, kTwoPi);
  if (step.ra < 0) step.ra += kTwoPi;
  if (step.ra >= kTwoPi) step.ra = 0;
  step.dec = std::fmax(-kPi / 2, std::fmin(kPi / 2, step.dec));
  return step;
}

FieldShiftStep ReturnToReference(FieldShiftCounters& c, double refRA, double refDC) {
  c.k = c.r = c.s = c.t = 1;
  FieldShiftStep step;
  step.ra = refRA;
  step.dec = refDC;
  step.recordName = PadRecordName("***");
  return step;
}

std::vector<const char*> SlewQuestions(const TelescopeState& s, double alt, double dec) {
  std::vector<const char*> q;
  constexpr double kDeg = kPi / 180.0;
  if (alt < 5 * kDeg) q.push_back(kQuestionAltTooLow);
  if (s.ctl.MountId == kMountAltAz && alt > s.ctl.AltAlarm * kDeg) q.push_back(kQuestionAltTooHigh);
  if (s.ctl.MountId == kMountFork && std::fabs(dec) > s.ctl.DCAlarm * kDeg) q.push_back(kQuestionDecTooHigh);
  return q;
}

}  // namespace zib
