#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "astro/orbit.h"
#include "astro/satellite.h"
#include "catalog/convert/astorb_dialog.h"
#include "catalog/convert/element_convert.h"
#include "solar_fixture.h"

namespace zib {
namespace {

// Puts text at a column of a line (the published layouts are by column).
void Put(std::string& line, size_t col, const std::string& text) {
  if (line.size() < col + text.size()) line.resize(col + text.size(), ' ');
  line.replace(col, text.size(), text);
}

// A number right-aligned in width w with p decimals.
std::string Fmt(int w, int p, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, p, v);
  return buf;
}

// A "Soft06Cmt.txt" line: name, perihelion date at offset 45, q 60, e 71,
// ω 81, Ω 91, i 101, g 111, κ 117.
std::string CometLine(const std::string& name, const char* date, double q, double e, double w, double node, double inc,
                      double g, double k) {
  std::string l(128, ' ');
  Put(l, 0, name);
  Put(l, 45, date);
  Put(l, 60, Fmt(9, 6, q));
  Put(l, 71, Fmt(8, 6, e));
  Put(l, 81, Fmt(8, 4, w));
  Put(l, 91, Fmt(8, 4, node));
  Put(l, 101, Fmt(8, 4, inc));
  Put(l, 111, Fmt(4, 1, g));
  Put(l, 117, Fmt(4, 1, k));
  return l + "\r\n";
}

// An "Astorb.dat" line: number (0-5), name or designation (7-24), H (42),
// G (48), epoch yyyymmdd (106), M (115), ω (126), Ω (137), i (148), e (158),
// a (169); the rest of the 266 columns blank.
std::string AstorbLine(const std::string& number, const std::string& name, double H, double G, const char* epoch,
                       double M, double w, double node, double inc, double e, double a) {
  std::string l(266, ' ');
  char num[8];
  std::snprintf(num, sizeof num, "%6s", number.c_str());
  Put(l, 0, num);
  Put(l, 7, name);
  Put(l, 26, "JPL SBDB");
  Put(l, 42, Fmt(5, 2, H));
  Put(l, 48, Fmt(5, 2, G));
  Put(l, 106, epoch);
  Put(l, 115, Fmt(10, 6, M));
  Put(l, 126, Fmt(10, 6, w));
  Put(l, 137, Fmt(10, 6, node));
  Put(l, 148, Fmt(9, 6, inc));
  Put(l, 158, Fmt(10, 8, e));
  Put(l, 169, Fmt(12, 8, a));
  return l + "\r\n";
}

// Real elements (JPL SBDB, epoch 2022 Aug 9.0 TT, as shipped in Debian
// kstars-data asteroids.dat); the survey and old-style entries reuse them
// under those designations.
std::string AstorbFixture() {
  return AstorbLine("1", "Ceres", 3.33, 0.12, "20220809", 334.3271699, 73.5316252, 80.2664361, 10.5867951,
                    0.0786357569, 2.766619045) +
         AstorbLine("433", "Eros", 10.31, 0.46, "20220809", 358.8212586, 178.9325148, 304.2910557, 10.8279584,
                    0.2227328427, 1.458150545) +
         AstorbLine("2412", "Wil", 11.91, 0.15, "20220809", 103.6481699, 343.1746017, 303.4599988, 7.1231285,
                    0.1484680897, 2.67923386) +
         AstorbLine("", "1995 DB2", 7.6, 0.15, "20220809", 32.308827, 359.1757503, 128.6964061, 4.1097735,
                    0.1305812685, 46.13174285) +
         AstorbLine("", "3537 P-L", 11.91, 0.15, "20220809", 103.6481699, 343.1746017, 303.4599988, 7.1231285,
                    0.1484680897, 2.67923386) +
         AstorbLine("", "A899 OF", 12.0, 0.15, "20220809", 10.0, 20.0, 30.0, 5.0, 0.1, 2.5) +
         // Malformed lines: short, non-numeric a, e ≥ 1; then a cycle count too
         // large for the packing letters (packed with "?", as the rules say).
         "     5 Short line\r\n" +
         AstorbLine("6", "Hebe", 5.57, 0.24, "20220809", 39.7, 239.5, 138.6, 14.7, 0.2028, 0).replace(169, 12, "  abcdefgh  ") +
         AstorbLine("7", "Iris", 5.62, 0.15, "20220809", 101.1, 145.4, 259.5, 5.5, 1.2, 2.38) +
         AstorbLine("", "2005 AB99999999", 12.0, 0.15, "20220809", 10.0, 20.0, 30.0, 5.0, 0.1, 2.5);
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(ConvertComets, WritesCometElmFromThePublishedColumns) {
  test::TempFolder dir;
  ConvertResult r = ConvertComets(dir.str());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, "源データのオープンに失敗！！");
  // Elements: JPL SBDB (Debian kstars-data comets.dat).
  dir.write("Soft06Cmt.txt", CometLine("1P/Halley", "1986 02  5.8953", 0.585978, 0.967143, 111.3325, 58.4201,
                                       162.2627, 5.5, 13.6) +
                                 "; comment line, long enough to be read if it were not a comment ..............\r\n" +
                                 "C/2021 A1 (Leonard)  too short\r\n" +
                                 CometLine("C/1995 O1 (Hale-Bopp)", "1997 04  1.9378", 0.917414, 0.994961,
                                           130.6620, 282.9488, 89.2171, -2.0, 4.0) +
                                 CometLine("C/2021 A1 (Leonard)", "2022 01  3.2935", 0.615165, 1.000087, 225.0875,
                                           255.8833, 132.6862, 11.7, 12.6) +
                                 CometLine("2P/Encke", "2017 03 10.0367", 0.335950, 0.848339, 186.5473, 334.5678,
                                           11.7814, 15.4, 0.0) +
                                 CometLine("C/2099 X9 (Bad)", "2099 13  1.0000", 1.0, 0.5, 0, 0, 0, 5, 5) +
                                 CometLine("C/2099 X8 (Bad)", "2099 01  1.0000", -1.0, 1.5, 0, 0, 0, 5, 5));
  std::vector<std::string> seen;
  r = ConvertComets(dir.str(), [&](const std::string& m) { seen.push_back(m); });
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.status, "変換完了");
  EXPECT_EQ(seen, std::vector<std::string>{"変換中"});
  EXPECT_EQ(r.count, 4);
  const std::string out = dir.read("Comet.elm");
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "1P              1986 02 05.89530  0.5859780 0.9671430 111.33250  58.42010 162.26270  5.5  13.6\r\n");
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < out.size()) {
    const size_t end = out.find('\n', pos);
    OrbitElements el;
    ASSERT_TRUE(CometRecordFromText(out.substr(pos, end - pos), el));
    names.push_back(el.Name);
    pos = end + 1;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"1P", "C/1995 O1", "C/2021 A1", "2P"}));
  // An output that cannot be written.
  std::filesystem::remove(dir.file("Comet.elm"));
  std::filesystem::create_directory(dir.file("Comet.elm"));
  EXPECT_EQ(ConvertComets(dir.str()).status, "変換データのオープンに失敗！！");
}

