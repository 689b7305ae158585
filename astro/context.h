#pragma once
// The astronomical context: the site, the current instant, the quantities
// that depend only on the instant (cached by Julian day), and the results of
// the last "target" computation. One instance serves the whole program; it
// has no lock of its own (the caller serialises every use).
#include <array>
#include <memory>
#include <string>

#include "astro/angles.h"
#include "astro/planet_terms.h"
#include "astro/star_place.h"
#include "astro/sun_table.h"

namespace zib {

struct OrbitElements;  // astro/orbit.h

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

inline Vec3 Mul(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The transpose times v: the inverse rotation.
inline Vec3 MulTransposed(const Mat3& m, const Vec3& v) {
  return {m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2], m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2],
          m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2]};
}

inline Mat3 Product(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j)
      for (size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// An equatorial place (right ascension 0..2π, declination, distance in AU).
// The same triple carries a horizontal place as (azimuth from north through
// east 0..2π, altitude, distance).
struct EquPos {
  double ra = 0;
  double dec = 0;
  double r = 0;
};

// The default site: used until the settings store supplies one.
inline constexpr double kDefaultLongitude = 135.0;  // degrees east (the JST meridian)
inline constexpr double kDefaultLatitude = 35.0;    // degrees north
inline constexpr double kDefaultHeight = 220.0;     // metres
inline constexpr double kDefaultTimeZone = 9.0;     // hours east

// What the target computation was for; chooses the horizon altitude used for
// rising and setting.
enum ObjectKind : int { kObjectSun = 0, kObjectMoon = 1, kObjectPlanet = 2, kObjectStar = 3 };

// Output mode of the apparent-place chain.
inline constexpr int kOutputHorizontal = 0;
inline constexpr int kOutputEquatorial = 2;

class TAaContext {
 public:
  TAaContext();
  TAaContext(const TAaContext&) = delete;
  TAaContext& operator=(const TAaContext&) = delete;

  // Moves the whole computation to an instant (JD in TT when isTT, else UT).
  void SetTime(bool isTT, double jd);

  // Recomputes the derived site values from gLat, tLong and Hobs.
  void InitSite();

  // Caches keyed by the exact Julian day (TT) they were computed for.
  void MeanObliquity(double jdTT);
  void Nutation(double jdTT);
  void EarthVelocity(double jdTT);

  // Rotates a mean-equator vector of date to the true equator of date.
  void ApplyNutation(Vec3& v, double jdTT);
  // direction +1: from the equator and equinox of jdTT to J2000; −1: J2000 to jdTT.
  void Precess(Vec3& v, int direction, double jdTT);

  // The per-instant rotations, built once per Julian day (TT): precession
  // (J2000 → mean equator of date), nutation (mean → true equator of date)
  // and their product.
  const Mat3& PrecessionMatrix(double jdTT);
  const Mat3& NutationMatrix(double jdTT);
  const Mat3& PrecessionNutationMatrix(double jdTT);

  // Sine and cosine of the latitude and of the local sidereal time, and the
  // diurnal aberration constant, kept for the current site and instant.
  struct SiteTrig {
    double sinLat, cosLat, sinLst, cosLst, diurnalK;
  };
  const SiteTrig& CurrentSiteTrig();

  // Lengths and direction cosines of the triangle object–Earth–Sun:
  // p Earth→object, q Sun→object, e Sun→Earth.
  void Geometry(const Vec3& p, const Vec3& q, const Vec3& e);
  // Gravitational deflection of light by the Sun (unit vector p in/out);
  // needs Geometry first.
  void LightDeflection(Vec3& p, const Vec3& q, const Vec3& e) const;
  // Relativistic annual aberration of a unit vector by the Earth velocity cache.
  void AnnualAberration(Vec3& p) const;
  // Its inverse: an apparent direction (unit vector) back to the astrometric one.
  void RemoveAnnualAberration(Vec3& p) const;

  // Topocentric correction; returns −1 and changes nothing beyond 1758.8 AU.
  int DiurnalParallax(double& ra, double& dec, double r, double lst) const;
  // The same for a J2000 place: the site's vector of date (true equator, lst
  // apparent) is carried to J2000 first, so both vectors are in one frame.
  int DiurnalParallaxJ2000(double& ra, double& dec, double r, double lst, double jdTT);
  void DiurnalAberration(double& ra, double& dec, double lst) const;
  // Correction (degrees, to add) for a true altitude in degrees.
  double Refraction(double altDeg) const;

  // --- constants
  static constexpr double GaussK = 0.01720209895;
  static constexpr double LightTimeAu = 0.005775518308;  // days for 1 AU
  static constexpr double Tolerance = 1e-10;
  const double Epsilon2000 = 23.43929111 * kDegToRad;
  const double CosEpsilon2000;
  const double SinEpsilon2000;

  // --- obliquity cache
  double ObliquityJd = -1;
  double Obliquity = 0;
  double CosObliquity = 1;
  double SinObliquity = 0;

  // --- nutation cache, with the sine/cosine multiples of the fundamental
  // arguments l, l′, F, D, Ω (index k holds kA, k = 1..4)
  double NutationJd = -1;
  double NutDpsi = 0;
  double NutDeps = 0;
  std::array<std::array<double, 5>, 5> NutSin{};
  std::array<std::array<double, 5>, 5> NutCos{};

  // --- Earth velocity cache (AU/day, J2000 equatorial)
  double VelocityJd = -1;
  Vec3 EarthVelocityAuDay{};

  // --- site
  double tLong = kDefaultLongitude;  // degrees, east positive
  double gLat = kDefaultLatitude;    // geodetic latitude, degrees
  double Hobs = kDefaultHeight;      // metres above the ellipsoid
  double TimeZone = kDefaultTimeZone;
  double AtTemp = 12.0;     // °C
  double AtPress = 1012.0;  // mbar
  static constexpr double FlatteningInv = 298.257222101;  // GRS80
  static constexpr double EquatorRadiusM = 6378137.0;
  static constexpr double EquatorRadiusKm = 6378.137;
  static constexpr double Ecc2 = 0.00669438002290079;
  double GeocLat = 0;  // degrees
  double Rho = 1;      // in equatorial radii
  Vec3 ObserverKm{};
  Vec3 ObserverOffsetM{};

  // --- time
  double JdTT = kJ2000;
  double JdUT = kJ2000;
  double LocalSidereal = 0;  // radians
  double DeltaTSeconds = 0;  // ΔT used by the last SetTime

  // --- Earth at JdTT: heliocentric, AU, J2000 equatorial; and its J2000
  // ecliptic longitude, latitude and distance
  Vec3 EarthHelio{};
  EquPos EarthPolar{};

  // --- target results
  int ObjectType = kObjectStar;
  double RaRate = 0;   // radians per day
  double DecRate = 0;  // radians per day
  EquPos TargetJ2000{};
  EquPos TargetApparent{};
  EquPos TargetHorizontal{};
  EquPos TargetTopo{};
  double TargetHourAngle = 0;
  double TransitTime = -1;  // angles of the local civil day, −1 for none
  double RiseTime = -1;
  double SettingTime = -1;
  double Magnitude = 0;
  double ApparentDiam = 0;  // apparent diameter, arcseconds
  bool PrecessToJ2000 = false;

  // --- geometry scratch
  double DistEO = 0, DistSE = 0, DistSO = 0;
  double CosPQ = 0, CosEP = 0, CosQE = 0;

  // --- Moon (filled by ApparentMoon)
  double MoonLambda = 0;    // apparent ecliptic longitude of date, radians
  double MoonBeta = 0;      // radians
  double MoonParallax = 0;  // horizontal parallax, radians
  double MoonDistAu = 0;
  double MoonAge = 0;       // days
  double MoonMotion = 0;    // motion in longitude, degrees per day

  static constexpr const char* PlanetNameJp[7] = {"水星", "金星", "火星", "木星", "土星", "天王星", "海王星"};
  static constexpr const char* PlanetNameEn[7] = {"Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};

  // --- optional tabulated solar ephemeris
  SunTable Sun;

  // --- planets and minor bodies (astro/planets.h, astro/orbit.h)
  // Opens the planetary term file ("Vsop.trm" in the program's folder);
  // false (and the planets left uncomputed) when it is missing or malformed.
  bool OpenPlanetTerms(const std::string& path);
  PlanetTermFile PlanetTerms;
  Vec3 PlanetHelio{};   // last planet: heliocentric, AU, J2000 equatorial
  EquPos PlanetPolar{};  // last planet: J2000 ecliptic longitude, latitude, distance
  // The comet or asteroid being computed (object index −1); owned by the caller.
  const OrbitElements* CurrentElements = nullptr;

 private:
  // Per-instant matrices, built once per Julian day.
  double precessJd_ = -1;
  Mat3 precessMatrix_{};  // J2000 → date
  double nutMatrixJd_ = -1;
  Mat3 nutMatrix_{};
  double pnMatrixJd_ = -1;
  Mat3 pnMatrix_{};
  double trigLat_ = -999, trigGeocLat_ = -999, trigRho_ = -1, trigLst_ = -999;
  SiteTrig trig_{};
};

// --- free functions of the coordinate chain

// Mean obliquity of the ecliptic (radians) for a JD in TT.
double MeanObliquityAt(double jdTT);

// Angle in [0, 2π) of (y, x).
double Atan2Positive(double y, double x);
// Degrees in [0, 360).
double Mod360(double deg);
// Vector to (α, δ, r).
EquPos VectorToPolar(const Vec3& v);
Vec3 PolarToVector(double ra, double dec, double r = 1.0);

struct SeparationPa {
  double separationArcmin = 0;
  double positionAngleDeg = 0;
};
// Separation of A and B and the position angle of A seen from B.
SeparationPa SeparationAndPa(double raA, double decA, double raB, double decB);

// Apparent (and horizontal) place of a fixed object. With a star record its
// catalogue place is used; without one, pos carries the J2000 α, δ.
void ApparentStar(TAaContext& ctx, const StarPlace* star, EquPos& pos, bool keepTarget, int precMode,
                  int epochMode, int outputMode);

// From an apparent place of date to the topocentric and horizontal place.
void ToHorizontal(TAaContext& ctx, EquPos& out, EquPos in, bool keepTarget, int precMode, int epochMode,
                  int outputMode, double jdUT);

// Local apparent sidereal time in seconds of time (0 ≤ s < 86400) for a
// longitude (degrees east) and a JD in UT; nutation and obliquity come from
// the context's JdTT.
double SiderealSeconds(TAaContext& ctx, double longitudeDeg, double jdUT);

}  // namespace zib
