#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "astro/calendar.h"
#include "ephem_report.h"

namespace zib::ephem {
namespace {

TEST(ZibEphemArgs, RejectsBadArgumentsWithAMessage) {
  const std::vector<std::vector<std::string>> bad = {
      {"--lat"},          {"--lat", "x"},          {"--lat", "95"},        {"--lon", "400"},
      {"--tz", "20"},     {"--date", "2026-12-12"}, {"--time", "25:00:00"}, {"--time", "21:00:00"},
      {"--star", "1"},    {"--star", "370,10"},    {"--star", "10,10,1,2,-3,0"}, {"--jd", "2461387", "--date", "2026/1/1"},
      {"--bogus"},        {"--height", "nan"},
  };
  for (const auto& args : bad) {
    Options o;
    std::string err;
    EXPECT_FALSE(ParseArgs(args, o, err)) << args[0];
    EXPECT_FALSE(err.empty()) << args[0];
  }
}

TEST(ZibEphemArgs, LocalDateAndTimeBecomeUniversalTime) {
  Options o;
  std::string err;
  ASSERT_TRUE(ParseArgs({"--tz", "9", "--date", "2026/12/12", "--time", "21:00:00", "--lon", "-70.5"}, o, err)) << err;
  EXPECT_NEAR(*o.jdUT, CalendarToJd(2026, 12, 12.5), 1e-9);  // 21:00 at +9 h is 12:00 UT
  EXPECT_EQ(o.lon, -70.5);
}

TEST(ZibEphemReport, JsonCarriesEveryFieldAndNullForNone) {
  Options o;
  std::string err;
  // Polaris: circumpolar at 35° N, so it has a transit but no rise or set.
  ASSERT_TRUE(ParseArgs({"--jd", "2461387.0", "--star", "37.95456,89.26411,44.48,-11.85,7.54,-16.42"}, o, err));
  const Report r = Compute(o);
  ASSERT_EQ(r.bodies.size(), 3u);
  EXPECT_NEAR(r.deltaT, 69.2, 0.2);
  const std::string json = FormatJson(r);
  for (const char* key : {"\"jd_ut\"", "\"jd_tt\"", "\"delta_t\"", "\"last_s\"", "\"sun\"", "\"moon\"", "\"star\"",
                          "\"j2000\"", "\"apparent\"", "\"topo\"", "\"horizontal\"", "\"hour_angle\"",
                          "\"distance_au\"", "\"transit\"", "\"rise\"", "\"set\"", "\"moon_age\""}) {
    EXPECT_NE(json.find(key), std::string::npos) << key;
  }
  const size_t star = json.find("\"star\"");
  EXPECT_NE(json.find("\"rise\": null", star), std::string::npos);
  EXPECT_NE(json.find("\"set\": null", star), std::string::npos);
  // The text form is the Japanese one.
  const std::string text = FormatText(r);
  EXPECT_NE(text.find("[太陽]"), std::string::npos);
  EXPECT_NE(text.find("月齢"), std::string::npos);
  EXPECT_NE(text.find("出 --:--"), std::string::npos);
}

TEST(ZibEphemReport, JsonNumbersReadBackToTheSameDouble) {
  // An instant with more digits than twelve significant ones can carry.
  Options o;
  std::string err;
  ASSERT_TRUE(ParseArgs({"--jd", "2461387.1234567891", "--lat", "35.123456789012", "--lon", "139.98765432101"}, o,
                        err))
      << err;
  const Report r = Compute(o);
  ASSERT_GE(r.bodies.size(), 2u);
  const std::string json = FormatJson(r);
  // The number after a key, searched from a position on.
  auto after = [&](const std::string& key, size_t from = 0) {
    const size_t k = json.find("\"" + key + "\": ", from);
    EXPECT_NE(k, std::string::npos) << key;
    if (k == std::string::npos) return std::nan("");
    size_t p = k + key.size() + 4;
    if (json[p] == '[') ++p;
    return std::strtod(json.c_str() + p, nullptr);
  };
  struct Case { const char* key; double want; } cases[] = {
      {"jd_ut", r.jdUT}, {"jd_tt", r.jdTT}, {"delta_t", r.deltaT}, {"last_s", r.lastSeconds},
      {"lat", r.opts.lat}, {"lon", r.opts.lon},
  };
  for (const auto& c : cases) EXPECT_EQ(after(c.key), c.want) << c.key;
  const size_t sun = json.find("\"sun\"");
  const size_t moon = json.find("\"moon\"");
  EXPECT_EQ(after("j2000", sun), r.bodies[0].j2000.ra);
  EXPECT_EQ(after("apparent", sun), r.bodies[0].apparent.ra);
  EXPECT_EQ(after("hour_angle", moon), r.bodies[1].hourAngle);
  EXPECT_EQ(after("moon_age", moon), *r.bodies[1].moonAge);
}

}  // namespace
}  // namespace zib::ephem