TEST(PackDesignation, PublishedPackingRules) {
  const std::pair<const char*, const char*> good[] = {
      {"1995 XA", "J95X00A"},   {"2040 P-L", "PLS2040"},  {"3138 T-1", "T1S3138"}, {"1010 T-2", "T2S1010"},
      {"4101 T-3", "T3S4101"},  {"1995 XA5", "J95X05A"},  {"1998 SQ108", "J98SA8Q"}, {"2007 TA123", "K07TC3A"},
      {"2019 AA619", "K19Az9A"}, {"2019 AA620", "K19A?0A"}, {"1899 OF", "I99O00F"},   {"A899 OF", "I99O00F"},
      {"2005 AB99999999999999999999", "K05A?9B"},
  };
  for (const auto& [in, want] : good) {
    std::string out;
    EXPECT_TRUE(PackDesignation(in, out)) << in;
    EXPECT_EQ(out, want) << in;
  }
  for (const char* bad : {"", "1995", "95 XA", "1995 X", "1995 xa", "2150 AA", "1700 AA", "12345 P-L", "1995 XA1b",
                          "1995 XA 1", "P-L"}) {
    std::string out = "unchanged";
    EXPECT_FALSE(PackDesignation(bad, out)) << bad;
  }
  std::string n;
  EXPECT_TRUE(PackNumber("433", n));
  EXPECT_EQ(n, "000433");
  EXPECT_TRUE(PackNumber("123456", n));
  EXPECT_EQ(n, "123456");
  for (const char* bad : {"", "1234567", "12a", "-1"}) EXPECT_FALSE(PackNumber(bad, n)) << bad;
}

