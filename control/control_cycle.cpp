#include "control/control_cycle.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <numbers>

#include "control/scope_commands.h"

namespace zib {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2.0;

__attribute__((format(printf, 1, 2))) std::string Format(const char* fmt, ...) {
  char buf[128];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return {};
  return std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
}

// Whole units and decimal sub-units (×60) of |x|, rounded once to `scale`
// parts of a sub-unit so that 59.999 carries into the next unit.
void UnitsAndMinutes(double x, double scale, int& units, double& minutes) {
  const long long parts = std::llround(std::fabs(x) * 60.0 * scale);
  const long long perUnit = static_cast<long long>(60.0 * scale);
  units = static_cast<int>(parts / perUnit);
  minutes = static_cast<double>(parts % perUnit) / scale;
}

std::string ClockText(const LocalDateTime& t) { return Format("%02d:%02d:%02d", t.hour, t.minute, t.second); }

char Swap(char c, bool swap) {
  if (!swap) return c;
  return c == 'F' ? 'R' : 'F';
}

}  // namespace

std::string ScopePositionText(double ra, double dec) {
  int h = 0, d = 0;
  double m = 0, dm = 0;
  UnitsAndMinutes(Normalize2Pi(ra) * 12.0 / kPi, 100.0, h, m);
  UnitsAndMinutes(dec * 180.0 / kPi, 10.0, d, dm);
  return Format("RA %02d:%05.2lf, ", h % 24, m) + Format("DC%c%02d:%04.1lf", dec < 0 ? '-' : '+', d, dm);
}

namespace {
ProgressTexts PlaceTexts(double ra, double dec, const LocalDateTime& now) {
  ProgressTexts t;
  int h = 0, d = 0;
  double m = 0, dm = 0;
  UnitsAndMinutes(Normalize2Pi(ra) * 12.0 / kPi, 100.0, h, m);
  UnitsAndMinutes(dec * 180.0 / kPi, 10.0, d, dm);
  t.start = ClockText(now);
  t.ra = Format("%02dh%05.2lfm", h % 24, m);
  t.dec = Format("%c%02d\uFF9F%04.1lf'", dec < 0 ? '-' : '+', d, dm);
  return t;
}
}  // namespace

ProgressTexts GotoProgressTexts(const std::string& name, double ra, double dec, const LocalDateTime& now) {
  ProgressTexts t = PlaceTexts(ra, dec, now);
  t.title = kTitleGoto;
  t.name = name;
  t.button = kButtonCancelGoto;
  return t;
}

ProgressTexts TrackingProgressTexts(MoveObjKind kind, const std::string& name, double ra, double dec,
                                    const LocalDateTime& now) {
  ProgressTexts t = PlaceTexts(ra, dec, now);
  switch (kind) {
    case MoveObjKind::Moon:
      t.title = kTitleMoon;
      t.name = "月";
      break;
    case MoveObjKind::Asteroid:
      t.title = kTitleAsteroid;
      t.name = name;
      break;
    case MoveObjKind::Comet:
      t.title = kTitleComet;
      t.name = name;
      break;
  }
  t.button = kButtonBackToSidereal;
  return t;
}

int64_t WrappedCounterDelta(int64_t counter, int64_t base, int64_t stepsPerTurn) {
  int64_t d = counter - base;
  if (2 * (d < 0 ? -d : d) > stepsPerTurn) {
    d = base < counter ? -((stepsPerTurn - counter) + base) : (stepsPerTurn - base) + counter;
  }
  return d;
}

namespace {
int64_t StepsOf(double angle, int32_t stepsPerTurn) {
  return static_cast<int64_t>(std::trunc(angle / kTwoPi * static_cast<double>(stepsPerTurn)));
}
}  // namespace

SlewSteps EquatorialSteps(const ControllerSettings& c, double startRA, double startDC, double cmdRA, double cmdDC,
                          double preRA) {
  double dRA = cmdRA - startRA;
  if (std::fabs(dRA) > kPi) {
    dRA = cmdRA > preRA ? -(kTwoPi - cmdRA + startRA) : kTwoPi - startRA + cmdRA;
  }
  SlewSteps r;
  const int64_t ra = StepsOf(dRA, c.CycleStepRA);
  r.dirRA = Swap(ra < 0 ? 'F' : 'R', c.MotorRevDrvRA);
  r.stepsRA = ra < 0 ? -ra : ra;
  const int64_t dc = StepsOf(cmdDC - startDC, c.CycleStepDC);
  const bool east = c.ScopePos == 0;
  r.dirDC = Swap((east && dc >= 0) || (!east && dc < 0) ? 'F' : 'R', c.MotorRevDrvDC);
  r.stepsDC = dc < 0 ? -dc : dc;
  return r;
}

