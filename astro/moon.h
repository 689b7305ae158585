#pragma once
// The Moon (truncated ELP-2000/82 after Meeus), its age, and the rise,
// transit and set of the target.
#include "astro/context.h"

namespace zib {

inline constexpr double kSynodicMonth = 29.53058885417;

struct MoonEclipticPlace {
  double lambda = 0;  // geocentric ecliptic longitude of date, radians
  double beta = 0;    // radians
  double distKm = 0;
};
MoonEclipticPlace MoonEcliptic(double jdTT);

// Apparent (and horizontal) place of the Moon; also fills MoonLambda,
// MoonBeta, MoonParallax, MoonDistAu, MoonAge and MoonMotion.
void ApparentMoon(TAaContext& ctx, EquPos& pos, int outputMode, bool keepTarget, int precMode, int epochMode);

// Moon's age in days at the context's instant (JdTT): the time since the
// preceding new moon, when the apparent geocentric longitudes of the Sun and
// the Moon were equal. Between 0 and the length of that lunation (29.3 to
// 29.9 days).
double MoonAgeDays(const TAaContext& ctx);

// Transit, rise and set of the target for a declination, an hour angle and a
// JD in UT; angles of the local civil day (2π = 24 h), −1 for none.
void RiseTransitSet(TAaContext& ctx, double dec, double hourAngle, double jdUT);

}  // namespace zib
