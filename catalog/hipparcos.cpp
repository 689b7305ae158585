#include "catalog/hipparcos.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "astro/angles.h"
#include "catalog/text_fields.h"
#include "common/binio.h"
#include "common/text_line.h"

namespace zib {
namespace {

namespace tf = textfield;

// Sexagesimal right ascension "hh mm ss.ss" in degrees.
double SexagesimalRa(std::string_view field) {
  double part[3] = {0, 0, 0};
  size_t n = 0;
  std::string_view s = field;
  while (n < 3) {
    s = tf::Trim(s);
    if (s.empty()) break;
    const size_t end = s.find(' ');
    tf::ParseDouble(s.substr(0, end), part[n++]);
    if (end == std::string_view::npos) break;
    s.remove_prefix(end);
  }
  return (part[0] + part[1] / 60.0 + part[2] / 3600.0) * 15.0;
}

// Sexagesimal declination "sdd mm ss.s" in degrees, the sign from its first character.
double SexagesimalDec(std::string_view field) {
  const bool negative = !field.empty() && field.front() == '-';
  if (!field.empty() && (field.front() == '-' || field.front() == '+')) field.remove_prefix(1);
  const double v = SexagesimalRa(field) / 15.0;
  return negative ? -v : v;
}

// One line of a text file (without its line end), however long; false at
// the end of the file.
bool ReadLine(std::FILE* f, std::string& line) {
  if (!ReadTextLine(f, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Bytes per line of "hip_main.dat": 451 as published; 452 for a copy with
// CR LF line ends.
long DetectStride(std::FILE* f) {
  char buf[kHipLineStride + 1];
  const size_t got = std::fread(buf, 1, sizeof buf, f);
  std::fseek(f, 0, SEEK_SET);
  if (got == sizeof buf && buf[kHipLineLength] == '\r' && buf[kHipLineLength + 1] == '\n') {
    return static_cast<long>(kHipLineStride + 1);
  }
  return static_cast<long>(kHipLineStride);
}

void PutChar2(unsigned char* p, char c) {
  p[0] = static_cast<unsigned char>(c);
  p[1] = 0;
}

std::string GetFixed(const unsigned char* p, size_t n) { return GetText(p, n); }

void Rotate(double ra, double dec, double out[3][3]) {
  // Unit vectors: radial, along right ascension, along declination.
  const double ca = std::cos(ra), sa = std::sin(ra), cd = std::cos(dec), sd = std::sin(dec);
  out[0][0] = cd * ca;
  out[0][1] = cd * sa;
  out[0][2] = sd;
  out[1][0] = -sa;
  out[1][1] = ca;
  out[1][2] = 0;
  out[2][0] = -sd * ca;
  out[2][1] = -sd * sa;
  out[2][2] = cd;
}

double EpochToJd(double epoch) { return epoch < 10000.0 ? kJ2000 + (epoch - 2000.0) * 365.25 : epoch; }

int16_t Mag100(double mag) {
  // Truncated like the catalogue's own two decimals (9.87 stays 987 despite
  // binary rounding), limited to the field's range.
  const double v = std::trunc(mag * 100.0 + (mag >= 0 ? 1e-7 : -1e-7));
  if (!(v > -32768.0)) return std::numeric_limits<int16_t>::min();
  if (v > 32767.0) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(v);
}

}  // namespace

bool ParseHipPosition(std::string_view line, int32_t& hip, double& raDeg, double& decDeg) {
  long n = 0;
  if (!tf::ParseInt(tf::Column(line, 8, 6), n) || n <= 0) return false;
  hip = static_cast<int32_t>(n);
  const std::string_view raDec = tf::Column(line, 51, 12);
  const std::string_view decDec = tf::Column(line, 64, 12);
  if (tf::IsBlank(raDec)) {
    raDeg = SexagesimalRa(tf::Column(line, 17, 11));
  } else {
    raDeg = 0;
    tf::ParseDouble(raDec, raDeg);
  }
  if (tf::IsBlank(decDec)) {
    decDeg = SexagesimalDec(tf::Trim(tf::Column(line, 29, 11)));
  } else {
    decDeg = 0;
    tf::ParseDouble(decDec, decDeg);
  }
  return true;
}

bool ParseHipLine(std::string_view line, HipRecord& out) {
  HipRecord r;
  if (!ParseHipPosition(line, r.hip, r.ra, r.dec)) return false;
  r.vmag = tf::Number(line, 41, 5, 999.0);
  r.parallax = tf::Number(line, 79, 7);
  r.pmRaCosDec = tf::Number(line, 87, 8);
  r.pmDec = tf::Number(line, 96, 8);
  r.seRa = tf::Number(line, 105, 6);
  r.seDec = tf::Number(line, 112, 6);
  r.seParallax = tf::Number(line, 119, 6);
  r.sePmRa = tf::Number(line, 126, 6);
  r.sePmDec = tf::Number(line, 133, 6);
  r.bv = tf::Number(line, 245, 6);
  r.seBv = tf::Number(line, 252, 5);
  // The HD number is a whole number; anything else reads as blank (0).
  if (!tf::ParseInt32(tf::Column(line, 390, 6), r.hd)) r.hd = 0;
  r.flag15 = tf::Char(line, 15);
  r.flag47 = tf::Char(line, 47);
  r.flag77 = tf::Char(line, 77);
  r.flag338 = tf::Char(line, 338);
  r.flag346 = tf::Char(line, 346);
  r.flag350 = tf::Char(line, 350);
  r.flag388 = tf::Char(line, 388);
  r.ccdm = tf::Text(line, 327, 10);
  r.bd = tf::Text(line, 397, 10);
  r.cod = tf::Text(line, 408, 10);
  r.cpd = tf::Text(line, 419, 10);
  out = std::move(r);
  return true;
}

void EncodeHipTmp(const HipRecord& in, unsigned char* out) {
  std::memset(out, 0, kHipTmpRecordSize);
  PutLE<int32_t>(out, in.hip);
  out[4] = ' ';
  PutLE<double>(out + 8, in.ra);
  PutLE<double>(out + 16, in.dec);
  PutLE<double>(out + 24, in.pmRaCosDec);
  PutLE<double>(out + 32, in.pmDec);
  PutLE<double>(out + 40, in.parallax);
  PutLE<double>(out + 48, in.seRa);
  PutLE<double>(out + 56, in.seDec);
  PutLE<double>(out + 64, in.sePmRa);
  PutLE<double>(out + 72, in.sePmDec);
  PutLE<double>(out + 80, in.seParallax);
  PutLE<double>(out + 88, in.vmag);
  PutLE<double>(out + 96, in.bv);
  PutLE<double>(out + 104, in.seBv);
  PutChar2(out + 112, in.flag15);
  PutChar2(out + 116, in.flag47);
  PutChar2(out + 120, in.flag77);
  PutText(out + 124, 11, in.ccdm);
  PutChar2(out + 136, in.flag338);
  PutChar2(out + 140, in.flag346);
  PutChar2(out + 144, in.flag350);
  PutChar2(out + 148, in.flag388);
  PutLE<int32_t>(out + 152, in.hd);
  PutText(out + 156, 11, in.bd);
  PutText(out + 168, 11, in.cod);
  PutText(out + 180, 11, in.cpd);
}

bool DecodeHipTmp(const unsigned char* p, size_t n, HipRecord& out) {
  if (n < kHipTmpRecordSize) return false;
  out.hip = GetI32(p);
  out.ra = GetF64(p + 8);
  out.dec = GetF64(p + 16);
  out.pmRaCosDec = GetF64(p + 24);
  out.pmDec = GetF64(p + 32);
  out.parallax = GetF64(p + 40);
  out.seRa = GetF64(p + 48);
  out.seDec = GetF64(p + 56);
  out.sePmRa = GetF64(p + 64);
  out.sePmDec = GetF64(p + 72);
  out.seParallax = GetF64(p + 80);
  out.vmag = GetF64(p + 88);
  out.bv = GetF64(p + 96);
  out.seBv = GetF64(p + 104);
  out.flag15 = static_cast<char>(p[112]);
  out.flag47 = static_cast<char>(p[116]);
  out.flag77 = static_cast<char>(p[120]);
  out.ccdm = GetFixed(p + 124, 11);
  out.flag338 = static_cast<char>(p[136]);
  out.flag346 = static_cast<char>(p[140]);
  out.flag350 = static_cast<char>(p[144]);
  out.flag388 = static_cast<char>(p[148]);
  out.hd = GetI32(p + 152);
  out.bd = GetFixed(p + 156, 11);
  out.cod = GetFixed(p + 168, 11);
  out.cpd = GetFixed(p + 180, 11);
  return true;
}

void PropagateSpaceMotion(SpaceMotion& s, double epochFrom, double epochTo) {
  constexpr double kAuPerParsec = 206264.80624709636;
  constexpr double kKmPerAu = 149597870.0;
  double plx = s.parallax;
  if (plx <= 0) plx = 1e-7;
  const double r = kAuPerParsec / plx;
  const double ra = s.raHours * 15.0 * kDegToRad;
  const double dec = s.decDeg * kDegToRad;
  double m[3][3];
  Rotate(ra, dec, m);
  // Velocity in AU per day along the radius, right ascension and declination.
  const double vRa = s.pmRa * 15.0 * std::cos(dec) / (plx * kDaysPerCentury);
  const double vDec = s.pmDec / (plx * kDaysPerCentury);
  const double vRad = s.radialVelocity * 86400.0 / kKmPerAu;
  double p[3], v[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = r * m[0][i];
    v[i] = vRad * m[0][i] + vRa * m[1][i] + vDec * m[2][i];
  }
  const double dt = EpochToJd(epochTo) - EpochToJd(epochFrom);
  for (int i = 0; i < 3; ++i) p[i] += v[i] * dt;
  const double r2 = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  double ra2 = std::atan2(p[1], p[0]);
  if (ra2 < 0) ra2 += kTwoPi;
  const double dec2 = std::asin(p[2] / r2);
  Rotate(ra2, dec2, m);
  double along[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) along[k] += v[i] * m[k][i];
  const double plx2 = kAuPerParsec / r2;
  const double cosDec2 = std::cos(dec2);
  s.raHours = ra2 * kRadToDeg / 15.0;
  if (s.raHours >= 24.0) s.raHours -= 24.0;
  s.decDeg = dec2 * kRadToDeg;
  s.pmRa = cosDec2 != 0 ? along[1] * plx2 * kDaysPerCentury / (15.0 * cosDec2) : 0.0;
  s.pmDec = along[2] * plx2 * kDaysPerCentury;
  s.parallax = plx2;
  s.radialVelocity = along[0] * kKmPerAu / 86400.0;
}

StarRecord HipToStarRecord(const HipRecord& hip) {
  constexpr double kMasPerYearToRadPerCentury = 100.0 / 1000.0 * kArcsecToRad;
  SpaceMotion s;
  s.raHours = hip.ra / 15.0;
  s.decDeg = hip.dec;
  const double cosDec = std::cos(hip.dec * kDegToRad);
  s.pmRa = cosDec != 0 ? hip.pmRaCosDec / (cosDec * 150.0) : 0.0;
  s.pmDec = hip.pmDec * 0.1;
  s.parallax = hip.parallax * 0.001;
  s.radialVelocity = 0;
  PropagateSpaceMotion(s, kHipEpochJd, kJ2000);
  const double cosDec2 = std::cos(s.decDeg * kDegToRad);
  // Back to the catalogue's units at the new epoch.
  const double pmRaCosDecMas = s.pmRa * cosDec2 * 150.0;
  const double pmDecMas = s.pmDec * 10.0;
  const double parallaxMas = s.parallax * 1000.0;

  StarRecord star;
  star.number = hip.hip;
  star.ra = s.raHours * 15.0 * kDegToRad;
  star.dec = s.decDeg * kDegToRad;
  star.pmRa = cosDec2 != 0 ? pmRaCosDecMas * kMasPerYearToRadPerCentury / cosDec2 : 0.0;
  star.pmDec = pmDecMas * kMasPerYearToRadPerCentury;
  star.parallax = parallaxMas / 1000.0 * kArcsecToRad;
  star.radialVelocity = 0;
  star.mag100 = Mag100(hip.vmag);
  return star;
}

bool BuildHipIndex(const std::filesystem::path& hipMain, std::array<int32_t, kHipIndexSize>& index,
                   size_t* lineCount) {
  std::FILE* f = std::fopen(hipMain.c_str(), "rb");
  if (f == nullptr) return false;
  std::string line;
  int32_t lineNo = 0;
  int next = 0;  // next zone whose first line is still unknown
  while (ReadLine(f, line)) {
    int32_t hip = 0;
    double ra = 0, dec = 0;
    if (ParseHipPosition(line, hip, ra, dec)) {
      while (next < kHipIndexSize && ra >= 10.0 * next) index[static_cast<size_t>(next++)] = lineNo;
    }
    ++lineNo;
  }
  std::fclose(f);
  while (next < kHipIndexSize) index[static_cast<size_t>(next++)] = lineNo;
  if (lineCount != nullptr) *lineCount = static_cast<size_t>(lineNo);
  return true;
}

bool WriteHipIndex(const std::filesystem::path& file, const std::array<int32_t, kHipIndexSize>& index) {
  unsigned char buf[kHipIndexSize * 4];
  for (size_t i = 0; i < kHipIndexSize; ++i) PutLE<int32_t>(buf + 4 * i, index[i]);
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(buf, 1, sizeof buf, f) == sizeof buf;
  return std::fclose(f) == 0 && ok;
}

std::filesystem::path CatalogFilePath(const std::string& folderText, std::string_view name) {
  std::string p = folderText;
  if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
  p += name;
  return std::filesystem::path(p);
}

bool HipCatalog::LoadHipIndex() {
  if (indexLoaded_) return true;
  std::FILE* f = std::fopen(CatalogFilePath(folder_, kHipIndexFileName).c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char buf[kHipIndexSize * 4];
  const bool whole = std::fread(buf, 1, sizeof buf, f) == sizeof buf;
  std::fclose(f);
  if (!whole) return false;
  for (size_t i = 0; i < kHipIndexSize; ++i) index_[i] = GetI32(buf + 4 * i);
  indexLoaded_ = true;
  return true;
}

bool HipCatalog::ExtractHip(const SkyRegion& region, double limit) {
  mode = 1;
  bounds = region;
  limitMag = limit;
  linesScanned = 0;
  std::FILE* out = std::fopen(WorkFile().c_str(), "wb");
  if (out == nullptr) return false;
  std::FILE* in = std::fopen(CatalogFilePath(folder_, kHipMainFileName).c_str(), "rb");
  if (in == nullptr) {
    std::fclose(out);
    return false;
  }
  const long stride = DetectStride(in);
  auto zoneOffset = [&](double ra) -> long {
    long z = static_cast<long>(std::floor(0.1 * ra));
    if (z < 0) z = 0;
    if (z >= kHipIndexSize) z = kHipIndexSize - 1;
    long line = index_[static_cast<size_t>(z)];
    if (line < 0) line = 0;
    return line * stride;
  };

  std::string line;
  bool ok = true;
  // Scans from the current position; returns the offset of the line that
  // ended the scan (past the upper bound), or -1 at the end of the file.
  auto scan = [&](double lower, double upper) -> long {
    for (;;) {
      const long at = std::ftell(in);
      if (!ReadLine(in, line)) return -1;
      ++linesScanned;
      int32_t hip = 0;
      double ra = 0, dec = 0;
      if (!ParseHipPosition(line, hip, ra, dec)) continue;
      if (ra > upper) return at;
      if (ra < lower || dec < region.decMin || dec > region.decMax) continue;
      HipRecord rec;
      if (!ParseHipLine(line, rec) || !(rec.vmag < limit)) continue;
      unsigned char buf[kHipTmpRecordSize];
      EncodeHipTmp(rec, buf);
      if (std::fwrite(buf, 1, kHipTmpRecordSize, out) != kHipTmpRecordSize) ok = false;
      last = std::move(rec);
    }
  };

  if (region.raMin < region.raMax) {
    if (indexLoaded_) std::fseek(in, zoneOffset(region.raMin), SEEK_SET);
    scan(region.raMin, region.raMax);
  } else {
    const long stop = scan(0.0, region.raMax);
    if (indexLoaded_) {
      std::fseek(in, zoneOffset(region.raMin), SEEK_SET);
      scan(region.raMin, 360.0);
    } else if (stop >= 0) {
      // No index: go on from the line that ended the first scan.
      std::fseek(in, stop, SEEK_SET);
      scan(region.raMin, 360.0);
    }
  }
  std::fclose(in);
  if (std::fclose(out) != 0) ok = false;
  return ok;
}

bool HipCatalog::FindHip(int n, HipRecord& out) {
  mode = 0;
  std::FILE* in = std::fopen(CatalogFilePath(folder_, kHipMainFileName).c_str(), "rb");
  if (in == nullptr) return false;
  const long stride = DetectStride(in);
  long start = n - 120;
  if (start < 0) start = 0;
  std::string line;
  // Numbers missing from the catalogue put a star before line n - 1; when the
  // starting line already holds a larger number, start earlier.
  for (int tries = 0; tries < 32 && start > 0; ++tries) {
    if (std::fseek(in, start * stride, SEEK_SET) != 0 || !ReadLine(in, line)) {
      start = start > 1000 ? start - 1000 : 0;
      continue;
    }
    int32_t hip = 0;
    double ra = 0, dec = 0;
    if (!ParseHipPosition(line, hip, ra, dec) || hip <= n) break;
    const long back = static_cast<long>(hip - n) + 120;
    start = start > back ? start - back : 0;
  }
  std::fseek(in, start * stride, SEEK_SET);
  bool found = false;
  while (ReadLine(in, line)) {
    int32_t hip = 0;
    double ra = 0, dec = 0;
    if (ParseHipPosition(line, hip, ra, dec) && hip == n && ParseHipLine(line, out)) {
      found = true;
      last = out;
      break;
    }
  }
  std::fclose(in);
  return found;
}

}  // namespace zib
