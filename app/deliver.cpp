#include "app/deliver.h"

#include <cmath>

#include "control/manual_motion.h"

namespace zib {
namespace {

PickedObject AsPicked(const SlewSetup& s) {
  PickedObject o;
  o.name = s.recordName;
  o.ra = s.targetRa;
  o.dec = s.targetDec;
  o.catalogueId = s.catalogueId;
  o.isComet = s.movingObject;
  o.elements = s.elements;
  o.moveToCentre = s.moveCenter;
  return o;
}

// Step 7 of "完了" and step 4 of "予次": the questions, then the slew or
// the refusal. Returns the remark.
std::string QuestionsAndSlew(const DeliverEnv& env, SlewSetup& setup, bool& started) {
  started = false;
  if (!env.Connected()) return "";
  const double alt = env.altitude ? env.altitude(setup.targetRa, setup.targetDec) : kPi / 2;
  if (!AskAltitudeQuestions(alt, setup.targetDec, env)) {
    env.link->SlewRefused();
    return kRemarkRefused;
  }
  env.link->StartSlew(AsPicked(setup), setup.errorCorrection);
  started = true;
  return "";
}

}  // namespace

bool AskAltitudeQuestions(double altitude, double dec, const DeliverEnv& env) {
  bool ok = true;
  auto ask = [&](const char* q) {
    if (!env.ask || !env.ask(q)) ok = false;
  };
  if (altitude < 5 * kDegToRad) ask(kMsgAltitudeTooLow);
  if (env.mountId == 2 && altitude > env.altAlarm * kDegToRad) ask(kMsgAltitudeTooHigh);
  if (env.mountId == 1 && std::fabs(dec) > env.dcAlarm * kDegToRad) ask(kMsgDeclinationTooHigh);
  return ok;
}

DeliverOutcome SlewAndRecord(const DeliverEnv& env, SlewSetup& setup, DailyReport& report, const LocalDateTime& now) {
  DeliverOutcome out;
  out.remark = QuestionsAndSlew(env, setup, out.slewStarted);
  out.recordName = report.Record(setup.recordName, setup.targetRa, setup.targetDec, out.remark, now);
  out.recorded = true;
  out.shiftButtonsEnabled = env.Connected();
  return out;
}

DeliverOutcome ShiftField(const DeliverEnv& env, SlewSetup& setup, DailyReport& report, const LocalDateTime& now,
                          double curRa, double curDec, const std::function<void(const std::string&)>& tell) {
  FieldShiftCounters c;
  c.k = setup.shiftCounters[0], c.r = setup.shiftCounters[1], c.s = setup.shiftCounters[2];
  c.t = setup.shiftCounters[3];
  c.count = setup.repeat;
  const FieldShiftStep step = NextFieldShiftSteps(c, static_cast<ShiftDirection>(setup.direction), setup.stepEW,
                                                  setup.stepNS, setup.refRa, setup.refDec, curRa, curDec);
  setup.shiftCounters[0] = c.k, setup.shiftCounters[1] = c.r, setup.shiftCounters[2] = c.s;
  setup.shiftCounters[3] = c.t;
  if (!step.message.empty() && tell) tell(step.message);
  setup.targetRa = step.ra;
  setup.targetDec = step.dec;
  setup.recordName = step.recordName;
  return SlewAndRecord(env, setup, report, now);
}

DeliverOutcome ReturnToReference(const DeliverEnv& env, SlewSetup& setup, DailyReport& report,
                                 const LocalDateTime& now) {
  for (int& n : setup.shiftCounters) n = 1;
  setup.targetRa = setup.refRa;
  setup.targetDec = setup.refDec;
  setup.recordName = PadName16("***");
  DeliverOutcome out = SlewAndRecord(env, setup, report, now);
  out.centreChart = setup.moveCenter && env.viewMode == kViewEquatorial;
  return out;
}

DeliverOutcome ApplyDeliver(const MoveParmResult& r, int reservationCount, const DeliverEnv& env, SlewSetup& setup,
                            DailyReport& report, const LocalDateTime& now) {
  DeliverOutcome out;
  const bool connected = env.Connected();
  // 1.
  if (!connected) out.epochApparent = r.epochApparent;
  // 2. The field shift.
  const double arcmin = (1.0 / 60.0) * kDegToRad;
  setup.stepNS = r.qtyNS * arcmin;
  const double c = std::cos(r.dec);
  setup.stepEW = r.qtyEW * arcmin / (std::fabs(c) > 1e-12 ? c : 1e-12);
  setup.direction = r.direction;
  setup.repeat = r.repeat;
  setup.moveCenter = r.moveCenter;
  setup.errorCorrection = r.errorMod && !env.learningChecked;
  // 3.
  out.rsvNextEnabled = reservationCount >= 2;
  // 4. Moving objects.
  setup.movingObject = r.kind == kObjComet || r.kind == kObjAsteroid;
  setup.elements = setup.movingObject ? r.elements : std::nullopt;
  if (connected && env.targetScope == 2) out.trkMoveObjEnabled = setup.movingObject;
  // 5. By mode.
  switch (r.mode) {
    case kModeReference:
      setup.refRa = setup.targetRa = r.ra;
      setup.refDec = setup.targetDec = r.dec;
      for (int& n : setup.shiftCounters) n = 1;
      out.shiftButtonsEnabled = connected;
      setup.recordName = PadName16(r.name);
      setup.catalogueId = r.catalogueId;
      break;
    case kModeRelative:
      if (env.relativeMove) env.relativeMove(setup);
      setup.recordName = PadName16("  *");
      break;
    case kModeReturn:
      setup.targetRa = setup.refRa;
      setup.targetDec = setup.refDec;
      for (int& n : setup.shiftCounters) n = 1;
      setup.recordName = PadName16("***");
      break;
    default:
      setup.refRa = setup.targetRa;
      setup.refDec = setup.targetDec;
      for (int& n : setup.shiftCounters) n = 1;
      setup.recordName = PadName16(" **");
      break;
  }
  // 6.
  out.centreChart = r.moveCenter && env.viewMode == kViewEquatorial;
  // 7.
  out.remark = QuestionsAndSlew(env, setup, out.slewStarted);
  // 8.
  out.recordName = report.Record(setup.recordName, setup.targetRa, setup.targetDec, out.remark, now);
  out.recorded = true;
  // A position name also names the selected object.
  if (out.recordName != setup.recordName) setup.catalogueId = out.recordName.substr(0, out.recordName.find_last_not_of(' ') + 1);
  return out;
}

NextRsvOutcome NextReservation(ReservationList& rsv, TAaContext& ctx, SearchSources& src, bool apparent,
                               int precMode, int langMode, const DeliverEnv& env, SlewSetup& setup,
                               DailyReport& report, const LocalDateTime& now,
                               const std::function<void(const std::string&)>& tell) {
  NextRsvOutcome out;
  if (rsv.entries.empty()) return out;
  // 1.
  out.wrapped = rsv.StepNext();
  if (out.wrapped && tell) tell(kMsgBackToFirst);
  // 2.
  const RsvEntry e = ParseRsvLine(rsv.entries[static_cast<size_t>(rsv.index)]);
  if (e.kind < kObjBsc || e.kind > kObjGsc) return out;
  const SearchResult s = SearchObject(ctx, src, e.kind, e.id, apparent, precMode, langMode);
  if (!s.found) return out;
  out.searched = true;
  // 3.
  setup.recordName = PadName16(s.name);
  setup.catalogueId = s.catalogueId;
  setup.targetRa = s.ra;
  setup.targetDec = s.dec;
  setup.movingObject = s.elements.has_value();
  setup.elements = s.elements;
  // 4.
  out.remark = QuestionsAndSlew(env, setup, out.slewStarted);
  if (out.slewStarted) {
    setup.refRa = setup.targetRa;
    setup.refDec = setup.targetDec;
  }
  // 5.
  out.recordName = report.Record(setup.recordName, setup.targetRa, setup.targetDec, out.remark, now);
  out.recorded = true;
  return out;
}

}  // namespace zib
