// zib-chart: its options and a chart of each view drawn into an image.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <filesystem>

#include "chart_cli.h"

namespace zib::chartcli {
namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "test_zib_chart";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

bool Parse(std::vector<std::string> args, Options& o, std::string& error) {
  o = Options{};
  return ParseArgs(args, o, error);
}

TEST(ZibChartArgs, ValuesAndErrors) {
  Options o;
  std::string e;
  ASSERT_TRUE(Parse({"--mode", "equatorial", "--ra", "05:35", "--dec", "-05:23.5", "--zoom", "2", "-o", "a.png"}, o, e))
      << e;
  EXPECT_EQ(o.mode, 2);
  EXPECT_NEAR(*o.ra, 83.75 * kDegToRad, 1e-12);
  EXPECT_NEAR(*o.dec, -(5 + 23.5 / 60) * kDegToRad, 1e-12);
  EXPECT_EQ(o.zoom, 2);
  ASSERT_TRUE(Parse({"--mode", "地平", "--direction", "南西", "--size", "640x480", "-o", "a.bmp"}, o, e)) << e;
  EXPECT_EQ(o.mode, 0);
  EXPECT_EQ(o.direction, 5);
  EXPECT_EQ(o.width, 640);
  ASSERT_TRUE(Parse({"--mode", "index", "--south", "--direction", "w", "-o", "a.png"}, o, e)) << e;
  EXPECT_TRUE(o.south);
  EXPECT_EQ(o.direction, 6);
  ASSERT_TRUE(Parse({"--date", "2025/1/15", "--time", "21:00:00", "--tz", "9", "-o", "a.png"}, o, e)) << e;
  ASSERT_TRUE(o.jdLocal);
  EXPECT_NEAR(*o.jdLocal, 2460691.375, 1e-9);
  EXPECT_EQ(o.sets.back(), (std::pair<std::string, std::string>{"TimeZone", "9"}));
  ASSERT_TRUE(Parse({"--trace", "5", "--trace-step", "10m", "--trace-objects", "sun,mars", "--trace-line",
                     "--telescope", "83.8,-5.4", "--set", "IsNgc=1", "-o", "a.png"},
                    o, e))
      << e;
  EXPECT_TRUE(o.runtime.trace.on);
  EXPECT_EQ(o.runtime.trace.count, 5);
  EXPECT_NEAR(o.runtime.trace.timeStep, 10.0 / 1440, 1e-15);
  EXPECT_EQ(o.runtime.trace.stepUnit, kStepMinutes);
  EXPECT_TRUE(o.runtime.trace.objects[kTraceSun] && o.runtime.trace.objects[kTraceMercury + 2]);
  EXPECT_FALSE(o.runtime.trace.objects[kTraceComet]);
  EXPECT_TRUE(o.runtime.connected && o.runtime.telescope);
  ASSERT_TRUE(Parse({"--repeat", "5", "--recording"}, o, e)) << e;  // timing alone needs no file

  const std::vector<std::vector<std::string>> bad = {
      {"--zoom", "7", "-o", "a.png"},
      {"--mode", "polar", "-o", "a.png"},
      {"--ra", "24:00", "-o", "a.png"},
      {"--dec", "+91", "-o", "a.png"},
      {"--ra", "12:60", "-o", "a.png"},
      {"--time", "21:00:00", "-o", "a.png"},
      {"--jd", "2460691", "--date", "2025/1/15", "-o", "a.png"},
      {"--set", "NoSuchSetting=1", "-o", "a.png"},
      {"--set", "IsNgc=yes", "-o", "a.png"},
      {"--set", "EtcMag=3000000000", "-o", "a.png"},
      {"--trace", "100", "-o", "a.png"},
      {"--trace-step", "5y", "-o", "a.png"},
      {"--size", "10x10", "-o", "a.png"},
      {"--lat", "95", "-o", "a.png"},
      {"--frobnicate"},
      {"--mode"},
      {},
  };
  for (const auto& args : bad) {
    EXPECT_FALSE(Parse(args, o, e)) << (args.empty() ? "" : args[0]);
    EXPECT_FALSE(e.empty());
  }
}

TEST(ZibChartArgs, SettingsByTheirStoreNames) {
  Settings s;
  std::string e;
  EXPECT_TRUE(ApplySetting(s, "gLat", "-33.9", e));
  EXPECT_EQ(s.gLat, -33.9);
  EXPECT_TRUE(ApplySetting(s, "EtcMag", "99", e));
  EXPECT_EQ(s.EtcMag, 99);
  EXPECT_TRUE(ApplySetting(s, "IsUgc", "true", e));
  EXPECT_TRUE(s.IsUgc);
  EXPECT_TRUE(ApplySetting(s, "HipCat", "/data/hip/", e));
  EXPECT_EQ(s.HipCat, "/data/hip/");
  EXPECT_FALSE(ApplySetting(s, "gLat", "north", e));
  EXPECT_EQ(s.gLat, -33.9);

  s = Settings{};
  s.StarCol = 3;
  s.GxCol = 13;
  s.IsGx = false;
  s.EtcSize = 0;
  s.FStarCatID = 2;
  s.ScopeScale = 120;
  s.MountId = 1;
  const ChartOptions o = ChartOptionsFromSettings(s);
  EXPECT_EQ(o.StarCol, 3);
  EXPECT_EQ(o.GxCol, 13);
  EXPECT_FALSE(o.IsGx);
  EXPECT_EQ(o.EtcSize, 0);
  EXPECT_EQ(o.FStarCatID, 2);
  EXPECT_EQ(o.ScopeScale, 120);
  EXPECT_EQ(o.MountId, 1);
  // The defaults agree.
  const ChartOptions d = ChartOptionsFromSettings(Settings{});
  const ChartOptions plain;
  EXPECT_EQ(d.EtcMag, plain.EtcMag);
  EXPECT_EQ(d.IsConLine, plain.IsConLine);
  EXPECT_EQ(d.CometCol, plain.CometCol);
}

TEST(ZibChartRender, EveryViewDrawsOnTheImage) {
  App();
  Options o;
  o.dataDir = std::string(ZIB_SOURCE_DIR) + "/data";
  o.width = 640;
  o.height = 400;
  SwitchAllLayersOn(o.settings);
  for (int mode : {0, 1, 2}) {
    o.mode = mode;
    o.ra = 83.8 * kDegToRad;
    o.dec = -5.4 * kDegToRad;
    if (mode == 1) o.ra.reset(), o.dec.reset();
    o.repeat = 2;
    const RenderResult r = Render(o, 2460691.0);
    ASSERT_EQ(r.image.width(), 640);
    EXPECT_EQ(r.millis.size(), 2u);
    size_t lit = 0;
    for (int y = 0; y < r.image.height(); ++y)
      for (int x = 0; x < r.image.width(); ++x) lit += r.image.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, 2000u) << mode;
    if (mode == 0) {
      ASSERT_FALSE(r.status.empty());
      // 2025 Jan 15 12h UT, 15.56 days after the new moon of 2024 Dec 30 22:27 UT.
      EXPECT_EQ(r.status[0], "0: 地平図(北) 月齢(15.6)");
    }
  }
  EXPECT_EQ(Median({3, 1, 2}), 2);
  EXPECT_EQ(Median({4, 1, 2, 3}), 2.5);
}

}  // namespace
}  // namespace zib::chartcli