TEST(ConvertAstorb, ConditionsAreValidatedByOption) {
  struct Case {
    int option;
    const char* id1;
    const char* id2;
    bool ok;
  };
  const Case cases[] = {
      {kAstorbNumbered, "", "", true},        {kAstorbNumbered, "10", "500", true},
      {kAstorbNumbered, "500", "10", false},  {kAstorbNumbered, "12a", "", false},
      {kAstorbNumbered, "1234567", "", false}, {kAstorbUnnumbered, "1995", "", true},
      {kAstorbUnnumbered, "1995", "X", true}, {kAstorbUnnumbered, "95", "", false},
      {kAstorbUnnumbered, "1799", "", false}, {kAstorbUnnumbered, "1995", "I", false},
      {kAstorbUnnumbered, "1995", "Z", false}, {kAstorbUnnumbered, "1995", "x", false},
      {kAstorbUnnumbered, "1995", "XA", false}, {kAstorbSurvey, "", "", true},
      {kAstorbSurvey, "T-3", "", true},       {kAstorbSurvey, "P-X", "", false},
      {7, "", "", false},
  };
  for (const Case& c : cases) {
    AstorbRequest req{kAstorbNew, c.option, c.id1, c.id2};
    AstorbFilter f;
    std::string status;
    EXPECT_EQ(ValidateAstorbConditions(req, f, status), c.ok) << c.option << " " << c.id1 << " " << c.id2;
    EXPECT_EQ(status, c.ok ? "" : "変換条件エラー!!");
  }
  // "総て": back to new files, both edits cleared.
  AstorbRequest all{kAstorbAppend, kAstorbAll, "12", "34"};
  AstorbFilter f;
  std::string status;
  EXPECT_TRUE(ValidateAstorbConditions(all, f, status));
  EXPECT_EQ(all.mode, kAstorbNew);
  EXPECT_TRUE(all.id1.empty() && all.id2.empty());
  // A failed validation writes nothing.
  test::TempFolder dir;
  dir.write("Astorb.dat", AstorbFixture());
  AstorbRequest bad{kAstorbNew, kAstorbNumbered, "9", "1", };
  EXPECT_EQ(ConvertAstorb(dir.str(), bad).status, "変換条件エラー!!");
  EXPECT_FALSE(std::filesystem::exists(dir.file("Aster.elm")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Aster.bin")));
}

TEST(ConvertAstorb, BothPassesAndTheLookups) {
  test::TempFolder dir;
  AstorbRequest req{kAstorbNew, kAstorbAll, "", ""};
  EXPECT_EQ(ConvertAstorb(dir.str(), req).status, "変換に失敗しました!!");
  dir.write("Astorb.dat", AstorbFixture());
  std::vector<double> progress;
  ConvertResult r = ConvertAstorb(dir.str(), req, [&](double f) {
    progress.push_back(f);
    return true;
  });
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 7);
  EXPECT_EQ(r.status, "変換成功 (7)件");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
  const std::string text = dir.read("Aster.elm");
  EXPECT_EQ(Lines(text), 7u);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "000001 Ceres              2022 08  9.0  334.32717  2.76661905  0.07863576   73.53163   80.26644  "
            "10.58680   3.33  0.12\r\n");
  EXPECT_NE(text.find("J95D02B" + std::string(19, ' ') + "2022 08  9.0"), std::string::npos);
  EXPECT_NE(text.find("K05A?9B "), std::string::npos);
  EXPECT_NE(text.find("PLS3537 "), std::string::npos);
  EXPECT_NE(text.find("I99O00F "), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(dir.file("Aster.bin")), 7 * kOrbitRecordBytes);

  OrbitElements el;
  // Text lookup: a four-letter name leaves the numbers where the reader
  // starts; a longer name does not, and the record file finds it.
  ASSERT_TRUE(FindAsteroidInText("000433", dir.file("Aster.elm"), el));
  EXPECT_EQ(el.Name, "000433");
  EXPECT_NEAR(el.Mag1, 10.31, 1e-12);
  EXPECT_FALSE(FindAsteroidInText("000001", dir.file("Aster.elm"), el));
  ASSERT_TRUE(FindAsteroidInRecords("000001", dir.file("Aster.bin"), el));
  EXPECT_EQ(el.Name, "000001");
  EXPECT_EQ(el.Kind, 1);
  EXPECT_EQ(el.Unnumbered, 0);
  EXPECT_NEAR(el.AxisOrQ, 2.76661905, 1e-12);
  ASSERT_TRUE(FindAsteroidInText("J95D02B", dir.file("Aster.elm"), el));
  OrbitElements fromBin;
  ASSERT_TRUE(FindAsteroidInRecords("J95D02B", dir.file("Aster.bin"), fromBin));
  EXPECT_EQ(fromBin.Unnumbered, 1);
  EXPECT_NEAR(fromBin.PeriJd, el.PeriJd, 1e-3);  // the text carries rounded elements
  EXPECT_FALSE(FindAsteroidInRecords("K99Z99Z", dir.file("Aster.bin"), el));
  EXPECT_FALSE(FindAsteroidInRecords("00", dir.file("Aster.bin"), el));
  EXPECT_FALSE(FindAsteroidInText("000433", dir.file("missing.elm"), el));
  EXPECT_FALSE(FindAsteroidInRecords("000433", dir.file("missing.bin"), el));

  // A record cut short at the end of the file is not read.
  const std::string bin = dir.read("Aster.bin");
  dir.write("Cut.bin", bin.substr(0, 5 * kOrbitRecordBytes + 60));
  EXPECT_TRUE(FindAsteroidInRecords("PLS3537", dir.file("Cut.bin"), el));
  EXPECT_FALSE(FindAsteroidInRecords("I99O00F", dir.file("Cut.bin"), el));
  int n = 0;
  EXPECT_TRUE(ForEachOrbitRecord(dir.file("Cut.bin"), [&](const OrbitElements&) { return ++n, true; }));
  EXPECT_EQ(n, 5);
  (void)bin;
}

