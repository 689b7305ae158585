#pragma once
// A host for the control cycle and the link together: a set instant and
// sidereal time that the test steps, the horizontal conversion of a site at
// 35° north, a followed object's place, and the hooks of the link forwarded
// to the cycle.
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "control/control_cycle.h"
#include "control/mount_link.h"

namespace zib::test {

class CycleHost final : public ILinkHost, public ICycleHost {
 public:
  double jd = 2461000.5;
  double lst = 1.0;
  double latDeg = 35.0;
  bool siderealFollowsClock = true;  // the sidereal time advances with Step
  LocalDateTime local{2026, 12, 13, 21, 5, 9, 0};
  ControlCycle* cycle = nullptr;
  int saves = 0;
  TelescopeState saved;
  int unchecked = 0, learningUnchecked = 0;
  bool hasObject = true;
  double objRA = 1.0, objDec = 0.2;
  std::vector<std::pair<double, double>> markers;
  // The pointing correction at a place (none when unset).
  std::function<void(double ra, double dec, double& dra, double& ddec)> correction;

  void Step(double seconds) {
    jd += seconds / 86400.0;
    if (siderealFollowsClock) lst = std::fmod(lst + seconds / 86400.0 * 1.00273790935 * 2 * std::numbers::pi,
                                              2 * std::numbers::pi);
    local.second = (local.second + static_cast<int>(seconds)) % 60;
  }

  double NowJdUT() override { return jd; }
  double LocalSidereal() override { return lst; }
  LocalDateTime LocalNow() override { return local; }
  void Pause(int) override {}
  void Horizontal(double ra, double dec, double& az, double& alt) override {
    const double phi = latDeg * std::numbers::pi / 180.0;
    const double h = lst - ra;
    alt = std::asin(std::sin(phi) * std::sin(dec) + std::cos(phi) * std::cos(dec) * std::cos(h));
    az = std::atan2(-std::cos(dec) * std::sin(h),
                    std::sin(dec) * std::cos(phi) - std::cos(dec) * std::sin(phi) * std::cos(h));
    if (az < 0) az += 2 * std::numbers::pi;
  }
  void Equatorial(double az, double alt, double& ra, double& dec) override {
    const double phi = latDeg * std::numbers::pi / 180.0;
    dec = std::asin(std::sin(phi) * std::sin(alt) + std::cos(phi) * std::cos(alt) * std::cos(az));
    const double h = std::atan2(-std::cos(alt) * std::sin(az),
                                std::sin(alt) * std::cos(phi) - std::cos(alt) * std::sin(phi) * std::cos(az));
    ra = std::fmod(lst - h + 4 * std::numbers::pi, 2 * std::numbers::pi);
  }
  bool MovingObjectPlace(bool, double& ra, double& dec) override {
    ra = objRA;
    dec = objDec;
    return hasObject;
  }
  void PointingCorrection(double ra, double dec, double& dra, double& ddec) override {
    dra = ddec = 0.0;
    if (correction) correction(ra, dec, dra, ddec);
  }
  void UncheckLearning() override { ++learningUnchecked; }
  void SaveSettings(const TelescopeState& s) override {
    ++saves;
    saved = s;
  }
  void DrawMarker(double ra, double dec) override { markers.emplace_back(ra, dec); }
  void TrackingUnchecked() override { ++unchecked; }
  void LinkOpened(const TelescopeState&) override {}
  void LinkClosed(const TelescopeState&) override {}
  void ParameterCommand(bool) override {}
  void WaitCursor(bool) override {}
  void PositionReply() override {
    if (cycle) cycle->OnPositionReply();
  }
  void GotoAbandoned() override {
    if (cycle) cycle->OnGotoAbandoned();
  }
};

}  // namespace zib::test
