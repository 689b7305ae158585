#include "app/auto_drive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/document_opener.h"

namespace zib {

namespace {

constexpr double kPiD = std::numbers::pi;

std::string Format4(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d", v);
  return buf;
}

}  // namespace

int Spin(const SpinRange& r, int value, bool up) {
  const int v = up ? value + r.step : value - r.step;
  return std::clamp(v, r.min, r.max);
}

AutoDrvFields AutoDrvFieldsOf(const AutoDriveParams& p) {
  AutoDrvFields f;
  f.mode = p.mode;
  f.path1Index = p.passes1 - 1;
  f.path2Index = p.passes2 - 1;
  f.ra2dir = p.ra2dir;
  f.dc2dir = p.dc2dir;
  f.shft2Max = p.moves2;
  f.ccdCntl = p.cameraLinked;
  f.testMode = p.testMode;
  f.expSec = p.exposure * 10;
  f.trnSec = p.transfer * 10;
  f.drvSec = p.slew * 10;
  return f;
}

std::string AutoDrvModel::MovesText() const { return std::to_string(f_.shft2Max); }
std::string AutoDrvModel::ExposureText() const { return Format4(f_.expSec); }
std::string AutoDrvModel::TransferText() const { return Format4(f_.trnSec); }
std::string AutoDrvModel::SlewTimeText() const { return Format4(f_.drvSec); }

void AutoDriveClock::Start(int exposure, int transfer, int slew) {
  exposure_ = exposure;
  transfer_ = transfer;
  slew_ = slew;
  counter_ = slew;
}

AutoDriveEvent AutoDriveClock::Window() {
  ++counter_;
  if (counter_ >= length()) {
    counter_ = 0;
    return AutoDriveEvent::Step;
  }
  if (counter_ == slew_) return AutoDriveEvent::GetImage;
  if (counter_ == slew_ + exposure_) return AutoDriveEvent::SaveImage;
  return AutoDriveEvent::None;
}

MosaicField NextMosaicField(FieldShiftCounters& c, const MosaicPattern& p) {
  MosaicField f;
  c.count = p.count;
  c.R = p.passes1;
  c.S = p.moves2;
  // The first direction is the field shift's own; the other coordinate
  // starts from the reference position.
  const FieldShiftStep step = NextFieldShiftSteps(c, static_cast<ShiftDirection>(p.direction), p.stepEW, p.stepNS,
                                                  p.refRa, p.refDec, p.refRa, p.refDec);
  if (c.t > p.passes2) {
    f.complete = true;
    return f;
  }
  f.ra = step.ra;
  f.dec = step.dec;
  const double rows = c.s - 1;
  const bool alongRa = p.direction == static_cast<int>(ShiftDirection::North) ||
                       p.direction == static_cast<int>(ShiftDirection::South);
  if (alongRa) {
    f.ra += (p.ra2dir == 0 ? 1 : -1) * rows * p.stepEW;
    f.ra = std::fmod(f.ra, 2 * kPiD);
    if (f.ra < 0) f.ra += 2 * kPiD;
    if (f.ra >= 2 * kPiD) f.ra = 0;
  } else {
    f.dec += (p.dc2dir == 0 ? 1 : -1) * rows * p.stepNS;
    f.dec = std::clamp(f.dec, -kPiD / 2, kPiD / 2);
  }
  f.recordName = c.k == 1 && c.s == 1 ? PadRecordName("***") : step.recordName;
  return f;
}

std::string LaunchCameraBatch(IDocumentOpener* opener, const std::filesystem::path& folder, CameraBatch which) {
  const bool get = which == CameraBatch::GetImage;
  const std::filesystem::path file = folder / (get ? kGetImageBatch : kSaveImageBatch);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return get ? kMsgNoGetImageBatch : kMsgNoSaveImageBatch;
  if (!opener || !opener->Open(file)) return get ? kMsgGetImageFailed : kMsgSaveImageFailed;
  return "";
}

}  // namespace zib