TEST(ConvertAstorb, FiltersAndAppend) {
  test::TempFolder dir;
  dir.write("Astorb.dat", AstorbFixture());
  struct Case {
    int option;
    const char* id1;
    const char* id2;
    int count;
  };
  const Case cases[] = {
      {kAstorbNumbered, "", "", 3},         {kAstorbNumbered, "2", "500", 1},  {kAstorbNumbered, "2413", "", 0},
      {kAstorbUnnumbered, "1995", "", 1},   {kAstorbUnnumbered, "1995", "D", 1}, {kAstorbUnnumbered, "1995", "X", 0},
      {kAstorbUnnumbered, "1899", "", 1},   {kAstorbSurvey, "", "", 1},        {kAstorbSurvey, "P-L", "", 1},
      {kAstorbSurvey, "T-1", "", 0},
  };
  for (const Case& c : cases) {
    AstorbRequest req{kAstorbNew, c.option, c.id1, c.id2};
    const ConvertResult r = ConvertAstorb(dir.str(), req);
    ASSERT_TRUE(r.ok) << r.status;
    EXPECT_EQ(r.count, c.count) << c.option << " " << c.id1 << " " << c.id2;
    EXPECT_EQ(Lines(dir.read("Aster.elm")), static_cast<size_t>(c.count));
    EXPECT_EQ(std::filesystem::file_size(dir.file("Aster.bin")), c.count * kOrbitRecordBytes);
  }
  // Appending adds to both files, with no header.
  AstorbRequest numbered{kAstorbNew, kAstorbNumbered, "", ""};
  ASSERT_TRUE(ConvertAstorb(dir.str(), numbered).ok);
  const std::string before = dir.read("Aster.elm");
  AstorbRequest more{kAstorbAppend, kAstorbUnnumbered, "1995", ""};
  const ConvertResult r = ConvertAstorb(dir.str(), more);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.status, "変換成功 (1)件");
  const std::string after = dir.read("Aster.elm");
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(Lines(after), 4u);
  EXPECT_EQ(std::filesystem::file_size(dir.file("Aster.bin")), 4 * kOrbitRecordBytes);
  OrbitElements el;
  EXPECT_TRUE(FindAsteroidInRecords("000433", dir.file("Aster.bin"), el));
  EXPECT_TRUE(FindAsteroidInRecords("J95D02B", dir.file("Aster.bin"), el));
}

