#pragma once
// The slew dialog's object search, one kind at a time: coordinates, the
// bright and faint star files, the deep-sky file (M, NGC, IC, UGC), comets
// from "Comet.elm", asteroids from "Aster.elm" then "Aster.bin", the
// planets, Hipparcos and GSC. Each gives the place for the chart time
// (J2000 or apparent place), the name, the magnitude and size texts and the
// identifier of the selected-object record, or the message that says why
// nothing was found.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "astro/context.h"
#include "astro/orbit.h"
#include "chart/feedback.h"  // kMsgBusy

namespace zib {

class CatalogFiles;
class HipCatalog;
class GscCatalog;

// Object kinds, the items of RadioGroupObj.
enum ObjKind : int {
  kObjCoordinates = 0, kObjBsc = 1, kObjMessier = 2, kObjNgc = 3, kObjIc = 4, kObjUgc = 5, kObjComet = 6,
  kObjAsteroid = 7, kObjPlanet = 8, kObjHipparcos = 9, kObjGsc = 10, kObjReservation = 11,
};

inline constexpr const char* kMsgCatalogNumber = "カタログ番号を確認 !!";
inline constexpr const char* kMsgNoCatalogFile = "カタログファイルなし !!";
inline constexpr const char* kMsgNotFound = "検索失敗!!";
inline constexpr const char* kMsgNoElementFile = "軌道要素ファイルなし !!";
inline constexpr const char* kMsgAsteroidId = "小惑星識別名ｴﾗｰ！！";
inline constexpr const char* kMsgNoElements = "軌道要素なし !!";
inline constexpr const char* kMsgNumber = "番号を確認 !!";
inline constexpr const char* kMsgPlanetNumber = "惑星番号を確認 !!";
inline constexpr const char* kMsgGscForm = "xxxx-xxxxx の形式で入力して下さい!!";
inline constexpr const char* kAsterElmFile = "Aster.elm";

// Where the searches read.
struct SearchSources {
  CatalogFiles* files = nullptr;
  HipCatalog* hip = nullptr;
  GscCatalog* gsc = nullptr;
  std::filesystem::path folder;  // the program's folder ("Aster.elm", "Aster.bin")
  // The hourglass and "処理中..." of the asteroid search: busy(true) before,
  // busy(false) after, in every case.
  std::function<void(bool busy)> busy;
  // Called now and then during the long pass over "Aster.bin", so that the
  // window stays responsive.
  std::function<void()> tick;
};

struct SearchResult {
  bool found = false;
  // Hipparcos and GSC: no match, but the dialog goes on with the record at
  // which the search stopped (the catalogue's last record).
  bool goOn = false;
  std::string message;  // the status-line text when not found
  double ra = 0, dec = 0;  // radians, in the epoch asked for
  std::string name;
  std::string mag, size;
  std::string catalogueId;
  std::optional<OrbitElements> elements;  // comets and asteroids
};

// Searches one kind (1 to 10) for the context's instant. apparent: the
// place comes back as apparent place, otherwise at J2000. langMode 0 names
// the planets in Japanese.
SearchResult SearchObject(TAaContext& ctx, SearchSources& src, int kind, const std::string& id, bool apparent,
                          int precMode, int langMode);

// The key of an asteroid number ("%06d") or provisional designation
// (packed); nothing when the identifier is neither.
std::optional<std::string> AsteroidKey(const std::string& id);

// The record of "Aster.bin" whose name begins with the key; tick is called
// every kTickRecords records.
inline constexpr size_t kTickRecords = 16384;
bool ScanAsterBin(const std::string& key, const std::string& path, OrbitElements& out,
                  const std::function<void()>& tick);

// The horizontal altitude (radians) at the context's instant of a place in
// the chart's epoch (apparent when apparent).
double AltitudeOf(TAaContext& ctx, double ra, double dec, bool apparent, int precMode);

}  // namespace zib