SlewSteps AltAzSteps(const ControllerSettings& c, double startAz, double startAlt, double targetAz, double targetAlt,
                     double curAz) {
  double dAz = targetAz - startAz;
  if (std::fabs(dAz) > kPi) {
    dAz = targetAz <= curAz ? kTwoPi - startAz + targetAz : -(kTwoPi - targetAz + startAz);
  }
  bool azForward = dAz >= 0;
  double absAz = std::fabs(dAz);
  double dAlt = targetAlt - startAlt;
  if (c.IsPassZenith && absAz >= kHalfPi) {
    absAz = kPi - absAz;
    azForward = !azForward;
    dAlt = kPi - startAlt - targetAlt;
  }
  const bool southern = curAz >= kHalfPi && curAz <= 3 * kHalfPi;
  const bool altForward = southern ? dAlt > 0 : dAlt <= 0;
  SlewSteps r;
  r.stepsRA = StepsOf(absAz, c.CycleStepRA);
  r.stepsDC = StepsOf(std::fabs(dAlt), c.CycleStepDC);
  r.dirRA = Swap(azForward ? 'F' : 'R', c.MotorRevDrvRA);
  r.dirDC = Swap(altForward ? 'F' : 'R', c.MotorRevDrvDC);
  return r;
}

ControlCycle::ControlCycle(MountLink& link, IUiSink& sink, ICycleHost& host) : link_(link), sink_(sink), host_(host) {}

double ControlCycle::HourAngleOf(double ra) {
  double h = host_.LocalSidereal() - ra;
  h = std::fmod(h, kTwoPi);
  if (h < 0) h += kTwoPi;
  return h;
}

void ControlCycle::Run(const LocalDateTime& now) {
  if (!link_.IsOpen()) return;
  TelescopeState& s = link_.state();
  const std::uint64_t sentBefore = link_.SentCount();
  if (!s.gotoBusy && !s.gotoDone) FinishGoto();
  if (s.gotoBusy && s.statusRA == 'I' && s.statusDC == 'I') s.gotoBusy = false;
  link_.Cycle();
  // A slew leg sent since the last cycle: by this one (the second leg of a
  // reverse slew, a correcting slew) or by a command in between (a goto
  // started a moment ago).
  const bool legSent = legs_ != legsSeen_;
  legsSeen_ = legs_;
  if (!link_.IsOpen()) return;
  if (s.ctl.TargetScope != kScopeEDave2 || s.closing) return;
  if (s.trackMoveObj) {
    // Re-targets and polls take turns. The poll comes a cycle after the
    // re-target, once its slew has run: counters read straight behind the
    // slew would be those from before it, and the next re-target, started
    // from them, would add the slew again. The polls keep the position and
    // the safety stops working while the object is followed.
    double ra = 0, dec = 0;
    if (followLegSent_) {
      followLegSent_ = false;
      link_.ClearReplies();
      link_.SendScopeCommand(kCmdPosition);
      link_.SendScopeCommand(kCmdPosition2);
    } else if (host_.MovingObjectPlace(s.moonTracking, ra, dec)) {
      s.targetRA = Normalize2Pi(ra);
      s.targetDC = dec;
      StartGoto(GotoAnswer::None, "", now);
      followLegSent_ = true;
    }
    sink_.SetStatusPanel(3, ScopePositionText(s.scopeRA, s.scopeDC));
    return;
  }
  if (s.handshake || s.transfer) return;
  // While that leg's replies are awaited nothing is cleared and nothing
  // polled: cleared, they would come in ahead of a poll's reply and be read
  // as it. The next cycle polls (and clears what never came).
  if (legSent && link_.QueuedReplies() > 0) return;
  link_.Note("Timer Proc..\n");
  // Another command of this cycle still awaiting its reply (the altazimuth
  // rates sent on a position reply) keeps it too; the polls queue behind.
  if (link_.SentCount() == sentBefore || link_.QueuedReplies() == 0) link_.ClearReplies();
  if (s.stopPending) {
    // The stop of an abandoned slew was not answered: it goes out again
    // until the controller takes it.
    link_.SendScopeCommand(kCmdResume);
  }
  if (s.gotoBusy && now.second % 2 == 0) {
    link_.SendScopeCommand(kCmdStatus);
  } else {
    link_.SendScopeCommand(kCmdPosition);
    link_.SendScopeCommand(kCmdPosition2);
  }
}