TEST(ConvertAstorb, CancelPutsBothFilesBack) {
  test::TempFolder dir;
  std::string big;
  for (int i = 0; i < 3000; ++i) big += AstorbFixture();
  dir.write("Astorb.dat", big);
  AstorbRequest first{kAstorbNew, kAstorbNumbered, "1", "1"};
  ASSERT_TRUE(ConvertAstorb(dir.str(), first).ok);
  const std::string elm = dir.read("Aster.elm"), bin = dir.read("Aster.bin");
  for (double stopAt : {0.1, 0.7}) {
    AstorbRequest req{kAstorbAppend, kAstorbNumbered, "", ""};
    const ConvertResult r = ConvertAstorb(dir.str(), req, [&](double f) { return f < stopAt; });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, "変換を取り消しました");
    EXPECT_EQ(dir.read("Aster.elm"), elm);
    EXPECT_EQ(dir.read("Aster.bin"), bin);
  }
}

TEST(AstorbDialog, LabelsFollowTheOptionAndAllResetsModeAndEdits) {
  AstorbDialogModel m;
  EXPECT_EQ(m.option, kAstorbNumbered);
  EXPECT_EQ(m.mode, kAstorbNew);
  EXPECT_STREQ(m.Labels().first, "最小番号");
  EXPECT_STREQ(m.Labels().second, "最大番号");
  m.option = kAstorbUnnumbered;
  EXPECT_STREQ(m.Labels().first, "発見年");
  EXPECT_STREQ(m.Labels().second, "発見期");
  m.option = kAstorbSurvey;
  EXPECT_STREQ(m.Labels().first, "ｻｰﾍﾞｲID");
  EXPECT_TRUE(m.Edit1Used());
  EXPECT_FALSE(m.Edit2Used());
  m.option = kAstorbAll;
  EXPECT_FALSE(m.Edit1Used());

  test::TempFolder dir;
  dir.write("Astorb.dat", AstorbFixture());
  m.mode = kAstorbAppend;
  m.id1 = "12";
  m.id2 = "34";
  std::vector<std::string> seen;
  const ConvertResult r = m.Convert(dir.str(), {}, [&](const std::string& t) { seen.push_back(t); });
  ASSERT_TRUE(r.ok) << r.status;
  // "総て" always writes new files, without conditions.
  EXPECT_EQ(m.mode, kAstorbNew);
  EXPECT_EQ(m.id1, "");
  EXPECT_EQ(m.id2, "");
  EXPECT_EQ(seen, (std::vector<std::string>{"変換中...", "変換成功 (7)件"}));
  EXPECT_EQ(m.Status(), "変換成功 (7)件");
  EXPECT_TRUE(m.Converted());
  EXPECT_FALSE(m.Busy());
  // A new showing starts with an empty status line and keeps the choices.
  m.Show();
  EXPECT_EQ(m.Status(), "");
  EXPECT_FALSE(m.Converted());
  EXPECT_EQ(m.option, kAstorbAll);
}

