// zib-scope: its command line, and whole sessions against the simulated
// mounts on a pty with the cycle stepped by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "astro/context.h"
#include "control/rs232_setup.h"
#include "platform/open_transport.h"
#include "scope_cli.h"
#include "sim_server.h"
#include "temp_dir.h"

namespace zib::scope {
namespace {

using mountsim::Kind;
using mountsim::MountSimulator;
using mountsim::SimServer;

// --- the command line

TEST(ZibScopeArgs, RefusesWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "ポートを指定して下さい"},
      {{"/dev/ttyUSB0", "/dev/ttyUSB1"}, "知らないコマンドです: /dev/ttyUSB1"},
      {{"--frobnicate", "/dev/ttyUSB0"}, "知らないオプションです: --frobnicate"},
      {{"--kind", "meade", "/dev/ttyUSB0"}, "--kind の値が正しくありません: meade"},
      {{"--kind"}, "--kind に値がありません"},
      {{"/dev/ttyUSB0", "jump"}, "知らないコマンドです: jump"},
      {{"/dev/ttyUSB0", "sync", "05:00"}, "sync には赤経と赤緯が必要です"},
      {{"/dev/ttyUSB0", "sync", "24:00", "10"}, "sync の値が正しくありません: 24:00"},
      {{"/dev/ttyUSB0", "goto", "5", "91"}, "goto の値が正しくありません: 91"},
      {{"/dev/ttyUSB0", "sync", "05:60", "10"}, "sync の値が正しくありません: 05:60"},
      {{"--baud", "1234", "/dev/ttyUSB0"}, "--baud の値が正しくありません: 1234"},
      {{"--slowdown-ra", "301", "/dev/ttyUSB0"}, "--slowdown-ra の値が正しくありません: 301"},
      {{"--steps-dc", "0", "/dev/ttyUSB0"}, "--steps-dc の値が正しくありません: 0"},
      {{"--steps-ra", "-5", "/dev/ttyUSB0"}, "--steps-ra の値が正しくありません: -5"},
      {{"--lat", "91", "/dev/ttyUSB0"}, "--lat の値が正しくありません: 91"},
  };
  for (const Case& c : cases) {
    Args a;
    std::string error;
    EXPECT_FALSE(ParseArgs(c.args, &a, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ZibScopeArgs, ControllerPresetsAndTheDialogsRules) {
  Args a;
  std::string error;
  ASSERT_TRUE(ParseArgs({"--kind", "temma", "--mount", "altaz", "--side", "west", "/dev/ttyS0", "position", "sync",
                         "05:35:17.5", "-05:23", "wait", "disconnect"},
                        &a, &error))
      << error;
  EXPECT_EQ(a.req.ctl.TargetScope, kScopeTemma);
  EXPECT_EQ(a.req.ctl.MountId, kMountGermanEq);  // the Temma drives a German mount
  EXPECT_EQ(a.req.ctl.ScopePos, 1);
  const ConnSettings temma = ControllerPreset(kScopeTemma, ConnSettings{});
  EXPECT_EQ(a.req.conn.baudIndex, temma.baudIndex);
  EXPECT_EQ(a.req.conn.parityIndex, temma.parityIndex);
  EXPECT_EQ(a.req.conn.port, "/dev/ttyS0");
  ASSERT_EQ(a.steps.size(), 4u);
  EXPECT_EQ(a.steps[1].name, "sync");
  EXPECT_NEAR(a.steps[1].raHours, 5 + 35 / 60.0 + 17.5 / 3600.0, 1e-12);
  EXPECT_NEAR(a.steps[1].decDeg, -(5 + 23 / 60.0), 1e-12);

  ASSERT_TRUE(ParseArgs({"--mount", "fork", "--side", "west", "--baud", "19200", "--parity", "odd", "--flow",
                         "hardware", "--slowdown-dc", "300", "host:4030"},
                        &a, &error));
  EXPECT_EQ(a.req.ctl.MountId, kMountFork);
  EXPECT_EQ(a.req.ctl.ScopePos, 0);  // any other mount keeps the tube east
  EXPECT_EQ(kBaudRates[a.req.conn.baudIndex], 19200);
  EXPECT_EQ(a.req.conn.parityIndex, 2);
  EXPECT_EQ(a.req.conn.flowIndex, 0);
  EXPECT_EQ(a.req.ctl.SlowDownDC, 300);
  EXPECT_TRUE(a.steps.empty());
}

TEST(ZibScopeArgs, HoursAndDegrees) {
  struct Case {
    const char* text;
    bool hours;
    bool ok;
    double value;
  } cases[] = {
      {"05:35:17", true, true, 5 + 35 / 60.0 + 17 / 3600.0},
      {"5.5", true, true, 5.5},
      {"23:59:59.9", true, true, 23 + 59 / 60.0 + 59.9 / 3600.0},
      {"24", true, false, 0},
      {"-1", true, false, 0},
      {"05:-3", true, false, 0},
      {"5:3:2:1", true, false, 0},
      {"abc", true, false, 0},
      {"-05:23:28", false, true, -(5 + 23 / 60.0 + 28 / 3600.0)},
      {"-0:30", false, true, -0.5},
      {"+89.5", false, true, 89.5},
      {"90:00:01", false, false, 0},
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    double v = 0;
    const bool ok = c.hours ? ParseHours(c.text, &v) : ParseDegrees(c.text, &v);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-12) << c.text;
    }
  }
}

// --- sessions against the simulator

// Steps simulated time by a second for the link and the mount, then runs
// the cycle until the replies it waits for are in (bounded by wall time).
class SteppedDriver final : public ICycleDriver {
 public:
  std::function<void()> step;
  std::function<bool()> settled;
  int waitMs = 2000;  // wall time a cycle waits for replies at most
  void Start(std::function<void()> tick) override { tick_ = std::move(tick); }
  void Stop() override {}
  void AwaitCycle() override {
    step();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      tick_();
      if (settled() || std::chrono::steady_clock::now() > end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  std::function<void()> tick_;
};

class ZibScopeSession : public ::testing::Test {
 protected:
  ~ZibScopeSession() override {
    if (server) server->Stop();
  }

  void StartMount(mountsim::Options o) {
    sim = std::make_unique<MountSimulator>(std::move(o), 0.0);
    server = std::make_unique<SimServer>(*sim, [this] { return simTime.load(); });
    std::string error;
    ASSERT_TRUE(server->OpenPty(&device, &error)) << error;
    ASSERT_TRUE(server->Start());
  }

  // Runs zib-scope with these arguments (the device goes first).
  int Run(std::vector<std::string> args) {
    args.insert(args.begin() + static_cast<std::ptrdiff_t>(args.size() - commands), device);
    Args a;
    std::string error;
    EXPECT_TRUE(ParseArgs(args, &a, &error)) << error;
    Environment env;
    env.nowJdUT = [this] { return jd.load(); };
    env.pause = [](int) {};
    env.opener = OpenTransport;
    env.workDir = dir.path().string();
    SteppedDriver driver;
    driver.waitMs = waitMs;
    Session session(a, env, driver, out, err);
    driver.step = [this] {
      if (positionSimTime < 0 && out.str().find("\"count_ra\": ") != std::string::npos) positionSimTime = simTime.load();
      jd = jd.load() + 1.0 / 86400.0;
      simTime = simTime.load() + 1.0;
      server->Wake();
    };
    driver.settled = [&session] { return !session.link().IsOpen() || session.link().QueuedReplies() == 0; };
    return session.Run();
  }
  std::vector<std::string> SimCommands() {
    return server->WithSim([](MountSimulator& m) { return m.Commands(); });
  }

  test::TempDir dir;
  std::atomic<double> jd{2461388.0};
  std::atomic<double> simTime{0.0};
  std::unique_ptr<MountSimulator> sim;
  std::unique_ptr<SimServer> server;
  std::string device;
  std::size_t commands = 0;  // how many trailing arguments are commands
  int waitMs = 2000;
  // Simulated time of the first step after the counters were printed (-1: none).
  double positionSimTime = -1;
  std::ostringstream out, err;
};

TEST_F(ZibScopeSession, Lx200PositionSyncDisconnectAsTextAndJson) {
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    if (server) server->Stop();
    out.str("");
    err.str("");
    mountsim::Options o;
    o.kind = Kind::Lx200;
    o.syncReplyLength = json ? 29 : 33;
    StartMount(o);
    server->WithSim([](MountSimulator& m) {
      m.SetPointing(3.25, 12.5);
      return 0;
    });
    std::vector<std::string> args = {"--kind", "lx200", "position", "sync", "05:35:17", "-05:23", "position",
                                     "disconnect"};
    if (json) args.insert(args.begin(), "--json");
    commands = 6;
    EXPECT_EQ(Run(args), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    if (!json) {
      EXPECT_EQ(out.str(),
                "接続しました\n"
                "赤経 03:15.0 赤緯 +12°30'\n"
                "同期しました 赤経 05:35.3 赤緯 -05°23' (Coordinates     matched.        #)\n"
                "赤経 05:35.3 赤緯 -05°23'\n"
                "回線を切断しました\n");
    } else {
      EXPECT_EQ(out.str(),
                "{\"command\": \"connect\", \"ok\": true, \"message\": \"接続しました\", \"port\": \"" + device +
                    "\", \"kind\": \"lx200\"}\n"
                    "{\"command\": \"position\", \"ok\": true, \"message\": \"赤経 03:15.0 赤緯 +12°30'\", "
                    "\"ra_hours\": 3.250000, \"dec_deg\": 12.500000}\n"
                    "{\"command\": \"sync\", \"ok\": true, \"message\": \"同期しました 赤経 05:35.3 赤緯 -05°23' ( M31 "
                    "EX GAL MAG 3.5 SZ178.0'#)\", \"ra_hours\": 5.588056, \"dec_deg\": -5.383333, \"reply\": \" M31 EX "
                    "GAL MAG 3.5 SZ178.0'#\"}\n"
                    "{\"command\": \"position\", \"ok\": true, \"message\": \"赤経 05:35.3 赤緯 -05°23'\", "
                    "\"ra_hours\": 5.588333, \"dec_deg\": -5.383333}\n"
                    "{\"command\": \"disconnect\", \"ok\": true, \"message\": \"回線を切断しました\"}\n");
    }
    // What the mount was told, byte for byte.
    const std::vector<std::string> expect = {"GR", "GD", "Sr05:35.3", "Sd-05\xDF" "23", "CM", "GR", "GD"};
    EXPECT_EQ(SimCommands(), expect);
  }
}

TEST_F(ZibScopeSession, EDave2HandshakeCountersAndDisconnect) {
  StartMount({});
  commands = 3;
  EXPECT_EQ(Run({"--json", "wait", "position", "disconnect"}), 0) << err.str();
  const int32_t ra = server->WithSim([](MountSimulator& m) { return m.Counter(0); });
  const int32_t dc = server->WithSim([](MountSimulator& m) { return m.Counter(1); });
  const std::string s = out.str();
  EXPECT_NE(s.find("{\"command\": \"connect\", \"ok\": true"), std::string::npos) << s;
  EXPECT_NE(s.find("{\"command\": \"wait\", \"ok\": true"), std::string::npos) << s;
  // The counters read by "GP"; the mount tracked on (one turn a day) from
  // the reply, at most a step before they were printed, until the stop. A
  // loaded machine can need more than one cycle for the stop's reply.
  const std::size_t at = s.find("\"count_ra\": ");
  ASSERT_NE(at, std::string::npos) << s;
  const double tracked = (positionSimTime < 0 ? 1.0 : simTime.load() - positionSimTime + 1.0) * 506757.0 / 86400.0;
  EXPECT_NEAR(std::stod(s.substr(at + 12)), ra, tracked + 1.0) << "simulated seconds from the reply to the stop "
                                                                  << tracked * 86400.0 / 506757.0;
  EXPECT_NE(s.find("\"count_dc\": " + std::to_string(dc) + "}"), std::string::npos) << s;
  EXPECT_NE(s.find("{\"command\": \"disconnect\", \"ok\": true, \"message\": \"回線を切断しました\"}"), std::string::npos);
  EXPECT_EQ(SimCommands().back(), "SP0");
}

TEST_F(ZibScopeSession, FailuresEndWithTheProgramsMessageAndStatusOne) {
  struct Case {
    const char* name;
    Kind kind;
    std::vector<std::string> args;
    std::size_t commands;
    std::function<void(MountSimulator&)> prepare;
    const char* message;
  } cases[] = {
      {"garbled position reply", Kind::Lx200, {"--kind", "lx200", "position", "position"}, 2,
       [](MountSimulator& m) { m.GarbleNextReply(3); }, "zib-scope: position: 受信データに矛盾発生！！\n"},
      {"refused target", Kind::Lx200, {"--kind", "lx200", "sync", "1", "2"}, 3,
       [](MountSimulator&) {}, "zib-scope: sync: SendRA error !!\n"},
      {"no sync command on the E-DAVE2", Kind::EDave2, {"sync", "1", "2"}, 3, [](MountSimulator&) {},
       "zib-scope: sync: この制御装置にはこのコマンドがありません\n"},
      {"refused goto", Kind::Lx200, {"--kind", "lx200", "goto", "1", "2"}, 3, [](MountSimulator&) {},
       "zib-scope: goto: SendRA error !!\n"},
      {"hang-up", Kind::EDave2, {"wait", "position", "position", "position", "position"}, 5, [](MountSimulator&) {},
       "zib-scope: position: 回線が切断されました（装置が応答しません）\n"},
      {"silence during the handshake", Kind::EDave2, {"position"}, 1, [](MountSimulator&) {},
       "zib-scope: connect: 通信が出来ません\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (server) server->Stop();
    out.str("");
    err.str("");
    mountsim::Options o;
    o.kind = c.kind;
    if (std::string(c.name) == "refused target" || std::string(c.name) == "refused goto") o.faults.refuse = "Sr";
    if (std::string(c.name) == "hang-up") o.faults.hangupAfter = 2.5;
    waitMs = 2000;
    if (std::string(c.name) == "silence during the handshake") {
      o.faults.silentAfter = 1;
      waitMs = 20;  // nothing is coming: no cycle waits long
    }
    StartMount(o);
    server->WithSim([&](MountSimulator& m) {
      c.prepare(m);
      return 0;
    });
    commands = c.commands;
    EXPECT_EQ(Run(c.args), 1);
    EXPECT_EQ(err.str(), c.message);
  }
}


// "goto" runs the program's control cycle: the meridian test, the steps,
// the polls and the arrival.
TEST_F(ZibScopeSession, GotoThroughTheControlCycle) {
  TAaContext ctx;  // the default site, as zib-scope's
  ctx.tLong = 135.0;
  ctx.gLat = 35.0;
  ctx.TimeZone = 9.0;
  ctx.InitSite();
  ctx.SetTime(false, jd.load());
  const double lstHours = ctx.LocalSidereal * 12 / std::numbers::pi;
  auto hours = [](double h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", std::fmod(h + 48, 24));
    return std::string(buf);
  };
  // The reported place of the "goto" line.
  auto reported = [this](double& ra, double& dec) {
    const std::string s = out.str();
    const std::size_t at = s.find("{\"command\": \"goto\", \"ok\": true");
    if (at == std::string::npos) return false;
    const std::size_t r = s.find("\"ra_hours\": ", at), d = s.find("\"dec_deg\": ", at);
    ra = std::stod(s.substr(r + 12));
    dec = std::stod(s.substr(d + 11));
    return true;
  };
  constexpr double kStepDeg = 360.0 / 506757;
  struct Case {
    const char* what;
    Kind kind;
    double haHours;  // the target's hour angle (west positive)
    const char* flip;
    int status;
    bool reverse;
  };
  const Case cases[] = {
      {"E-DAVE2, west", Kind::EDave2, 2.0, nullptr, 0, false},
      {"E-DAVE2, east, the question unanswered", Kind::EDave2, -2.0, nullptr, 1, false},
      {"E-DAVE2, east, flipped", Kind::EDave2, -2.0, "yes", 0, true},
      {"E-DAVE2, east, not flipped", Kind::EDave2, -2.0, "no", 0, false},
      {"LX200", Kind::Lx200, 2.0, nullptr, 0, false},
      {"Temma", Kind::Temma, 2.0, nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (server) server->Stop();
    out.str("");
    err.str("");
    mountsim::Options o;
    o.kind = c.kind;
    StartMount(o);
    const double raHours = std::fmod(lstHours - c.haHours + 24, 24), decDeg = 20.0;
    std::vector<std::string> args = {"--json"};
    if (c.kind == Kind::Lx200) args.insert(args.end(), {"--kind", "lx200"});
    if (c.kind == Kind::Temma) args.insert(args.end(), {"--kind", "temma"});
    if (c.flip) args.insert(args.end(), {"--flip", c.flip});
    args.insert(args.end(), {"goto", hours(raHours), "20", "disconnect"});
    commands = 4;
    ASSERT_EQ(Run(args), c.status) << err.str() << out.str();
    const std::vector<std::string> sent = SimCommands();
    const bool slewed = std::any_of(sent.begin(), sent.end(), [](const std::string& x) {
      return (x.rfind("DVRA", 0) == 0 && x.size() == 15) || x == "MS" ||
             (x.size() == 11 && x[0] == 'P' && x[1] >= '0' && x[1] <= '9');
    });
    if (c.status != 0) {
      EXPECT_NE(out.str().find("{\"command\": \"goto\", \"ok\": false, \"message\": \"子午線を越えます。反転導入しま"
                               "すか？（--flip yes で反転導入、--flip no で反転せずに導入）\"}"),
                std::string::npos)
          << out.str();
      EXPECT_FALSE(slewed);
      continue;
    }
    EXPECT_TRUE(slewed);
    EXPECT_NE(out.str().find(std::string("\"reverse\": ") + (c.reverse ? "true" : "false")), std::string::npos)
        << out.str();
    double ra = 0, dec = 0;
    ASSERT_TRUE(reported(ra, dec)) << out.str();
    if (c.kind == Kind::EDave2) {
      // The program's place from the counters, and the declination axis
      // turned from the zenith (35°) down to 20° (tube east, no flip).
      EXPECT_NEAR(std::fmod(ra - raHours + 36, 24) - 12, 0.0, 2 * kStepDeg / 15) << ra;
      EXPECT_NEAR(dec, decDeg, 2 * kStepDeg);
      EXPECT_FALSE(server->WithSim([](MountSimulator& m) { return m.Slewing(); }));
      if (!c.reverse) {
        const double raw = server->WithSim([](MountSimulator& m) { return m.RawPosition(1); });
        EXPECT_NEAR(35.0 + raw * kStepDeg, decDeg, 2 * kStepDeg);
      }
    } else {
      // Sent where it was asked (to the controller's resolution), and the
      // mount gets there.
      EXPECT_NEAR(std::fmod(ra - raHours + 36, 24) - 12, 0.0, 0.1 / 60);
      EXPECT_NEAR(dec, decDeg, 1.0 / 60);
      const double t = simTime.load() + 120;
      server->WithSim([t](MountSimulator& m) {
        m.AdvanceTo(t);
        return 0;
      });
      EXPECT_NEAR(server->WithSim([](MountSimulator& m) { return m.RaHours(); }), raHours, 0.1 / 60);
      EXPECT_NEAR(server->WithSim([](MountSimulator& m) { return m.DecDegrees(); }), decDeg, 1.0 / 60);
    }
  }
}

}  // namespace
}  // namespace zib::scope
