// The orbital element converters.
#include "catalog/convert/element_convert.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "astro/calendar.h"
#include "astro/orbit.h"
#include "astro/satellite.h"

namespace zib {
namespace {

namespace fs = std::filesystem;

std::string PathIn(const std::string& folder, const char* name) { return (fs::path(folder) / name).string(); }

// One line without its line end, cut to max characters.
bool ReadLine(std::istream& in, std::string& line, size_t max) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > max) line.resize(max);
  return true;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// "%lf" at an offset, blanks skipped; false when the line is shorter or no
// number stands there.
bool NumberAt(const std::string& line, size_t offset, double& v) {
  if (offset >= line.size()) return false;
  double x = 0;
  if (std::sscanf(line.c_str() + offset, "%lf", &x) != 1 || !std::isfinite(x)) return false;
  v = x;
  return true;
}

bool HasControlByte(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

__attribute__((format(printf, 1, 2))) std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

}  // namespace

// ---------------------------------------------------------------- comets

ConvertResult ConvertComets(const std::string& folder, const StatusFn& status) {
  ConvertResult res;
  std::ifstream in(PathIn(folder, kCometSourceFile), std::ios::binary);
  if (!in) {
    res.status = kMsgSourceOpenFailed;
    return res;
  }
  std::ofstream out(PathIn(folder, kCometFile), std::ios::binary | std::ios::trunc);
  if (!out) {
    res.status = kMsgOutputOpenFailed;
    return res;
  }
  if (status) status(kMsgConverting);
  std::string line;
  while (ReadLine(in, line, 255)) {
    if (line.size() < 80 || line[0] == ';') continue;
    // Name: "C/1995 O1" from "C/1995 O1 (Hale-Bopp)"; "1P" from "1P/Halley".
    std::string name;
    if (line[0] >= 'A' && line[0] <= 'Z') {
      const size_t sp = line.find(' ');
      const size_t w2 = sp == std::string::npos ? sp : line.find_first_not_of(' ', sp);
      const size_t end2 = w2 == std::string::npos ? w2 : line.find(' ', w2);
      name = sp == std::string::npos ? line : w2 == std::string::npos ? line.substr(0, sp)
                                                                     : line.substr(0, sp) + " " + line.substr(w2, end2 - w2);
    } else {
      name = line.substr(0, line.find_first_of("/ "));
    }
    // The name field of "Comet.elm" is 14 characters wide; a longer name
    // would shift the numbers the reader takes by column.
    if (name.size() > 14) name.resize(14);
    name = Trim(name);
    if (name.empty() || HasControlByte(name)) continue;
    int year = 0, month = 0;
    double day = 0, q = 0, e = 0, w = 0, node = 0, inc = 0, g = 0, kappa = 0;
    if (line.size() <= 45 || std::sscanf(line.c_str() + 45, "%4d%2d%lf", &year, &month, &day) != 3) continue;
    if (!NumberAt(line, 60, q) || !NumberAt(line, 71, e) || !NumberAt(line, 81, w) || !NumberAt(line, 91, node) ||
        !NumberAt(line, 101, inc) || !NumberAt(line, 111, g) || !NumberAt(line, 117, kappa))
      continue;
    if (year < 0 || year > 9999 || month < 1 || month > 12 || !(day >= 0 && day < 32) || !(q > 0) || !(e >= 0) ||
        e > 1e3)
      continue;
    const std::string text = Format("%-14s  %04d %02d %08.5lf  ", name.c_str(), year, month, day) +
                             Format("%9.7lf %9.7lf %9.5lf %9.5lf %9.5lf ", q, e, w, node, inc) +
                             Format("%4.1lf  %4.1lf\r\n", g, kappa);
    // Only what the reader takes goes into the file (an enormous q, for
    // instance, gives no orbit).
    OrbitElements check;
    if (!CometRecordFromText(text, check)) continue;
    out << text;
    ++res.count;
  }
  out.close();
  if (!out) {
    res.status = kMsgOutputOpenFailed;
    return res;
  }
  res.ok = true;
  res.status = kMsgConverted;
  return res;
}

// ---------------------------------------------------------------- designations

bool PackNumber(std::string_view digits, std::string& out) {
  if (digits.size() > 6 || !AllDigits(digits)) return false;
  out = Format("%06d", std::atoi(std::string(digits).c_str()));
  return true;
}

namespace {

bool SurveyPrefix(std::string_view id, const char*& prefix) {
  if (id == "P-L") prefix = "PLS";
  else if (id == "T-1") prefix = "T1S";
  else if (id == "T-2") prefix = "T2S";
  else if (id == "T-3") prefix = "T3S";
  else return false;
  return true;
}

void SplitWords(std::string_view s, std::string& w1, std::string& w2, std::string& rest) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) words.emplace_back(s.substr(i, j - i));
    i = j;
  }
  w1 = words.size() > 0 ? words[0] : "";
  w2 = words.size() > 1 ? words[1] : "";
  rest.clear();
  for (size_t k = 2; k < words.size(); ++k) rest += words[k];
}

}  // namespace