TEST(AstorbDialog, BadConditionsAndCancelLeaveNothingConverted) {
  test::TempFolder dir;
  std::string big;
  for (int i = 0; i < 3000; ++i) big += AstorbFixture();
  dir.write("Astorb.dat", big);
  AstorbDialogModel m;
  m.option = kAstorbUnnumbered;
  m.id1 = "95";
  EXPECT_FALSE(m.Convert(dir.str()).ok);
  EXPECT_EQ(m.Status(), "変換条件エラー!!");
  EXPECT_FALSE(std::filesystem::exists(dir.file("Aster.bin")));

  // "取消し" while it runs: the conversion stops at its next progress report.
  m.option = kAstorbNumbered;
  m.id1 = m.id2 = "";
  int reports = 0;
  bool busyInside = false;
  const ConvertResult r = m.Convert(dir.str(), [&](double) {
    busyInside = m.Busy();
    if (++reports == 2) m.Cancel();
  });
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(m.Status(), "変換を取り消しました");
  EXPECT_FALSE(m.Converted());
  EXPECT_EQ(std::filesystem::file_size(dir.file("Aster.elm")), 0u);
  // The next run is not cancelled by the last one's request.
  EXPECT_TRUE(m.Convert(dir.str()).ok);
  EXPECT_TRUE(m.Converted());
}

const char* kIss[] = {"ISS (ZARYA)             ",
                      "1 25544U 98067A   04005.51955591  .00019728  00000-0  19085-3 0  9701",
                      "2 25544  51.6297  78.4979 0006431 344.6528 119.5204 15.66405366292649"};
const char* kProgress[] = {"PROGRESS-M 48           ",
                           "1 27873U 03039A   04004.82500000  .00018733  00000-0  18171-3 0  1068",
                           "2 27873  51.6298  82.0291 0006742 342.9757 161.9609 15.66375652 20143"};

std::string Set(const char* const* s, const char* name = nullptr) {
  return std::string(name ? name : s[0]) + "\r\n" + s[1] + "\r\n" + s[2] + "\r\n";
}

TEST(ConvertSatellites, TwoLineSetsToAsatElm) {
  // Two-line sets of 2004 Jan 5 (Debian xplanet, satellites/iss.tle).
  test::TempFolder dir;
  EXPECT_EQ(ConvertSatellites(dir.str()).status, "変換データのオープンに失敗！！");
  dir.write("RulThnks/interest.txt", Set(kIss) + Set(kProgress, "NOAA 15 [B]") + "\r\n" + Set(kIss, "NOT READ"));
  ConvertResult r = ConvertSatellites(dir.str());
  ASSERT_TRUE(r.ok) << r.status;
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.status, "");
  const std::string out = dir.read("Asat.elm");
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            "ISS                     2004 01 05.51955591  119.5204  15.66405366  0.0006431  344.6528   78.4979   "
            "51.6297\r\n");
  EXPECT_NE(out.find("NOAA 15 [B]             2004 01 04.82500000"), std::string::npos);
  SatelliteElements s;
  ASSERT_TRUE(ParseSatelliteLine(out.substr(0, out.find('\n')), s));
  EXPECT_EQ(s.name, "ISS");
  EXPECT_NEAR(s.n, 15.66405366, 1e-12);
  EXPECT_NEAR(s.e, 0.0006431, 1e-12);
  // Without a blank line at the end the list ends at the end of the file.
  dir.write("RulThnks/interest.txt", Set(kIss));
  r = ConvertSatellites(dir.str());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(SatelliteName("A VERY LONG SATELLITE NAME THAT GOES ON (REMARK)"), "A VERY LONG SATELLITE NA");
}