GotoStart ControlCycle::StartGoto(GotoAnswer answer, const std::string& name, const LocalDateTime& now) {
  GotoStart out;
  TelescopeState& s = link_.state();
  // The connect handshake and the parameter transfer are chains of replies
  // that a slew's cleared replies would break.
  if (!link_.IsOpen() || s.handshake || s.transfer) return out;
  const double h = HourAngleOf(s.targetRA);
  bool reverse = false;
  const bool dave = s.ctl.TargetScope == kScopeEDave2;
  if (dave) {
    if (s.ctl.MountId == kMountGermanEq && !s.trackMoveObj)
      reverse = (s.ctl.ScopePos == 0 && h > kPi) || (s.ctl.ScopePos == 1 && h < kPi);
  } else if (s.positionValid) {
    reverse = (h < kPi && s.preHA > kPi) || (h > kPi && s.preHA < kPi);
  }
  if (dave && reverse) {
    switch (answer) {
      case GotoAnswer::None: out.needQuestion = true; return out;
      case GotoAnswer::Cancel:
        s.refRA = s.scopeRA = s.preRA;
        s.refDC = s.scopeDC = s.preDC;
        return out;
      case GotoAnswer::No: reverse = false; break;
      case GotoAnswer::Yes: break;
    }
  }
  s.revRequest = reverse;
  const double realRA = s.targetRA, realDC = s.targetDC;
  s.positionValid = true;
  s.correctionCount = 1;
  if (reverse) {
    StartReverseSlew();
  } else {
    s.revPhase = false;
    BeginSlew();
  }
  s.preRA = s.targetRA;
  s.preDC = s.targetDC;
  s.preHA = h;
  out.started = true;
  if (!s.trackMoveObj) {
    out.showProgress = true;
    out.progress = GotoProgressTexts(name, realRA, realDC, now);
    progressShowing_ = true;
  }
  return out;
}

void ControlCycle::BeginSlew() {
  TelescopeState& s = link_.state();
  if (s.closing) return;
  double dra = 0, ddec = 0;
  const bool learningOff = !host_.LearningChecked() || s.errorTestMode;
  const bool corrected = s.useCorrection && !s.revRequest && !s.revPhase && learningOff && !s.trackMoveObj;
  if (corrected) host_.PointingCorrection(s.targetRA, s.targetDC, dra, ddec);
  s.corrRA = dra;
  s.corrDC = ddec;
  link_.ClearReplies();
  const bool dave = s.ctl.TargetScope == kScopeEDave2;
  if (dave) {
    double preCorrRA = 0, preCorrDC = 0;
    if (corrected) host_.PointingCorrection(s.preRA, s.preDC, preCorrRA, preCorrDC);
    s.corrStartRA = preCorrRA;
    s.corrStartDC = preCorrDC;
    SlewSteps st;
    if (s.ctl.MountId == kMountAltAz) {
      const double startAz = Normalize2Pi(s.curAz + preCorrRA), startAlt = s.curAlt + preCorrDC;
      double az = 0, alt = 0;
      host_.Horizontal(s.targetRA, s.targetDC, az, alt);
      az = Normalize2Pi(az + dra);
      alt += ddec;
      host_.Equatorial(az, alt, s.cmdRA, s.cmdDC);
      s.cmdRA = Normalize2Pi(s.cmdRA);
      st = AltAzSteps(s.ctl, startAz, startAlt, az, alt, s.curAz);
    } else {
      s.cmdRA = Normalize2Pi(s.targetRA - dra);
      s.cmdDC = s.targetDC + ddec;
      const double startRA = Normalize2Pi(s.preRA - preCorrRA), startDC = s.preDC + preCorrDC;
      st = EquatorialSteps(s.ctl, startRA, startDC, s.cmdRA, s.cmdDC, s.preRA);
    }
    s.gotoStepsRA = st.stepsRA;
    s.gotoStepsDC = st.stepsDC;
    s.gotoDirRA = st.dirRA;
    s.gotoDirDC = st.dirDC;
  }
  link_.SendScopeCommand(kCmdSendRA);
  link_.SendScopeCommand(kCmdSendDC);
  const bool sent = link_.SendScopeCommand(kCmdGoto);
  if (sent) ++legs_;
  if (!dave && sent) {
    // Not polled: arrived as soon as the commands are out.
    s.gotoBusy = false;
    s.gotoDone = false;
  }
}

