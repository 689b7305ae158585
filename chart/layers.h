#pragma once
// The objects of each chart layer that the current view shows, with their
// pixels: the catalogue files streamed record by record, filtered and placed
// exactly as the chart draws them. The painter draws what these visit; the
// pick tests the same objects against its rectangle.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/gsc.h"
#include "catalog/hipparcos.h"
#include "chart/scene.h"
#include "common/text_line.h"

namespace zib {

inline constexpr const char* kCometConvertError = "彗星要素の変換エラー！！";
inline constexpr const char* kAsterBinFileName = "Aster.bin";

// Magnitude limits of the bright-star layer, magnitude x 100.
inline constexpr int kHorizonStarLimit = 450;
inline constexpr int kIndexStarLimit = 400;

// The "Fstar.dat", Hipparcos or GSC layer replaces the other star layers:
// the equatorial chart at zoom index 0 or 1 with the faint stars on and a
// Hipparcos or GSC catalogue chosen.
bool ExternalStarLayer(const ChartScene& s);
// The faint-star catalogue chosen; values outside 0..2 count as "Fstar.dat".
int FaintCatalogue(const ChartOptions& o);

// Star size: k = (m + 50) / 100 with m the magnitude x 100.
inline int StarSizeClass(int mag100) { return (mag100 + 50) / 100; }
// Radius of a "Bstar.dat" star in the view (never below 0).
int BrightStarRadius(int mode, int mag100);
// Hipparcos (base 6) and GSC (base 7) star radius from the magnitude.
int ExternalStarRadius(double mag, int base);

// Whether a deep-sky record passes the magnitude, size, type and class
// filters of the view.
bool DeepSkyPasses(const DeepSkyRecord& d, int mode, const ChartOptions& o);
// Galaxies take their own colour.
inline bool IsGalaxy(const DeepSkyRecord& d) { return d.type == "Gx"; }
// The deep-sky sections the view draws, in order.
std::vector<DeepSkySection> DeepSkySections(int mode, const ChartOptions& o);

// Whether a magnitude passes the limit of comets and asteroids (99: none).
inline bool MinorBodyMagnitudePasses(double mag, int etcMag) { return etcMag == 99 || mag <= etcMag; }

// --- visitors: fn(record, pixel) for every shown object, in file order

// "Bstar.dat": horizon map ≤ 4.50 mag; index chart ≤ 4.00 mag at the
// catalogue position in the declination window; equatorial chart all.
template <class Fn>
void VisitBrightStars(const ChartScene& s, CatalogFiles& files, Fn&& fn) {
  files.ForEachStar(StarFile::kBstar, [&](const StarRecord& r) {
    Pixel p;
    if (s.Horizon()) {
      if (r.mag100 > kHorizonStarLimit || !s.CullStar(r, p)) return;
    } else if (s.Index()) {
      if (r.mag100 > kIndexStarLimit || !s.CullDeclinationOnly(r.ra, r.dec, p)) return;
    } else if (!s.CullStar(r, p)) {
      return;
    }
    fn(r, p);
  });
}

// "Fstar.dat" (equatorial chart).
template <class Fn>
void VisitFaintStars(const ChartScene& s, CatalogFiles& files, Fn&& fn) {
  files.ForEachStar(StarFile::kFstar, [&](const StarRecord& r) {
    Pixel p;
    if (s.CullStar(r, p)) fn(r, p);
  });
}

// A section of "NonStell.dat": fn(recordNumber, record, pixel).
template <class Fn>
void VisitDeepSky(const ChartScene& s, CatalogFiles& files, DeepSkySection section, Fn&& fn) {
  files.ForEachDeepSky(section, [&](int number, const DeepSkyRecord& d) {
    if (!s.Horizon() && HasNoPosition(d)) return;
    if (!DeepSkyPasses(d, s.mode, s.opt)) return;
    Pixel p;
    if (s.CullJ2000(d.ra, d.dec, p)) fn(number, d, p);
  });
}

// The stars of "Hip.tmp" in folder: fn(hip record, star record, pixel).
// False when the work file cannot be opened.
template <class Fn>
bool VisitHipStars(const ChartScene& s, const std::filesystem::path& folder, Fn&& fn) {
  return ForEachHipWorkRecord(folder, [&](const HipRecord& h) {
    const StarRecord r = HipToStarRecord(h);
    Pixel p;
    if (s.CullStar(r, p)) fn(h, r, p);
  });
}

// The stars of "Gsc.tmp" in folder: fn(gsc star, star record, pixel).
template <class Fn>
bool VisitGscStars(const ChartScene& s, const std::filesystem::path& folder, Fn&& fn) {
  return ForEachGscWorkRecord(folder, [&](const GscStar& g) {
    const StarRecord r = GscToStarRecord(g);
    Pixel p;
    if (s.CullStar(r, p)) fn(g, r, p);
  });
}

// The lines of an open text file, from its start, without their line ends.
template <class Fn>
void ForEachTextLine(std::FILE* f, Fn&& fn) {
  if (f == nullptr || std::fseek(f, 0, SEEK_SET) != 0) return;
  std::clearerr(f);
  std::string line;
  while (ReadTextLine(f, line)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    fn(std::string_view(line));
  }
}

// Whether an element-file line is taken: at least 80 characters and no ';'
// in front.
inline bool ElementLine(std::string_view line) { return line.size() >= 80 && line[0] != ';'; }

// A comet, an asteroid or a planet where the chart shows it.
struct BodyPlace {
  EquPos frame;       // chart frame (horizontal on the horizon map)
  double magnitude = 0;
  double diameter = 0;  // arcseconds
  double moonAge = 0;
};

// The place of a comet or asteroid at the context's instant; false for an
// orbit that gives no position.
bool MinorBodyPlace(const ChartScene& s, const OrbitElements& el, BodyPlace& out);
// The Sun, the Moon and a planet (0 Mercury … 6 Neptune); a planet needs
// the term file (false without it).
void SunPlace(const ChartScene& s, BodyPlace& out);
void MoonPlace(const ChartScene& s, BodyPlace& out);
bool PlanetPlace(const ChartScene& s, int planet, BodyPlace& out);
// Culled pixel of a body's place in the view.
bool CullBody(const ChartScene& s, const BodyPlace& b, Pixel& p);

// "Comet.elm": fn(ordinal, elements, place, pixel) for every comet shown
// (magnitude limit included), ordinal counting the comets of the file;
// onBadLine() for a line that cannot be converted.
template <class Fn, class Bad>
void VisitComets(const ChartScene& s, CatalogFiles& files, Fn&& fn, Bad&& onBadLine) {
  int ordinal = 0;
  ForEachTextLine(files.CometElmHandle(), [&](std::string_view line) {
    if (!ElementLine(line)) return;
    OrbitElements el;
    if (!CometRecordFromText(line, el)) {
      onBadLine();
      return;
    }
    const int n = ordinal++;
    BodyPlace b;
    if (!MinorBodyPlace(s, el, b) || !MinorBodyMagnitudePasses(b.magnitude, s.opt.EtcMag)) return;
    Pixel p;
    if (CullBody(s, b, p)) fn(n, el, b, p);
  });
}

// Catalogue labels of the star layers.
std::string BscLabel(int number);                 // "BSC%d"
std::string HipLabel(int number);                 // "HIP%d"
std::string GscLabel(int region, int number);     // "GSC%04d-%05d"
std::string MagnitudeLabel(double mag);           // "%.1lf"

}  // namespace zib