TEST(ConvertSatellites, FormatMessages) {
  const std::string l1 = kIss[1], l2 = kIss[2];
  struct Case {
    std::string input;
    const char* message;
    int written;
  };
  const Case cases[] = {
      {"   \r\n" + l1 + "\r\n" + l2 + "\r\n", "フォーマット違反（第１レコード）！！", 0},
      {Set(kIss) + "ISS\r\n", "読み込み失敗（第２レコード）！！", 1},
      {"ISS\r\n" + l1 + "\r\n", "読み込み失敗（第３レコード）！！", 0},
      {"ISS\r\n" + l1.substr(0, 68) + "\r\n" + l2 + "\r\n", "フォーマット違反（第２レコード）！！", 0},
      {"ISS\r\n" + l2 + "\r\n" + l2 + "\r\n", "フォーマット違反（第２レコード）！！", 0},
      {"ISS\r\n" + l1.substr(0, 18) + "xx005.51955591" + l1.substr(32) + "\r\n" + l2 + "\r\n",
       "フォーマット違反（第２レコード）！！", 0},
      {Set(kIss) + "ISS\r\n" + l1 + "\r\n" + l2 + " \r\n", "フォーマット違反（第３レコード）！！", 1},
      {"ISS\r\n" + l1 + "\r\n" + "3" + l2.substr(1) + "\r\n", "フォーマット違反（第３レコード）！！", 0},
  };
  for (const Case& c : cases) {
    test::TempFolder dir;
    dir.write("RulThnks/interest.txt", c.input);
    const ConvertResult r = ConvertSatellites(dir.str());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, c.message);
    EXPECT_EQ(Lines(dir.read("Asat.elm")), static_cast<size_t>(c.written)) << c.message;
  }
  test::TempFolder dir;
  dir.write("RulThnks/interest.txt", Set(kIss));
  std::filesystem::create_directory(dir.file("Asat.elm"));
  EXPECT_EQ(ConvertSatellites(dir.str()).status, "衛星データのオープンに失敗！！");
}


// Every line of an element file that the reader takes, and the count of lines.
template <class Parse>
std::pair<size_t, size_t> ReadBack(const std::string& text, Parse parse) {
  size_t lines = 0, taken = 0, pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    ++lines;
    if (parse(text.substr(pos, end - pos))) ++taken;
    pos = end + 1;
  }
  return {lines, taken};
}

TEST(CometRecordFromText, APerihelionDistanceThatOverflowsTheAxisGivesNoOrbit) {
  struct Case {
    const char* numbers;  // q and e
    bool ok;
  } cases[] = {
      {"0.5859780 0.9671430", true},
      {"1e308 0.5", false},      // a = q / (1 − e) = 2e308
      {"1e307 0.9499999", false},
      {"1e308 0.95", true},      // from e = 0.95 the record holds q itself
      {"1e300 0.5", true},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("1P              1986 02 05.89530  ") + c.numbers +
                             " 111.33250  58.42010 162.26270  5.5  13.6";
    OrbitElements el;
    EXPECT_EQ(CometRecordFromText(line, el), c.ok) << c.numbers;
    if (c.ok) {
      EXPECT_TRUE(OrbitIsValid(el)) << c.numbers;
    }
  }
}

