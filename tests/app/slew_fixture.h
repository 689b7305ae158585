#pragma once
// Data files for the slew dialog's searches, written into a test folder: a
// few stars, deep-sky objects, comets, asteroids, a Hipparcos line and a GSC
// region, with the bundled planetary terms.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../catalog/hip_fixture.h"
#include "app/object_search.h"
#include "astro/context.h"
#include "astro/orbit.h"
#include "catalog/catalog_files.h"
#include "catalog/gsc.h"
#include "catalog/hipparcos.h"
#include "catalog/records.h"
#include "common/sjis.h"
#include "temp_dir.h"

namespace zib::test {

inline constexpr double kDeg = kDegToRad;
// 2025-01-15 12:00 UT (21:00 at the default site's +9 h).
inline constexpr double kJd = 2460691.0;

inline std::filesystem::path BundledData() { return std::filesystem::path(ZIB_SOURCE_DIR) / "data"; }

inline StarRecord FixtureStar(int number, double raDeg, double decDeg, int mag100, std::string designation = "",
                              std::string constellation = "") {
  StarRecord r;
  r.number = number;
  r.ra = raDeg * kDeg;
  r.dec = decDeg * kDeg;
  r.mag100 = static_cast<int16_t>(mag100);
  r.designation = std::move(designation);
  r.constellation = std::move(constellation);
  return r;
}

inline void WriteStarFile(const std::filesystem::path& file, const std::vector<StarRecord>& stars) {
  std::string bytes(stars.size() * kStarRecordSize, '\0');
  for (size_t i = 0; i < stars.size(); ++i)
    EncodeStarRecord(stars[i], reinterpret_cast<unsigned char*>(bytes.data() + i * kStarRecordSize));
  WriteFile(file, bytes);
}

inline DeepSkyRecord FixtureDeepSky(std::string designation, double raDeg, double decDeg, int mag10, int size10) {
  DeepSkyRecord d;
  d.designation = std::move(designation);
  d.ra = raDeg * kDeg;
  d.dec = decDeg * kDeg;
  d.type = "Gx";
  d.mag10 = static_cast<int16_t>(mag10);
  d.size10 = static_cast<int16_t>(size10);
  return d;
}

// "NonStell.dat" of the full length, empty but for the given records
// (numbers counted from 1).
inline void WriteDeepSkyFile(const std::filesystem::path& file,
                             const std::vector<std::pair<int, DeepSkyRecord>>& recs) {
  std::string bytes(static_cast<size_t>(kDeepSkyRecordCount) * kDeepSkyRecordSize, '\0');
  for (const auto& [number, d] : recs)
    EncodeDeepSkyRecord(d, reinterpret_cast<unsigned char*>(bytes.data() + (number - 1) * kDeepSkyRecordSize));
  WriteFile(file, bytes);
}

// Comet lines as the comet converter writes them.
inline const char* kHalleyLine =
    "1P              1986 02 05.89532  0.5859781 0.9671429 111.33249  58.42008 162.26269  5.5  13.6";
inline const char* kKanjiCometName = "池谷・張彗星";
inline std::string KanjiCometLine() {
  std::string name = Utf8ToSjis(kKanjiCometName);
  name.resize(16, ' ');
  return name + "2002 03 18.97000  0.5070000 0.9900000  34.66000  93.37000  28.12000  6.0  10.0";
}

// One "Aster.elm" line: the name field of 16 then the numbers from the
// twelfth character (names of four letters or fewer leave them there).
inline const char* kErosLine =
    "000433 Eros   2024 10 17.0  310.55432  1.45815479  0.22283566  178.92980  304.27480   10.82830  10.31  0.46";

// A GSC region file with one star at the region's offsets.
inline void WriteGscRegion(const std::filesystem::path& folder, int region, int number, double ra, double dec,
                           double mag) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "1 %d 7 %.6f 0 %.6f 0 %.6f 100000.0 50000.0 10.0 100.0 1 XA01 1982.345", region, ra,
                dec, mag);
  std::string text = buf;
  std::snprintf(buf, sizeof buf, "%4zu", text.size() + 4);
  std::string file = buf + text;
  const unsigned char star[12] = {static_cast<unsigned char>((number >> 7) & 127),
                                  static_cast<unsigned char>((number & 127) << 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file.append(reinterpret_cast<const char*>(star), sizeof star);
  std::filesystem::create_directories(folder / GscZoneFolder(region));
  std::snprintf(buf, sizeof buf, "%04d.GSC", region);
  WriteFile(folder / GscZoneFolder(region) / buf, file);
}

// Every kind's files in one folder.
class SlewData {
 public:
  SlewData() {
    const auto& p = dir.path();
    WriteStarFile(p / kBstarFileName, {FixtureStar(1708, 79.17, 45.99, 8, "α", "Aur"), FixtureStar(2061, 88.79, 7.41, 50)});
    WriteStarFile(p / kFstarFileName, {FixtureStar(9000, 10.0, 20.0, 640)});
    WriteDeepSkyFile(p / kNonStellFileName,
                     {{1, FixtureDeepSky("M1", 83.63, 22.01, 84, 60)},
                      {110 + 224, FixtureDeepSky("N224", 10.68, 41.27, 34, 1780)},
                      {7950 + 1, FixtureDeepSky("I1", 2.0, 27.7, kUnknownMag10, kUnknownSize10)},
                      {13336 + 12 + 3, FixtureDeepSky("U12", 3.0, 10.0, 140, 12)},
                      {13336 + 12 + 5, FixtureDeepSky("U12A", 3.1, 10.1, 150, 8)}});
    WriteFile(p / kCometElmFileName, std::string("; comets\r\nshort\r\n") + kHalleyLine + "\r\n" + KanjiCometLine() + "\r\n");
    WriteFile(p / kAsterElmFile, std::string(kErosLine) + "\r\n");
    // "Aster.bin" holds Ceres (its long name keeps it out of the text lookup).
    OrbitElements ceres;
    AsteroidText t;
    t.epochJd = 2460600.5;
    t.M = 60.0 * kDeg;
    t.a = 2.7666;
    t.e = 0.0786;
    t.omega = 73.5 * kDeg;
    t.node = 80.3 * kDeg;
    t.inc = 10.6 * kDeg;
    t.H = 3.33;
    t.G = 0.12;
    EXPECT_TRUE(AsteroidRecordFromText(t, ceres));
    ceres.Name = "000001";
    std::string bin(kOrbitRecordBytes, '\0');
    WriteOrbitRecord(ceres, reinterpret_cast<unsigned char*>(bin.data()));
    WriteFile(p / "Aster.bin", bin);
    std::filesystem::copy_file(BundledData() / "Vsop.trm", p / "Vsop.trm");
    // Hipparcos: one line, HIP 91 (searched from line 0).
    HipLineFields h;
    h.hip = 91;
    h.ra = 101.28715533;
    h.dec = -16.71611586;
    h.vmag = -1.44;
    WriteFile(p / kHipMainFileName, HipLine(h) + "\r\n");
    WriteGscRegion(p, 4774, 1234, 83.8, -5.4, 9.0);

    files.Open(p);
    hip = std::make_unique<HipCatalog>(dir.text(), p);
    gsc = std::make_unique<GscCatalog>(dir.text(), p);
    src.files = &files;
    src.hip = hip.get();
    src.gsc = gsc.get();
    src.folder = p;
    ctx.OpenPlanetTerms((p / "Vsop.trm").string());
    ctx.SetTime(false, kJd);
  }

  TempDir dir;
  CatalogFiles files;
  std::unique_ptr<HipCatalog> hip;
  std::unique_ptr<GscCatalog> gsc;
  SearchSources src;
  TAaContext ctx;
};

}  // namespace zib::test