void ControlCycle::StartReverseSlew() {
  TelescopeState& s = link_.state();
  s.savedRA = s.targetRA;
  s.savedDC = s.targetDC;
  const double lst = host_.LocalSidereal();
  s.targetRA = Normalize2Pi(s.ctl.ScopePos == 1 ? lst + kHalfPi : lst - kHalfPi);
  s.targetDC = kHalfPi;
  s.revPhase = true;
  host_.UncheckLearning();
  BeginSlew();
}

GotoStart ControlCycle::MenuRevPosClick(const LocalDateTime& now) {
  TelescopeState& s = link_.state();
  GotoStart out;
  if (!link_.IsOpen()) return out;
  s.targetRA = s.scopeRA;
  s.targetDC = s.scopeDC;
  const double h = HourAngleOf(s.targetRA);
  s.revRequest = true;
  s.positionValid = true;
  s.correctionCount = 1;
  StartReverseSlew();
  s.preRA = s.targetRA;
  s.preDC = s.targetDC;
  s.preHA = h;
  out.started = true;
  out.showProgress = true;
  out.progress = GotoProgressTexts("", s.savedRA, s.savedDC, now);
  progressShowing_ = true;
  return out;
}

void ControlCycle::FinishGoto() {
  TelescopeState& s = link_.state();
  const bool dave = s.ctl.TargetScope == kScopeEDave2;
  if (s.revPhase) {
    // The first leg has arrived at the pole: the tube is turned over and
    // the second leg goes to the real target.
    s.revPhase = false;
    s.ctl.ScopePos = s.ctl.ScopePos == 0 ? 1 : 0;
    const double lst = host_.LocalSidereal();
    s.preRA = Normalize2Pi(s.ctl.ScopePos == 0 ? lst - kHalfPi : lst + kHalfPi);
    s.preDC = kHalfPi;
    s.startRA = s.preRA;
    s.startDC = s.preDC;
    s.baseRA = s.countRA;
    s.baseDC = s.countDC;
    s.countTimeBase = s.countTime;  // the instant the counters were read
    s.targetRA = s.savedRA;
    s.targetDC = s.savedDC;
    s.scopeRA = s.targetRA;
    s.scopeDC = s.targetDC;
    BeginSlew();
    s.revRequest = false;
    sink_.SetStatusPanel(3, kMsgReverseSlew);
    sink_.Repaint();
    return;
  }
  if (dave && s.ctl.MountId == kMountAltAz) {
    // The position counts from where the axes really stood, so a slew that
    // arrived shows its target, not the corrected place the axes were sent
    // to. In error-test mode the base stays uncorrected and the comparison
    // with the place sent as well.
    const double wantRA = s.errorTestMode ? s.cmdRA : s.targetRA;
    const double wantDC = s.errorTestMode ? s.cmdDC : s.targetDC;
    // Across 0h a place just under 24h is as near as one just over 0h.
    const double errRA = std::fabs(std::remainder(s.scopeRA - wantRA, 2 * kPi)) * std::cos(wantDC);
    const double errDC = std::fabs(s.scopeDC - wantDC);
    host_.Horizontal(s.scopeRA, s.scopeDC, s.curAz, s.curAlt);
    s.baseRA = s.countRA;
    s.baseDC = s.countDC;
    s.countTimeBase = s.countTime;
    if (errRA > kArrivalTolerance || errDC > kArrivalTolerance) {
      ++s.correctionCount;
      if (s.correctionCount < kMaxSlewCount) {
        link_.Note(Format("CorrDrv speed='%d'\n", s.ctl.CorrDrvSpd));
        sink_.SetStatusPanel(3, kMsgCorrectingSlew);
        const int32_t speed = s.ctl.MotorSpeed;
        s.ctl.MotorSpeed = s.ctl.CorrDrvSpd;
        BeginSlew();
        s.ctl.MotorSpeed = speed;
        return;
      }
    }
    link_.SendScopeCommand(kCmdAltAzRates);
  }
  if (!dave) {
    // Not polled: the mount is where it was sent.
    s.scopeRA = s.cmdRA;
    s.scopeDC = s.cmdDC;
  }
  if (s.trackMoveObj) return;
  link_.Note("CmdGOTO completed!!\n");
  s.gotoDone = true;
  sink_.SetStatusPanel(3, kMsgGotoComplete);
  if (progressShowing_) {
    progressShowing_ = false;
    sink_.CloseProgress(true);
  }
  sink_.Repaint();
}