TEST(ConvertComets, WritesOnlyLinesItsReaderTakes) {
  const std::string halley =
      CometLine("1P/Halley", "1986 02  5.8953", 0.585978, 0.967143, 111.3325, 58.4201, 162.2627, 5.5, 13.6);
  std::string hugeQ = CometLine("C/2099 X7 (Huge)", "2099 01  1.0000", 1.0, 0.5, 0, 0, 0, 5, 5);
  hugeQ.replace(60, 9, "    1e308");
  std::string nulName = halley;
  nulName.replace(0, 2, std::string(2, '\0'));  // "\0\0Halley"
  std::string nulUpper = CometLine("C/2099 X6 (Nul)", "2099 01  1.0000", 1.0, 0.5, 0, 0, 0, 5, 5);
  nulUpper[1] = '\0';
  test::TempFolder dir;
  dir.write("Soft06Cmt.txt", halley + hugeQ + nulName + nulUpper);
  const ConvertResult r = ConvertComets(dir.str());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 1);
  const std::string out = dir.read("Comet.elm");
  const auto [lines, taken] = ReadBack(out, [](const std::string& l) {
    OrbitElements el;
    return CometRecordFromText(l, el);
  });
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(taken, lines);
}

// An element line with its check digit put right.
std::string WithChecksum(std::string line) {
  int sum = 0;
  for (size_t i = 0; i < 68; ++i) {
    if (line[i] >= '0' && line[i] <= '9') sum += line[i] - '0';
    if (line[i] == '-') ++sum;
  }
  line[68] = static_cast<char>('0' + sum % 10);
  return line;
}

TEST(ConvertSatellites, RefusesSetsTheSatelliteLayerCouldNotRead) {
  const std::string l1 = kIss[1], l2 = kIss[2];
  auto edit = [](std::string line, size_t at, const std::string& text) {
    line.replace(at, text.size(), text);
    return WithChecksum(line);
  };
  auto set = [](const std::string& name, const std::string& a, const std::string& b) {
    return name + "\r\n" + a + "\r\n" + b + "\r\n";
  };
  struct Case {
    std::string input;
    const char* message;
  } cases[] = {
      {set("ISS", l1, edit(l2, 8, "  51.6x9")), "フォーマット違反（第３レコード）！！"},   // inclination
      {set("ISS", l1, edit(l2, 17, " abc.def")), "フォーマット違反（第３レコード）！！"},  // node
      {set("ISS", l1, edit(l2, 26, "00-6431")), "フォーマット違反（第３レコード）！！"},   // eccentricity
      {set("ISS", l1, edit(l2, 34, "344.65.8")), "フォーマット違反（第３レコード）！！"},  // perigee
      {set("ISS", l1, edit(l2, 43, "        ")), "フォーマット違反（第３レコード）！！"},  // anomaly
      {set("ISS", l1, edit(l2, 52, "00.00000000")), "フォーマット違反（第３レコード）！！"},  // no motion
      {set("ISS", l1, edit(l2, 2, "25545")), "フォーマット違反（第３レコード）！！"},   // another satellite
      {set("ISS", l1, l2.substr(0, 68) + "0"), "フォーマット違反（第３レコード）！！"},  // check digit
      {set("ISS", l1.substr(0, 68) + "2", l2), "フォーマット違反（第２レコード）！！"},
      {set(";ISS", l1, l2), "フォーマット違反（第１レコード）！！"},
      {set(std::string("\0ISS", 4), l1, l2), "フォーマット違反（第１レコード）！！"},
  };
  for (const Case& c : cases) {
    test::TempFolder dir;
    dir.write("RulThnks/interest.txt", Set(kIss) + c.input);
    const ConvertResult r = ConvertSatellites(dir.str());
    EXPECT_FALSE(r.ok) << c.input;
    EXPECT_EQ(r.status, c.message) << c.input;
    EXPECT_EQ(r.count, 1) << c.input;
    const auto [lines, taken] = ReadBack(dir.read("Asat.elm"), [](const std::string& l) {
      SatelliteElements s;
      return ParseSatelliteLine(l, s);
    });
    EXPECT_EQ(lines, 1u) << c.input;
    EXPECT_EQ(taken, lines) << c.input;
  }
  // A real set keeps its check digits and converts.
  test::TempFolder dir;
  dir.write("RulThnks/interest.txt", Set(kIss) + Set(kProgress));
  EXPECT_TRUE(ConvertSatellites(dir.str()).ok);
}

}  // namespace
}  // namespace zib