bool PackDesignation(std::string_view designation, std::string& out) {
  std::string w1, w2, rest;
  SplitWords(designation, w1, w2, rest);
  if (!rest.empty() || w1.empty() || w2.empty()) return false;
  if (w1[0] == 'A') w1[0] = '1';  // old style: A899 OF = 1899 OF
  const char* prefix = nullptr;
  if (SurveyPrefix(w2, prefix)) {
    if (w1.size() > 4 || !AllDigits(w1)) return false;
    out = Format("%3s%04d", prefix, std::atoi(w1.c_str()));
    return true;
  }
  if (w1.size() != 4 || !AllDigits(w1)) return false;
  const int year = std::atoi(w1.c_str());
  char century;
  if (year >= 1800 && year < 1900) century = 'I';
  else if (year >= 1900 && year < 2000) century = 'J';
  else if (year >= 2000 && year < 2100) century = 'K';
  else return false;
  if (w2.size() < 2 || w2[0] < 'A' || w2[0] > 'Z' || w2[1] < 'A' || w2[1] > 'Z') return false;
  const std::string cycle = w2.substr(2);
  if (!cycle.empty() && !AllDigits(cycle)) return false;
  std::string cc;
  if (cycle.empty()) {
    cc = "00";
  } else if (cycle.size() <= 2) {
    cc = Format("%02d", std::atoi(cycle.c_str()));
  } else {
    // Three or more digits: a letter for the tens and hundreds, then the
    // units; a count too large for the letters gets "?".
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    size_t first = cycle.find_first_not_of('0');
    const std::string digits = first == std::string::npos ? "0" : cycle.substr(first);
    const long tens = digits.size() > 6 ? 1000000 : std::atol(digits.substr(0, digits.size() - 1).c_str());
    const long index = tens - 10;
    if (index < 0) cc = Format("%02ld", tens * 10 + (digits.back() - '0'));
    else cc = std::string(1, index < 52 ? kLetters[index] : '?') + digits.back();
  }
  out = std::string(1, century) + w1.substr(2, 2) + w2[0] + cc + w2[1];
  return true;
}

// ---------------------------------------------------------------- asteroids

std::pair<const char*, const char*> AstorbConditionLabels(int option) {
  switch (option) {
    case kAstorbNumbered:
      return {"最小番号", "最大番号"};
    case kAstorbUnnumbered:
      return {"発見年", "発見期"};
    case kAstorbSurvey:
      return {"ｻｰﾍﾞｲID", ""};
    default:
      return {"", ""};
  }
}

bool ValidateAstorbConditions(AstorbRequest& req, AstorbFilter& f, std::string& status) {
  f = AstorbFilter{};
  f.option = req.option;
  const std::string a = Trim(req.id1), b = Trim(req.id2);
  bool ok = true;
  switch (req.option) {
    case kAstorbAll:
      req.mode = kAstorbNew;
      req.id1.clear();
      req.id2.clear();
      break;
    case kAstorbNumbered:
      if (!a.empty()) ok = ok && a.size() <= 6 && AllDigits(a);
      if (!b.empty()) ok = ok && b.size() <= 6 && AllDigits(b);
      if (ok) {
        f.minNumber = a.empty() ? 0 : std::atol(a.c_str());
        f.maxNumber = b.empty() ? 999999 : std::atol(b.c_str());
        ok = f.minNumber <= f.maxNumber;
      }
      break;
    case kAstorbUnnumbered:
      // Provisional designations run from 1800 to the end of the "K" century.
      ok = a.size() == 4 && AllDigits(a);
      if (ok) {
        f.year = std::atoi(a.c_str());
        ok = f.year >= 1800 && f.year <= 2099;
      }
      if (ok && !b.empty()) {
        ok = b.size() == 1 && b[0] >= 'A' && b[0] <= 'Z' && b[0] != 'I' && b[0] != 'Z';
        if (ok) f.halfMonth = b[0];
      }
      break;
    case kAstorbSurvey: {
      const char* prefix = nullptr;
      ok = a.empty() || SurveyPrefix(a, prefix);
      f.surveyId = a;
      break;
    }
    default:
      ok = false;
  }
  if (req.mode != kAstorbNew && req.mode != kAstorbAppend) ok = false;
  if (!ok) status = kMsgConditionError;
  return ok;
}

