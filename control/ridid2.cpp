#include "control/ridid2.h"

#include <charconv>
#include <cstdio>

#include "control/rs232_setup.h"

namespace zib {
namespace {

bool AllDigits(const std::string& t, bool dot) {
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (dot && c == '.'))) return false;
  return true;
}

// The status message of a failed edit, or nullptr.
const char* CheckWhole(const std::string& t, int32_t& out) {
  if (t.empty()) return kMsgEnterNumber;
  if (!AllDigits(t, false)) return kMsgNotANumber;
  long v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || v < 0 || v > kSlowDownMax) return kMsgOutOfRange;
  out = static_cast<int32_t>(v);
  return nullptr;
}

const char* CheckBacklash(const std::string& t, double maxArcmin, double& out) {
  if (t.empty()) return kMsgEnterNumber;
  if (!AllDigits(t, true)) return kMsgNotANumber;
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return kMsgNotANumber;  // "1.2.3", "."
  if (v < 0 || v > maxArcmin) return kMsgOutOfRange;
  out = v;
  return nullptr;
}

std::string Whole(int32_t v) { return std::to_string(v); }

}  // namespace

std::string DriveRateText(int32_t rate100) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0.%d", rate100 / 10);
  return buf;
}

void Ridid2Model::FormShow(const Ridid2Values& v, int32_t cycleStepDC) {
  values_ = v;
  cycleStepDC_ = cycleStepDC;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1lf", v.backlashDC);
  texts_ = {Whole(v.arriveRA), Whole(v.arriveDC), Whole(v.handRA), Whole(v.handDC), buf,
            DriveRateText(v.driveRate100)};
  status_.clear();
  focus_ = Ridid2Field::None;
}

void Ridid2Model::SpinUp() {
  if (values_.driveRate100 + kDriveRateStep <= kDriveRateMax) values_.driveRate100 += kDriveRateStep;
  texts_.rate = DriveRateText(values_.driveRate100);
}

void Ridid2Model::SpinDown() {
  if (values_.driveRate100 - kDriveRateStep >= kDriveRateMin) values_.driveRate100 -= kDriveRateStep;
  texts_.rate = DriveRateText(values_.driveRate100);
}

bool Ridid2Model::ButtonOk(const Ridid2Texts& texts, int32_t driveMode) {
  texts_.arriveRA = texts.arriveRA;
  texts_.arriveDC = texts.arriveDC;
  texts_.handRA = texts.handRA;
  texts_.handDC = texts.handDC;
  texts_.backlash = texts.backlash;
  Ridid2Values v = values_;
  struct Whole {
    const std::string* text;
    int32_t* out;
    Ridid2Field field;
  };
  const Whole wholes[] = {{&texts.arriveRA, &v.arriveRA, Ridid2Field::ArriveRA},
                          {&texts.arriveDC, &v.arriveDC, Ridid2Field::ArriveDC},
                          {&texts.handRA, &v.handRA, Ridid2Field::HandRA},
                          {&texts.handDC, &v.handDC, Ridid2Field::HandDC}};
  for (const Whole& w : wholes) {
    if (const char* msg = CheckWhole(*w.text, *w.out)) {
      status_ = msg;
      focus_ = w.field;
      return false;
    }
  }
  if (const char* msg = CheckBacklash(texts.backlash, cycleStepDC_ / 32.0, v.backlashDC)) {
    status_ = msg;
    focus_ = Ridid2Field::Backlash;
    return false;
  }
  v.driveMode = driveMode;
  values_ = v;
  status_.clear();
  focus_ = Ridid2Field::None;
  return true;
}

void ApplyRidid2(TelescopeState& s, const Ridid2Values& v) {
  s.SlowDownArrRA = s.SlowDownWorkRA = v.arriveRA;
  s.SlowDownArrDC = s.SlowDownWorkDC = v.arriveDC;
  s.SlowDownHandRA = v.handRA;
  s.SlowDownHandDC = v.handDC;
  s.BacklashDC = v.backlashDC;
  s.DriveMode = v.driveMode;
  s.DriveRate100 = v.driveRate100;
}

}  // namespace zib
