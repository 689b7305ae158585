#include "app/object_search.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "astro/planets.h"
#include "catalog/catalog_files.h"
#include "catalog/convert/element_convert.h"
#include "catalog/gsc.h"
#include "catalog/hipparcos.h"
#include "catalog/records.h"
#include "chart/pick.h"

namespace zib {
namespace {

std::string OneDecimal(double v, const char* unit = "") {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f%s", v, unit);
  return buf;
}

// "%d" of a text: the leading integer after optional blanks.
bool ReadInt(const std::string& text, int& n) { return std::sscanf(text.c_str(), "%d", &n) == 1; }

SearchResult Fail(const char* message) {
  SearchResult r;
  r.message = message;
  return r;
}

// The catalogue place of a star turned into the epoch asked for.
void StarPlaceFor(TAaContext& ctx, const StarRecord& star, bool apparent, int precMode, SearchResult& r) {
  const StarPlace place = ToStarPlace(star);
  EquPos pos;
  ApparentStar(ctx, &place, pos, true, precMode, apparent ? 1 : 0, kOutputEquatorial);
  r.ra = pos.ra;
  r.dec = pos.dec;
}

// A comet or an asteroid for the context's instant.
void MinorBodyPlace(TAaContext& ctx, const OrbitElements& el, bool apparent, int precMode, SearchResult& r) {
  Vec3 q;
  EquPos ecl;
  EquPos pos;
  if (OrbitHeliocentric(ctx, el, ctx.JdTT, q, ecl)) {
    const OrbitElements* before = ctx.CurrentElements;
    ctx.CurrentElements = &el;
    ApparentPlanet(ctx, pos, kMinorBody, true, precMode, apparent ? 1 : 0, kOutputEquatorial, ctx.EarthHelio, q);
    ctx.CurrentElements = before;
  }
  r.ra = pos.ra;
  r.dec = pos.dec;
  r.mag = OneDecimal(ctx.Magnitude);
  r.size = kNoValue;
  r.elements = el;
}

SearchResult SearchBsc(TAaContext& ctx, SearchSources& src, const std::string& id, bool apparent, int precMode) {
  int n = 0;
  if (!ReadInt(id, n) || n < 1 || n > 9110) return Fail(kMsgCatalogNumber);
  CatalogFiles* files = src.files;
  if (files == nullptr || (!files->Bstar() && !files->Fstar())) return Fail(kMsgNoCatalogFile);
  std::optional<StarRecord> star;
  for (StarFile f : {StarFile::kBstar, StarFile::kFstar}) {
    files->ForEachStar(f, [&](const StarRecord& s) {
      if (!star && s.number == n) star = s;
    });
    if (star) break;
  }
  if (!star) return Fail(kMsgNotFound);
  SearchResult r;
  r.found = true;
  r.name = StarLabel(*star);
  r.mag = OneDecimal(star->mag100 * 0.01);
  r.size = kNoValue;
  r.catalogueId = "BSC" + std::to_string(n);
  StarPlaceFor(ctx, *star, apparent, precMode, r);
  return r;
}

SearchResult SearchDeepSky(TAaContext& ctx, SearchSources& src, int kind, const std::string& id, bool apparent,
                           int precMode) {
  int n = 0;
  const bool numeric = ReadInt(id, n);
  static constexpr struct {
    int max;
    int offset;
    const char* prefix;
  } kRanges[] = {{110, 0, "M"}, {7840, 110, "NGC"}, {5386, 7950, "IC"}, {kUgcMaxNumber, 0, "UGC"}};
  const auto& range = kRanges[kind - kObjMessier];
  if (!numeric || n < 1 || n > range.max) return Fail(kMsgCatalogNumber);
  if (src.files == nullptr || !src.files->NonStell()) return Fail(kMsgNoCatalogFile);
  DeepSkyRecord d;
  if (kind == kObjUgc) {
    const bool withA = !id.empty() && id.back() == 'A';
    if (!src.files->FindUgc(n, withA, d)) return Fail(kMsgNotFound);
  } else if (!src.files->ReadDeepSky(range.offset + n, d)) {
    return Fail(kMsgNotFound);
  }
  SearchResult r;
  r.found = true;
  r.name = d.designation;
  r.mag = d.mag10 == kUnknownMag10 ? kNoValue : OneDecimal(d.mag10 * 0.1);
  r.size = d.size10 == kUnknownSize10 ? kNoValue : OneDecimal(d.size10 * 0.1, "'");
  r.catalogueId = range.prefix + id;
  EquPos pos{d.ra, d.dec, 1.0};
  ApparentStar(ctx, nullptr, pos, true, precMode, apparent ? 1 : 0, kOutputEquatorial);
  r.ra = pos.ra;
  r.dec = pos.dec;
  return r;
}

SearchResult SearchComet(TAaContext& ctx, SearchSources& src, const std::string& id, bool apparent, int precMode) {
  if (src.files == nullptr || !src.files->CometElm()) return Fail(kMsgNoElementFile);
  std::FILE* f = src.files->CometElmHandle();
  if (std::fseek(f, 0, SEEK_SET) != 0) return Fail(kMsgNotFound);
  char line[257];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    size_t len = std::strlen(line);
    while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
    if (len < 80 || line[0] == ';') continue;
    OrbitElements el;
    if (!CometRecordFromText(std::string_view(line, len), el) || el.Name != id) continue;
    SearchResult r;
    r.found = true;
    r.name = el.Name;
    r.catalogueId = el.Name;
    MinorBodyPlace(ctx, el, apparent, precMode, r);
    return r;
  }
  return Fail(kMsgNotFound);
}

SearchResult SearchAsteroid(TAaContext& ctx, SearchSources& src, const std::string& id, bool apparent,
                            int precMode) {
  const std::optional<std::string> key = AsteroidKey(id);
  if (!key) return Fail(kMsgAsteroidId);
  if (src.busy) src.busy(true);
  std::error_code ec;
  const auto elm = src.folder / kAsterElmFile;
  const auto bin = src.folder / kAsterBinFile;
  const bool haveElm = std::filesystem::is_regular_file(elm, ec);
  const bool haveBin = std::filesystem::is_regular_file(bin, ec);
  OrbitElements el;
  bool found = haveElm && FindAsteroidInText(*key, elm.string(), el);
  if (!found && haveBin) found = ScanAsterBin(*key, bin.string(), el, src.tick);
  if (src.busy) src.busy(false);
  if (!found) return Fail(haveElm || haveBin ? kMsgNoElements : kMsgNoElementFile);
  SearchResult r;
  r.found = true;
  r.name = el.Name;
  r.catalogueId = el.Name;
  MinorBodyPlace(ctx, el, apparent, precMode, r);
  return r;
}

SearchResult SearchPlanet(TAaContext& ctx, const std::string& id, bool apparent, int precMode, int langMode) {
  if (id.empty() || id[0] < '0' || id[0] > '7') return Fail(kMsgNumber);
  int n = 0;
  if (!ReadInt(id, n) || n < 0 || n > 6) return Fail(kMsgPlanetNumber);
  SearchResult r;
  r.found = true;
  r.name = langMode == 0 ? TAaContext::PlanetNameJp[n] : TAaContext::PlanetNameEn[n];
  r.catalogueId = r.name;
  EquPos pos;
  if (PlanetHeliocentric(ctx, n, ctx.JdTT)) {
    Vec3 q = ctx.PlanetHelio;
    ApparentPlanet(ctx, pos, n, true, precMode, apparent ? 1 : 0, kOutputEquatorial, ctx.EarthHelio, q);
  }
  r.ra = pos.ra;
  r.dec = pos.dec;
  r.mag = OneDecimal(ctx.Magnitude);
  r.size = OneDecimal(ctx.ApparentDiam, "\"");
  return r;
}

SearchResult SearchHip(TAaContext& ctx, SearchSources& src, const std::string& id, bool apparent, int precMode) {
  int n = 0;
  if (!ReadInt(id, n) || n < 1 || n > 118322) return Fail(kMsgCatalogNumber);
  SearchResult r;
  HipRecord h;
  if (src.hip != nullptr && src.hip->FindHip(n, h)) {
    r.found = true;
  } else {
    r.message = kMsgNotFound;
    if (src.hip == nullptr || src.hip->last.hip == 0) return r;
    h = src.hip->last;
    r.goOn = true;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "HIP%d", h.hip);
  r.name = r.catalogueId = buf;
  r.mag = OneDecimal(h.vmag);
  r.size = kNoValue;
  StarPlaceFor(ctx, HipToStarRecord(h), apparent, precMode, r);
  return r;
}

SearchResult SearchGsc(TAaContext& ctx, SearchSources& src, const std::string& id, bool apparent, int precMode) {
  int region = 0, number = 0, extra = 0;
  if (std::sscanf(id.c_str(), "%d-%d-%d", &region, &number, &extra) != 2) return Fail(kMsgGscForm);
  SearchResult r;
  GscStar g;
  if (src.gsc != nullptr && src.gsc->FindGsc(region, number, g)) {
    r.found = true;
  } else {
    r.message = kMsgNotFound;
    if (src.gsc == nullptr || src.gsc->last.number == 0) return r;
    g = src.gsc->last;
    r.goOn = true;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "GSC%04d-%05d", g.region, g.number);
  r.name = r.catalogueId = buf;
  r.mag = OneDecimal(static_cast<double>(g.mag));
  r.size = kNoValue;
  StarPlaceFor(ctx, GscToStarRecord(g), apparent, precMode, r);
  return r;
}

}  // namespace