namespace {

struct AstorbEntry {
  bool numbered = false;
  long number = 0;
  std::string name;  // numbered: the name (Shift-JIS bytes); unnumbered: the designation
  std::string key;   // "%06d" or the packed designation
  int year = 0, month = 0, day = 0;
  AsteroidText elements;  // angles in degrees until the record is made
};

// Parses an "Astorb.dat" line and applies the filter; false skips it.
bool AstorbLine(const std::string& line, const AstorbFilter& f, AstorbEntry& out) {
  if (line.size() < 170) return false;
  AstorbEntry en;
  en.numbered = line[5] != ' ';
  if (en.numbered) {
    const std::string num = Trim(line.substr(0, 6));
    if (!PackNumber(num, en.key)) return false;
    en.number = std::atol(num.c_str());
    en.name = Trim(line.substr(7, 18));
    if (f.option == kAstorbUnnumbered || f.option == kAstorbSurvey) return false;
    if (f.option == kAstorbNumbered && (en.number < f.minNumber || en.number > f.maxNumber)) return false;
  } else {
    en.name = Trim(line.substr(7, 12));
    std::string w1, w2, rest;
    SplitWords(en.name, w1, w2, rest);
    if (!w1.empty() && w1[0] == 'A') w1[0] = '1';
    const char* prefix = nullptr;
    const bool survey = SurveyPrefix(w2, prefix);
    if (f.option == kAstorbNumbered) return false;
    if (f.option == kAstorbUnnumbered) {
      if (survey || std::atoi(w1.c_str()) != f.year || !AllDigits(w1)) return false;
      if (f.halfMonth && (w2.empty() || w2[0] != f.halfMonth)) return false;
    }
    if (f.option == kAstorbSurvey && (!survey || (!f.surveyId.empty() && w2 != f.surveyId))) return false;
    if (!PackDesignation(en.name, en.key)) return false;
  }
  char ys[5] = {}, ms[3] = {}, ds[3] = {};
  if (std::sscanf(line.c_str() + 106, "%4s%2s%2s", ys, ms, ds) != 3 || !AllDigits(ys) || !AllDigits(ms) ||
      !AllDigits(ds))
    return false;
  en.year = std::atoi(ys);
  en.month = std::atoi(ms);
  en.day = std::atoi(ds);
  if (en.month < 1 || en.month > 12 || en.day < 1 || en.day > 31) return false;
  AsteroidText& t = en.elements;
  if (!NumberAt(line, 42, t.H) || !NumberAt(line, 48, t.G) || !NumberAt(line, 115, t.M) ||
      !NumberAt(line, 126, t.omega) || !NumberAt(line, 137, t.node) || !NumberAt(line, 148, t.inc) ||
      !NumberAt(line, 158, t.e) || !NumberAt(line, 169, t.a))
    return false;
  if (!(t.a > 0) || !(t.e >= 0) || !(t.e < 1)) return false;
  out = std::move(en);
  return true;
}

bool AstorbRecord(const AstorbEntry& en, OrbitElements& el) {
  AsteroidText t = en.elements;
  t.name = en.key;
  t.epochJd = CalendarToJd(en.year, en.month, en.day);
  t.M *= kDegToRad;
  t.omega *= kDegToRad;
  t.node *= kDegToRad;
  t.inc *= kDegToRad;
  return AsteroidRecordFromText(t, el);
}

std::string AsterTextLine(const AstorbEntry& en) {
  const AsteroidText& t = en.elements;
  const std::string tail = Format("%04d %02d %4.1lf  %9.5lf  %10.8lf  %10.8lf  %9.5lf  %9.5lf  %8.5lf  %5.2lf %5.2lf\r\n",
                                  en.year, en.month, static_cast<double>(en.day), t.M, t.a, t.e, t.omega, t.node,
                                  t.inc, t.H, t.G);
  if (en.numbered) return Format("%06ld %-18s ", en.number, en.name.c_str()) + tail;
  return Format("%-8s                  ", en.key.c_str()) + tail;
}

enum class PassEnd { kDone, kFailed, kCancelled };

}  // namespace

