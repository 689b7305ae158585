#include "control/sync.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "astro/angles.h"
#include "control/link_types.h"

namespace zib {
namespace {

constexpr double kDegPerRad = 180.0 / kPi;

double Wrap2Pi(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0;
  return a;
}

double WrapPi(double a) {
  a = Wrap2Pi(a);
  return a > kPi ? a - kTwoPi : a;
}

__attribute__((format(printf, 1, 2))) std::string Format(const char* fmt, ...) {
  char buf[96];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

}  // namespace

std::string HoursMinutesText(double raRad) {
  // Rounded to hundredths of a minute first, so 59.999 carries into the hour.
  long long c = std::llround(Wrap2Pi(raRad) * kDegPerRad / 15.0 * 6000.0);
  c %= 24 * 6000;
  return Format("%02d:%05.2lf", static_cast<int>(c / 6000), static_cast<double>(c % 6000) / 100.0);
}

std::string DegreesMinutesText(double decRad) {
  const double deg = decRad * kDegPerRad;
  const long long t = std::llround(std::fabs(deg) * 600.0);
  return Format("%c%02d:%04.1lf", deg < 0 && t != 0 ? '-' : '+', static_cast<int>(t / 600),
                static_cast<double>(t % 600) / 10.0);
}

std::string DegreesWholeMinutesText(double rad) {
  const double deg = rad * kDegPerRad;
  const long long m = std::llround(std::fabs(deg) * 60.0);
  const int d = static_cast<int>(m / 60);
  const int mm = static_cast<int>(m % 60);
  if (deg < 0 && m != 0) return Format("-%dﾟ%2d'", d, mm);
  return Format("%dﾟ%2d'", d, mm);
}

SyncTexts SyncFormTexts(double targetRA, double targetDC, double scopeRA, double scopeDC, double az, double alt) {
  SyncTexts t;
  t.ra = HoursMinutesText(targetRA);
  t.dec = DegreesMinutesText(targetDC);
  t.dRA = Format("%+.2lf", WrapPi(scopeRA - targetRA) * kDegPerRad / 15.0 * 60.0);
  t.dDec = Format("%+.1lf", (scopeDC - targetDC) * kDegPerRad * 60.0);
  // The azimuth rounded up to a full turn reads 0.
  const double azMin = Wrap2Pi(az) * kDegPerRad * 60.0;
  t.az = DegreesWholeMinutesText(std::llround(azMin) >= 360 * 60 ? 0.0 : Wrap2Pi(az));
  t.alt = DegreesWholeMinutesText(alt);
  return t;
}

SyncResult ApplySync(TelescopeState& s, PointingModel& m, ScopeCommandSink& link, const SyncClock& clock) {
  SyncResult r;
  const ControllerSettings& c = s.ctl;
  if (!s.positionValid) {
    link.Send(kCmdResume);
    s.positionValid = true;
  }
  s.targetRA = s.refRA;
  s.targetDC = s.refDC;
  PointingGeometry g;
  g.mountId = c.MountId;
  g.scopePos = c.ScopePos;
  g.lst = clock.lst;
  g.latitude = s.siteLatDeg * kPi / 180.0;
  link.ClearReplies();
  if (c.TargetScope == kScopeLx200) {
    // The target goes out corrected as for a goto.
    PointingCorrection k;
    if (s.useCorrection) k = ApplyPointingModel(m, s.targetRA, s.targetDC, g);
    s.corrRA = k.d1;
    s.corrDC = k.d2;
  }
  link.Send(kCmdSendRA);
  link.Send(kCmdSendDC);
  link.Send(kCmdSync);
  if (c.TargetScope != kScopeEDave2) return r;

  r.log.push_back(kSyncLogLine);
  if (m.learning) {
    PointingSample sample = MakePointingSample(s.targetRA, s.targetDC, s.scopeRA, s.scopeDC, g);
    // The first sync put the position onto its star, moving it by the error
    // it measured there; the second is measured from that position and so
    // holds only the change of the error between the two stars. Adding the
    // first error back measures both from the position learning began with.
    if (m.sampleCount == 1) {
      sample.err1 += m.samples[0].err1;
      sample.err2 += m.samples[0].err2;
    }
    r.learn = AddLearningSample(m, sample);
    if (r.learn.fitted && r.learn.fit.ok) r.log.insert(r.log.end(), r.learn.fit.logLines.begin(), r.learn.fit.logLines.end());
  }
  // The counter bases and their time base are always set together.
  s.countTimeBase = clock.nowJd;
  s.scopeRA = s.targetRA;
  s.scopeDC = s.targetDC;
  s.preRA = s.targetRA;
  s.preDC = s.targetDC;
  s.preHA = Wrap2Pi(clock.lst - s.targetRA);
  s.baseRA = s.countRA;
  s.baseDC = s.countDC;
  s.startRA = s.scopeRA;
  s.startDC = s.scopeDC;
  if (c.MountId == kMountAltAz) {
    HorizontalFromEquatorial(s.preHA, s.scopeDC, g.latitude, s.curAz, s.curAlt);
    link.Send(kCmdAltAzRates);
  }
  return r;
}

}  // namespace zib