bool ScanAsterBin(const std::string& key, const std::string& path, OrbitElements& out,
                  const std::function<void()>& tick) {
  const size_t n = key.size();
  if (n == 0) return false;
  size_t count = 0;
  bool found = false;
  ForEachOrbitRecord(path, [&](const OrbitElements& el) {
    if (tick && ++count % kTickRecords == 0) tick();
    if (el.Name.size() < n || el.Name.compare(0, n, key) != 0) return true;
    out = el;
    found = true;
    return false;
  });
  return found;
}

std::optional<std::string> AsteroidKey(const std::string& id) {
  std::string key;
  if (PackNumber(id, key)) return key;
  if (PackDesignation(id, key)) return key;
  return std::nullopt;
}

SearchResult SearchObject(TAaContext& ctx, SearchSources& src, int kind, const std::string& id, bool apparent,
                          int precMode, int langMode) {
  switch (kind) {
    case kObjBsc: return SearchBsc(ctx, src, id, apparent, precMode);
    case kObjMessier:
    case kObjNgc:
    case kObjIc:
    case kObjUgc: return SearchDeepSky(ctx, src, kind, id, apparent, precMode);
    case kObjComet: return SearchComet(ctx, src, id, apparent, precMode);
    case kObjAsteroid: return SearchAsteroid(ctx, src, id, apparent, precMode);
    case kObjPlanet: return SearchPlanet(ctx, id, apparent, precMode, langMode);
    case kObjHipparcos: return SearchHip(ctx, src, id, apparent, precMode);
    case kObjGsc: return SearchGsc(ctx, src, id, apparent, precMode);
    default: return Fail(kMsgNotFound);
  }
}

double AltitudeOf(TAaContext& ctx, double ra, double dec, bool apparent, int precMode) {
  EquPos out;
  if (apparent) {
    ToHorizontal(ctx, out, {ra, dec, 1e38}, false, precMode, 1, kOutputHorizontal, ctx.JdUT);
  } else {
    out = {ra, dec, 1.0};
    ApparentStar(ctx, nullptr, out, false, precMode, 0, kOutputHorizontal);
  }
  return out.dec;
}

}  // namespace zib