ConvertResult ConvertAstorb(const std::string& folder, AstorbRequest& req, const ProgressFn& progress,
                            const StatusFn& status) {
  ConvertResult res;
  AstorbFilter filter;
  if (!ValidateAstorbConditions(req, filter, res.status)) return res;
  if (status) status(kMsgAstorbConverting);

  const std::string src = PathIn(folder, kAstorbFile);
  const std::string outPath[2] = {PathIn(folder, kAsterTextFile), PathIn(folder, kAsterBinFile)};
  const bool append = req.mode == kAstorbAppend;
  std::error_code ec;
  uintmax_t before[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const uintmax_t s = fs::file_size(outPath[i], ec);
    before[i] = append && !ec ? s : 0;
  }
  const uintmax_t srcSize = fs::file_size(src, ec);
  const double total = ec || srcSize == 0 ? 1.0 : 2.0 * static_cast<double>(srcSize);

  int counts[2] = {0, 0};
  PassEnd end = PassEnd::kDone;
  for (int pass = 0; pass < 2 && end == PassEnd::kDone; ++pass) {
    std::ifstream in(src, std::ios::binary);
    std::ofstream out(outPath[pass], std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!in || !out) {
      end = PassEnd::kFailed;
      break;
    }
    std::string line;
    double done = pass == 0 ? 0.0 : total / 2.0;
    long lines = 0;
    unsigned char rec[kOrbitRecordBytes];
    while (std::getline(in, line)) {
      done += static_cast<double>(line.size() + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > 279) line.resize(279);
      if (progress && ++lines % 4096 == 0 && !progress(std::fmin(1.0, done / total))) {
        end = PassEnd::kCancelled;
        break;
      }
      AstorbEntry en;
      OrbitElements el;
      if (!AstorbLine(line, filter, en) || !AstorbRecord(en, el)) continue;
      if (pass == 0) {
        out << AsterTextLine(en);
      } else {
        WriteOrbitRecord(el, rec);
        out.write(reinterpret_cast<const char*>(rec), kOrbitRecordBytes);
      }
      ++counts[pass];
    }
    out.close();
    if (end == PassEnd::kDone && (!out || in.bad())) end = PassEnd::kFailed;
  }
  if (end == PassEnd::kCancelled) {
    for (int i = 0; i < 2; ++i) {
      const uintmax_t s = fs::file_size(outPath[i], ec);
      if (!ec && s > before[i]) fs::resize_file(outPath[i], before[i], ec);
    }
    res.status = kMsgAstorbCancelled;
    return res;
  }
  if (end == PassEnd::kFailed) {
    res.status = kMsgAstorbFailed;
    return res;
  }
  if (progress) progress(1.0);
  res.ok = true;
  res.count = counts[1];
  res.status = kMsgAstorbSucceeded;
  res.status.replace(res.status.find("%d"), 2, std::to_string(res.count));
  return res;
}

// ---------------------------------------------------------------- satellites

namespace {

// The check digit of a two-line element line: the digits of its first 68
// columns added up, each minus sign counting 1, modulo 10.
bool TleChecksumOk(const std::string& line) {
  if (line.size() != 69 || line[68] < '0' || line[68] > '9') return false;
  int sum = 0;
  for (size_t i = 0; i < 68; ++i) {
    if (line[i] >= '0' && line[i] <= '9') sum += line[i] - '0';
    else if (line[i] == '-') sum += 1;
  }
  return sum % 10 == line[68] - '0';
}

// A fixed-width number field of an element line: blanks around one plain
// decimal number (digits with at most one point).
bool TleNumberField(std::string_view field, bool allowPoint = true) {
  size_t b = 0, e = field.size();
  while (b < e && field[b] == ' ') ++b;
  while (e > b && field[e - 1] == ' ') --e;
  if (b == e) return false;
  bool point = false, digit = false;
  for (size_t i = b; i < e; ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && allowPoint && !point) point = true;
    else return false;
  }
  return digit;
}

}  // namespace