void ControlCycle::OnPositionReply() {
  if (link_.state().ctl.MountId == kMountAltAz) {
    UpdateAltAzPosition();
  } else {
    UpdatePosition();
  }
}

void ControlCycle::Rebase(double ha) {
  TelescopeState& s = link_.state();
  s.countTimeBase = s.countTime;
  s.preRA = s.scopeRA;
  s.preDC = s.scopeDC;
  s.preHA = ha;
  s.startRA = s.scopeRA;
  s.startDC = s.scopeDC;
  s.baseRA = s.countRA;
  s.baseDC = s.countDC;
}

void ControlCycle::UpdatePosition() {
  TelescopeState& s = link_.state();
  const ControllerSettings& c = s.ctl;
  host_.EraseMarker();
  // Right ascension: the counter against where tracking alone would have taken it.
  const double nRA = static_cast<double>(c.CycleStepRA);
  const double days = host_.NowJdUT() - s.countTimeBase;
  double e = static_cast<double>(s.baseRA) + (c.MotorRevDrvRA ? -1.0 : 1.0) * nRA * days;
  e = std::fmod(e, nRA);
  if (e < 0) e += nRA;
  const double counter = static_cast<double>(s.countRA);
  double d = counter - e;
  if (std::fabs(d) > nRA / 2) d = counter <= e ? (nRA - e) + counter : -((nRA - counter) + e);
  double a = std::fabs(d * kTwoPi / nRA);
  // The dead band keeps a stationary mount's position from jittering with
  // its tracking. A followed object is re-targeted by moves of a step or
  // a few, each re-based at once: there it would swallow the moves, and the
  // mount, never seen to get there, would be sent on again and again.
  if (a < kRaDeadBand && !s.trackMoveObj) a = 0;
  const bool raUp = (d <= 0) != c.MotorRevDrvRA;
  double ra = s.startRA + (raUp ? a : -a);
  // Declination.
  const int64_t dd = WrappedCounterDelta(s.countDC, s.baseDC, c.CycleStepDC);
  const double b = std::fabs(static_cast<double>(dd) * kTwoPi / static_cast<double>(c.CycleStepDC));
  bool decUp = dd >= 0;
  if (c.ScopePos == 1) decUp = !decUp;
  if (c.MotorRevDrvDC) decUp = !decUp;
  double dec = s.startDC + (decUp ? b : -b);
  ra = Normalize2Pi(ra);
  if (dec > kHalfPi) {
    dec = kPi - dec;
    ra = Normalize2Pi(ra + kPi);
  } else if (dec < -kHalfPi) {
    dec = -kPi - dec;
    ra = Normalize2Pi(ra + kPi);
  }
  s.scopeRA = ra;
  s.scopeDC = dec;
  sink_.SetStatusPanel(3, ScopePositionText(ra, dec));
  const bool stationary = !s.gotoBusy && s.gotoDone && !s.manualMove;
  if (stationary || s.trackMoveObj) {
    const double ha = HourAngleOf(ra);
    const double hours = ha * 12.0 / kPi;
    if (hours < 12.0 && c.SafeStopHA != 0 && hours >= c.SafeStopHA * 0.1) {
      SafetyStop(kMsgHaSafeStop);
    } else {
      Rebase(ha);
    }
  }
  host_.DrawMarker(s.scopeRA, s.scopeDC);
}

