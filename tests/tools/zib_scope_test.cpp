// zib-scope: its command line, and whole sessions against the simulated
// mounts on a pty with the cycle stepped by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
  // The counters read by "GP"; the mount tracked on for at most a cycle since.
  const std::size_t at = s.find("\"count_ra\": ");
  ASSERT_NE(at, std::string::npos) << s;
  EXPECT_NEAR(std::stod(s.substr(at + 12)), ra, 10);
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
      {"goto", Kind::Lx200, {"--kind", "lx200", "goto", "1", "2"}, 3, [](MountSimulator&) {},
       "zib-scope: goto: この版では導入(goto)はまだ使えません\n"},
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
    if (std::string(c.name) == "refused target") o.faults.refuse = "Sr";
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

}  // namespace
}  // namespace zib::scope