std::string SatelliteName(std::string_view line) {
  std::string s(line);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (!s.empty() && s.back() == ')') {
    const size_t open = s.rfind('(');
    if (open != std::string::npos) {
      s.resize(open);
      while (!s.empty() && s.back() == ' ') s.pop_back();
    }
  }
  if (s.size() > 24) {
    // Do not cut a double-byte Shift-JIS character in two.
    size_t i = 0;
    while (i < 24) {
      const auto c = static_cast<unsigned char>(s[i]);
      const size_t len = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
      if (i + len > 24) break;
      i += len;
    }
    s.resize(i);
  }
  return s;
}

ConvertResult ConvertSatellites(const std::string& folder) {
  ConvertResult res;
  std::ifstream in(PathIn(folder, kSatSourceFile), std::ios::binary);
  if (!in) {
    res.status = kMsgSatSourceOpenFailed;
    return res;
  }
  std::ofstream out(PathIn(folder, kSatFile), std::ios::binary | std::ios::trunc);
  if (!out) {
    res.status = kMsgSatOutputOpenFailed;
    return res;
  }
  std::string name, l1, l2;
  for (;;) {
    // The end of the file, or an empty line, between sets ends the list.
    if (!ReadLine(in, name, 255) || name.empty()) break;
    const std::string satName = SatelliteName(name);
    // A name the layer would take for a comment, or with control bytes
    // that the fixed-width line cannot carry, is a malformed first line.
    if (satName.empty() || satName[0] == ';' || HasControlByte(satName)) {
      res.status = kMsgSatFormat1;
      break;
    }
    if (!ReadLine(in, l1, 255)) {
      res.status = kMsgSatRead2;
      break;
    }
    int yy = 0;
    double doy = 0;
    if (l1.size() != 69 || l1[0] != '1' || !TleChecksumOk(l1) ||
        !TleNumberField(l1.substr(18, 14)) || std::sscanf(l1.substr(18, 14).c_str(), "%2d%lf", &yy, &doy) != 2 ||
        yy < 0 || yy > 99 || !(doy >= 1 && doy < 367)) {
      res.status = kMsgSatFormat2;
      break;
    }
    if (!ReadLine(in, l2, 255)) {
      res.status = kMsgSatRead3;
      break;
    }
    // The second line: the check digit, the same catalogue number as the
    // first, and a number in every column that is copied.
    if (l2.size() != 69 || l2[0] != '2' || !TleChecksumOk(l2) || l2.compare(2, 5, l1, 2, 5) != 0 ||
        !TleNumberField(l2.substr(8, 8)) || !TleNumberField(l2.substr(17, 8)) ||
        !TleNumberField(l2.substr(26, 7), false) || l2[26] == ' ' || !TleNumberField(l2.substr(34, 8)) ||
        !TleNumberField(l2.substr(43, 8)) || !TleNumberField(l2.substr(52, 11))) {
      res.status = kMsgSatFormat3;
      break;
    }
    const int year = yy < 57 ? 2000 + yy : 1900 + yy;
    const CalendarDate d = JdToCalendar(CalendarToJd(year - 1, 12, 31.0) + doy);
    const std::string inc = l2.substr(8, 8), node = l2.substr(17, 8), ecc = l2.substr(26, 7);
    const std::string peri = l2.substr(34, 8), anomaly = l2.substr(43, 8), motion = l2.substr(52, 11);
    const std::string text = Format("%-24s", satName.c_str()) + Format("%4d %02d %011.8lf  ", d.year, d.month, d.day) +
                             Format("%s  %s  0.%s  %s  %s  %s\r\n", anomaly.c_str(), motion.c_str(), ecc.c_str(),
                                    peri.c_str(), node.c_str(), inc.c_str());
    // What is written must be what the satellite layer reads (a mean motion
    // of zero, for one, gives no orbit).
    SatelliteElements check;
    if (!ParseSatelliteLine(text, check)) {
      res.status = kMsgSatFormat3;
      break;
    }
    out << text;
    ++res.count;
  }
  out.close();
  if (!out && res.status.empty()) res.status = kMsgSatOutputOpenFailed;
  res.ok = res.status.empty();
  return res;
}

}  // namespace zib
