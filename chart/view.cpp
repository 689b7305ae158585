#include "chart/view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "astro/textfmt.h"

namespace zib {

void ChartView::ZoomTo(int index) {
  index = std::clamp(index, 0, 6);
  zoomIndex = index;
  fieldWidthDeg = kZoomTable[index].fieldWidthDeg;
  moveStep = kZoomTable[index].moveStepDeg * kDegToRad;
  moveStepIndex = kZoomTable[index].moveStepIndex;
}

bool ChartView::SelectHorizonMap() {
  if (viewMode == kViewHorizon) return false;
  viewMode = kViewHorizon;
  return true;
}

bool ChartView::SelectIndexChart() {
  if (viewMode == kViewIndex) return false;
  viewMode = kViewIndex;
  proj.alpha0 = 0;
  proj.delta0 = indexNorth ? kPi / 2 : -kPi / 2;
  fieldWidthDeg = kIndexFieldWidthDeg;
  return true;
}

bool ChartView::SelectEquatorialChart(bool connected, double telescopeRa, double telescopeDec) {
  if (viewMode == kViewEquatorial) return false;
  viewMode = kViewEquatorial;
  if (connected) {
    proj.alpha0 = telescopeRa;
    proj.delta0 = telescopeDec;
  }
  return true;
}

bool ChartView::ZoomIn() {
  if (viewMode != kViewEquatorial || zoomIndex <= 0) return false;
  ZoomTo(zoomIndex - 1);
  return true;
}

bool ChartView::ZoomOut() {
  if (viewMode != kViewEquatorial || zoomIndex >= 6) return false;
  ZoomTo(zoomIndex + 1);
  return true;
}

bool ChartView::MoveNorth() {
  if (viewMode == kViewIndex) {
    if (indexNorth) return false;
    indexNorth = true;
    proj.alpha0 = 0;
    proj.delta0 = kPi / 2;
    return true;
  }
  if (viewMode != kViewEquatorial || proj.delta0 == kPi / 2) return false;
  proj.delta0 = std::min(proj.delta0 + moveStep, kPi / 2);
  return true;
}

bool ChartView::MoveSouth() {
  if (viewMode == kViewIndex) {
    if (!indexNorth) return false;
    indexNorth = false;
    proj.alpha0 = 0;
    proj.delta0 = -kPi / 2;
    return true;
  }
  if (viewMode != kViewEquatorial || proj.delta0 == -kPi / 2) return false;
  proj.delta0 = std::max(proj.delta0 - moveStep, -kPi / 2);
  return true;
}

bool ChartView::MoveEast() {
  if (viewMode == kViewHorizon) {
    horizonDirection = (horizonDirection + 7) % 8;
    proj.azimuth0 = horizonDirection * 45.0 * kDegToRad;
  } else if (viewMode == kViewEquatorial) {
    proj.alpha0 += moveStep;
    if (proj.alpha0 > kTwoPi) proj.alpha0 -= kTwoPi;
  }
  return true;
}

bool ChartView::MoveWest() {
  if (viewMode == kViewHorizon) {
    horizonDirection = (horizonDirection + 1) % 8;
    proj.azimuth0 = horizonDirection * 45.0 * kDegToRad;
  } else if (viewMode == kViewEquatorial) {
    proj.alpha0 -= moveStep;
    if (proj.alpha0 < 0) proj.alpha0 += kTwoPi;
  }
  return true;
}

void ChartView::ApplyViewMove(int stepIndex, int direction) {
  stepIndex = std::clamp(stepIndex, 0, 3);
  moveStepIndex = stepIndex;
  moveStep = kViewMoveSteps[stepIndex] * kDegToRad;
  switch (direction) {
    case kMoveNorth: proj.delta0 = std::min(proj.delta0 + moveStep, kPi / 2); break;
    case kMoveSouth: proj.delta0 = std::max(proj.delta0 - moveStep, -kPi / 2); break;
    case kMoveEast:
      proj.alpha0 += moveStep;
      if (proj.alpha0 > kTwoPi) proj.alpha0 -= kTwoPi;
      break;
    case kMoveWest:
      proj.alpha0 -= moveStep;
      if (proj.alpha0 < 0) proj.alpha0 += kTwoPi;
      break;
    default: break;
  }
}

void ChartView::PrepareRepaint() {
  switch (viewMode) {
    case kViewEquatorial:
      // The zoom is applied first, so that the kind always fits the field
      // width being drawn (not the one of the previous repaint).
      ZoomTo(zoomIndex);
      proj.SelectProjectionKind(fieldWidthDeg);
      proj.ComputeScale(fieldWidthDeg);
      proj.ComputeVisibleRegion();
      break;
    case kViewIndex:
      proj.alpha0 = 0;
      proj.delta0 = indexNorth ? kPi / 2 : -kPi / 2;
      proj.SetIndexRegion(indexNorth);
      proj.SelectProjectionKind(kIndexFieldWidthDeg);
      proj.ComputeScale(kIndexFieldWidthDeg);
      break;
    default:
      proj.azimuth0 = horizonDirection * 45.0 * kDegToRad;
      proj.SetHorizonWindow();
      break;
  }
}

ModeControls ChartView::Controls(bool connected, int reservationCount) const {
  ModeControls c{};
  const bool eq = viewMode == kViewEquatorial;
  const bool hz = viewMode == kViewHorizon;
  const bool ix = viewMode == kViewIndex;
  c.menuViewMove = eq;
  c.menuTraceAsat = hz;
  c.starAlg = c.bscNo = c.fstar = eq;
  c.messier = true;
  c.ngc = c.ic = c.ugc = eq;
  c.horizLine = !hz;
  c.zoomIn = c.zoomOut = eq;
  c.moveNorth = eq || (ix && !indexNorth);
  c.moveSouth = eq || (ix && indexNorth);
  c.moveEast = c.moveWest = !ix;
  c.shift = c.resetPos = eq && connected;
  c.rsvNext = eq && connected && reservationCount > 1;
  return c;
}

void ChartView::KeepSkyPointAt(double alpha, double delta, int x, int y) {
  // A few fixed-point steps: the projection is nearly linear over a step.
  for (int i = 0; i < 6; ++i) {
    PrepareRepaint();
    double a, d;
    proj.UnprojectEquatorial(x, y, a, d);
    const double dA = std::remainder(alpha - a, kTwoPi), dD = delta - d;
    proj.alpha0 = std::fmod(proj.alpha0 + dA + kTwoPi, kTwoPi);
    proj.delta0 = std::clamp(proj.delta0 + dD, -kPi / 2, kPi / 2);
    if (std::fabs(dA) * std::cos(delta) < 1e-7 && std::fabs(dD) < 1e-7) break;
  }
  PrepareRepaint();
}

bool ChartView::Wheel(int angleDelta, int x, int y) {
  if (viewMode != kViewEquatorial) return false;
  wheelRest_ += angleDelta;
  const int notches = wheelRest_ / kWheelNotch;
  wheelRest_ -= notches * kWheelNotch;
  if (notches == 0) return false;
  const int to = std::clamp(zoomIndex - notches, 0, 6);
  if (to == zoomIndex) return false;
  PrepareRepaint();
  double a, d;
  proj.UnprojectEquatorial(x, y, a, d);
  ZoomTo(to);
  KeepSkyPointAt(a, d, x, y);
  return true;
}

void ChartView::Press(int x, int y) {
  pressed_ = true;
  dragging_ = false;
  pressX_ = x;
  pressY_ = y;
  if (viewMode != kViewEquatorial) return;
  PrepareRepaint();
  proj.UnprojectEquatorial(x, y, grabAlpha_, grabDelta_);
}

bool ChartView::DragTo(int x, int y) {
  if (!pressed_ || viewMode != kViewEquatorial) return false;
  if (!dragging_ && std::abs(x - pressX_) < kDragThreshold && std::abs(y - pressY_) < kDragThreshold) return false;
  dragging_ = true;
  KeepSkyPointAt(grabAlpha_, grabDelta_, x, y);
  return true;
}

bool ChartView::Release() {
  const bool click = pressed_ && !dragging_;
  pressed_ = dragging_ = false;
  return click;
}

std::string ChartView::MouseReadout(int x, int y) const {
  if (viewMode != kViewEquatorial) return {};
  double a, d;
  proj.UnprojectEquatorial(x, y, a, d);
  const HourMinute hm = RaToHm(a);
  const SignDegMinute dm = DecToDm(d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "RA %02d:%05.2f, DC%c%02d:%04.1f", hm.hours, hm.minutes, dm.sign, dm.degrees,
                dm.minutes);
  return buf;
}

}  // namespace zib