void ControlCycle::UpdateAltAzPosition() {
  TelescopeState& s = link_.state();
  const ControllerSettings& c = s.ctl;
  host_.EraseMarker();
  const int64_t dA = WrappedCounterDelta(s.countRA, s.baseRA, c.CycleStepRA);
  const double a = std::fabs(static_cast<double>(dA) * kTwoPi / static_cast<double>(c.CycleStepRA));
  const bool azUp = (dA >= 0) != c.MotorRevDrvRA;
  double az = Normalize2Pi(s.curAz + (azUp ? a : -a));
  const int64_t dH = WrappedCounterDelta(s.countDC, s.baseDC, c.CycleStepDC);
  const double b = std::fabs(static_cast<double>(dH) * kTwoPi / static_cast<double>(c.CycleStepDC));
  const bool northern = s.curAz < kHalfPi || s.curAz > 3 * kHalfPi;
  bool altUp = northern ? dH < 0 : dH >= 0;
  if (c.MotorRevDrvDC) altUp = !altUp;
  double alt = s.curAlt + (altUp ? b : -b);
  if (alt > kHalfPi) {
    alt = kPi - alt;
    az = Normalize2Pi(az + kPi);
  } else if (alt < -kHalfPi) {
    alt = -kPi - alt;
    az = Normalize2Pi(az + kPi);
  }
  host_.Equatorial(az, alt, s.scopeRA, s.scopeDC);
  s.scopeRA = Normalize2Pi(s.scopeRA);
  const double altDeg = alt * 180.0 / kPi;
  if (altDeg <= c.AltAlarm) {
    sink_.SetStatusPanel(3, ScopePositionText(s.scopeRA, s.scopeDC));
  } else if (c.IsPassZenith) {
    sink_.SetStatusPanel(3, Format("天頂付近(h=%dﾟ)！！", static_cast<int>(altDeg)));
  } else {
    // Near the zenith: the drive is stopped and a running goto abandoned.
    s.curAz = az;
    s.curAlt = alt;
    link_.SendScopeCommand(kCmdAltAzRates);
    if (s.gotoBusy || !s.gotoDone) {
      s.positionValid = false;
      s.gotoBusy = false;
      s.gotoDone = true;
      s.revPhase = s.revRequest = false;
      s.manualMove = false;
      if (s.trackMoveObj) {
        s.trackMoveObj = false;
        host_.TrackingUnchecked();
      }
      if (progressShowing_) {
        progressShowing_ = false;
        sink_.CloseProgress(true);
      }
    }
    host_.DrawMarker(s.scopeRA, s.scopeDC);
    return;
  }
  const bool stationary = !s.gotoBusy && s.gotoDone && !s.manualMove;
  if (stationary || s.trackMoveObj) {
    if (static_cast<int>(std::trunc(altDeg)) < c.SafeStopAlt) {
      SafetyStop(kMsgAltSafeStop);
    } else {
      Rebase(HourAngleOf(s.scopeRA));
      s.curAz = az;
      s.curAlt = alt;
      if (!s.closing) link_.SendScopeCommand(kCmdAltAzRates);
    }
  }
  host_.DrawMarker(s.scopeRA, s.scopeDC);
}

void ControlCycle::SafetyStop(const char* message) {
  TelescopeState& s = link_.state();
  if (s.closing) return;
  if (progressShowing_) {
    progressShowing_ = false;
    sink_.CloseProgress(true);
  }
  s.preRA = s.scopeRA;
  s.preDC = s.scopeDC;
  s.preHA = HourAngleOf(s.preRA);
  host_.SaveSettings(s);
  s.closing = true;
  link_.SendScopeCommand(kCmdStop);
  sink_.ShowMessage(kCaptionConfirm, message, MsgIcon::Warning);
}

void ControlCycle::Abort() {
  TelescopeState& s = link_.state();
  if (!s.gotoBusy && s.gotoDone) return;
  s.gotoBusy = false;
  s.gotoDone = true;
  s.revPhase = s.revRequest = false;
  s.manualMove = false;
  if (s.trackMoveObj) {
    s.trackMoveObj = false;
    host_.TrackingUnchecked();
  }
  link_.ClearReplies();
  link_.SendScopeCommand(kCmdResume);
  // Until its reply comes, the stop is repeated by the cycle.
  if (s.ctl.TargetScope == kScopeEDave2) s.stopPending = true;
  if (progressShowing_) {
    progressShowing_ = false;
    sink_.CloseProgress(false);
  }
}

void ControlCycle::OnGotoAbandoned() {
  host_.TrackingUnchecked();
  if (progressShowing_) {
    progressShowing_ = false;
    sink_.CloseProgress(false);
  }
}

void ControlCycle::ProgressClosed(bool ok) {
  progressShowing_ = false;
  if (!ok) Abort();
  sink_.Repaint();
}

ProgressTexts ControlCycle::MenuTrkMoveObjClick(MoveObjKind kind, const std::string& name, const LocalDateTime& now) {
  TelescopeState& s = link_.state();
  kind_ = kind;
  s.trackMoveObj = true;
  followLegSent_ = false;
  s.moonTracking = kind == MoveObjKind::Moon;
  double ra = 0, dec = 0;
  host_.MovingObjectPlace(s.moonTracking, ra, dec);
  progressShowing_ = true;
  return TrackingProgressTexts(kind, name, ra, dec, now);
}

void ControlCycle::TrackingClosed() {
  TelescopeState& s = link_.state();
  progressShowing_ = false;
  Abort();
  if (s.trackMoveObj) {
    s.trackMoveObj = false;
    host_.TrackingUnchecked();
  }
  s.moonTracking = false;
  sink_.Repaint();
}

}  // namespace zib
