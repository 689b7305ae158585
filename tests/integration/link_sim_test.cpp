// The program's mount link against the simulated mounts over a real
// pseudo-terminal (and TCP on 127.0.0.1): the handshake, the parameter
// transfer, gotos and syncs of the three controllers, and the faults. Time
// is stepped by hand for both the link and the mount; the only wall-clock
// waits are for bytes to cross the pty (bounded, a few milliseconds).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/mount_link.h"
#include "link_fakes.h"
#include "platform/open_transport.h"
#include "sim_server.h"
#include "temp_dir.h"

namespace zib {
namespace {

using mountsim::Kind;
using mountsim::MountSimulator;
using mountsim::SimServer;

constexpr double kPi = std::numbers::pi;
constexpr double kHour = kPi / 12.0;
constexpr double kDeg = kPi / 180.0;

std::size_t CountOf(const std::string& s, char c) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), c)); }

class SimLinkTest : public ::testing::Test {
 protected:
  ~SimLinkTest() override {
    link.reset();
    if (server) server->Stop();
  }

  // The simulator serving on a pty (or TCP) and the link about to open it.
  void Start(mountsim::Options o, bool tcp = false) {
    sim = std::make_unique<MountSimulator>(std::move(o), 0.0);
    server = std::make_unique<SimServer>(*sim, [this] { return simTime.load(); });
    std::string error;
    if (tcp) {
      int port = 0;
      ASSERT_TRUE(server->ListenTcp(0, &port, &error)) << error;
      device = "127.0.0.1:" + std::to_string(port);
    } else {
      ASSERT_TRUE(server->OpenPty(&device, &error)) << error;
    }
    ASSERT_TRUE(server->Start());
    link = std::make_unique<MountLink>(sink, host, OpenTransport, dir.path());
    link->state().siteLatDeg = 35.0;
    link->state().siteLongDeg = 139.5;
  }

  ConnectRequest Request(int scope) {
    ConnectRequest r;
    r.conn.port = device;
    r.conn.flowIndex = 2;
    if (scope == kScopeTemma) r.conn.parityIndex = 1;  // the Temma's 8E1
    r.ctl.TargetScope = scope;
    r.logging = true;
    return r;
  }

  // Simulated time moves on for the link and the mount alike.
  void Step(double seconds) {
    host.Step(seconds);
    simTime = simTime.load() + seconds;
    server->Wake();
  }

  // Polls pred every millisecond for at most ms of wall time.
  static bool WaitFor(const std::function<bool()>& pred, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Every reply the link waits for has come (each ends with `end`).
  bool RepliesIn(char end = '\r') { return CountOf(link->WaitingText(), end) >= static_cast<std::size_t>(link->QueuedReplies()); }

  // One control cycle a second after the last, once the replies are in.
  void Cycle(char end = '\r') {
    Step(1.0);
    EXPECT_TRUE(WaitFor([&] { return RepliesIn(end); })) << "waiting: " << link->WaitingText();
    link->Cycle();
  }

  std::vector<std::string> SimCommands() {
    return server->WithSim([](MountSimulator& m) { return m.Commands(); });
  }
  bool SimSaw(const std::string& cmd) {
    const auto c = SimCommands();
    return std::find(c.begin(), c.end(), cmd) != c.end();
  }
  std::string Log() {
    std::ifstream in(dir.path() / kLogFileName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Connects an E-DAVE2 and runs the handshake to its end, one step a cycle.
  int Handshake(const ConnectRequest& r) {
    EXPECT_TRUE(link->OpenLink(r));
    int cycles = 0;
    while (link->IsOpen() && link->state().handshake && cycles < 10) {
      Cycle();
      ++cycles;
    }
    return cycles;
  }

  test::TempDir dir;
  test::FakeHost host;
  test::LinkSink sink;
  std::atomic<double> simTime{0.0};
  std::unique_ptr<MountSimulator> sim;
  std::unique_ptr<SimServer> server;
  std::string device;
  std::unique_ptr<MountLink> link;
};

// --- the E-DAVE2 handshake and the parameter transfer

struct HandshakeCase {
  const char* name;
  bool tcp;
  bool old;
};

void PrintTo(const HandshakeCase& c, std::ostream* os) { *os << c.name; }

class HandshakeTest : public SimLinkTest, public ::testing::WithParamInterface<HandshakeCase> {};

TEST_P(HandshakeTest, RunsItsSixStepsToConnectionCompleted) {
  const HandshakeCase c = GetParam();
  mountsim::Options o;
  o.old = c.old;
  Start(o, c.tcp);
  EXPECT_EQ(Handshake(Request(kScopeEDave2)), 6);
  ASSERT_TRUE(link->IsOpen());
  EXPECT_FALSE(link->state().handshake);
  EXPECT_TRUE(sink.Paneled(kMsgConnected));
  EXPECT_FALSE(sink.Shown(kMsgNoCommunication));
  EXPECT_NE(Log().find("Connection completed!!\r\n"), std::string::npos) << Log();
  // The mount was told its steps per turn and slow-downs, asked for its
  // status and version, set tracking and read its counters.
  const auto cmds = SimCommands();
  ASSERT_GE(cmds.size(), 6u);
  EXPECT_EQ(cmds[0].substr(0, 3), "RD#");
  EXPECT_EQ(cmds[1].substr(0, 3), "PA#");
  EXPECT_EQ(cmds[2], "ST");
  EXPECT_EQ(cmds[3], "VR");
  EXPECT_EQ(cmds[4], "DVRAF1");
  EXPECT_EQ(cmds[5], "GP");
  EXPECT_TRUE(server->WithSim([](MountSimulator& m) { return m.Tracking(); }));
  // The older controller's '?' hides the parameter command.
  ASSERT_FALSE(host.paramCommand.empty());
  EXPECT_EQ(host.paramCommand.back(), !c.old);
  EXPECT_EQ(link->state().paramCommandShown, !c.old);
  // The counters of the "GP" reply are the mount's own.
  const int32_t ra = server->WithSim([](MountSimulator& m) { return m.Counter(0); });
  EXPECT_NEAR(link->state().baseRA, ra, 200);  // tracking moves it a few steps a second
  EXPECT_EQ(link->QueuedReplies(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, HandshakeTest,
                         ::testing::Values(HandshakeCase{"Pty", false, false}, HandshakeCase{"PtyOlder", false, true},
                                           HandshakeCase{"Tcp", true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SimLinkTest, ParameterTransferReachesTheMountAndCompletes) {
  Start({});
  ASSERT_EQ(Handshake(Request(kScopeEDave2)), 6);
  TelescopeState& s = link->state();
  s.SlowDownArrRA = 20;
  s.SlowDownArrDC = 30;
  s.SlowDownHandRA = 5;
  s.SlowDownHandDC = 6;
  s.BacklashDC = 4.0;
  s.DriveMode = 1;
  // Started well after the connect: the transfer keeps its own watch.
  for (int i = 0; i < 8; ++i) Cycle();
  link->StartParameterTransfer();
  for (int i = 0; i < 6 && s.transfer; ++i) Cycle();
  EXPECT_FALSE(s.transfer);
  EXPECT_TRUE(sink.Shown(kMsgTransferDone));
  EXPECT_FALSE(sink.Shown(kMsgTransferFailed));
  const auto cmds = SimCommands();
  ASSERT_GE(cmds.size(), 4u);
  const std::vector<std::string> last(cmds.end() - 4, cmds.end());
  EXPECT_EQ(last[0].substr(0, 3), "PA#");
  EXPECT_EQ(last[1].substr(0, 3), "SL#");
  EXPECT_EQ(last[2].substr(0, 3), "BL#");
  EXPECT_EQ(last[3].substr(0, 3), "RD&");
  // What the mount took is what was meant: slow-downs in 256-step units,
  // the backlash in steps, the rate for mode 1.
  const int64_t steps = s.ctl.CycleStepRA;
  const auto took = server->WithSim([](MountSimulator& m) {
    return std::vector<int64_t>{m.SlowDown(0), m.SlowDown(1), m.HandSlowDown(0), m.HandSlowDown(1), m.Backlash(),
                                m.TrackingRate()};
  });
  EXPECT_EQ(took[0], std::stoi(SlowDownHex(20, steps), nullptr, 16));
  EXPECT_EQ(took[1], std::stoi(SlowDownHex(30, s.ctl.CycleStepDC), nullptr, 16));
  EXPECT_EQ(took[2], std::stoi(SlowDownHex(5, steps), nullptr, 16));
  EXPECT_EQ(took[3], std::stoi(SlowDownHex(6, s.ctl.CycleStepDC), nullptr, 16));
  EXPECT_EQ(took[4], BacklashSteps(s.ctl.CycleStepDC, 4.0));
  EXPECT_EQ(took[5], TrackingRate(1, steps, s.DriveRate100));
  EXPECT_NE(took[5], steps);
}

// --- faults during the handshake

TEST_F(SimLinkTest, SilenceDuringTheHandshakeClosesTheLink) {
  for (int after : {0, 2}) {
    SCOPED_TRACE(after);
    mountsim::Options o;
    o.faults.silentAfter = after;
    link.reset();
    if (server) server->Stop();
    sink.boxes.clear();
    Start(o);
    ASSERT_TRUE(link->OpenLink(Request(kScopeEDave2)));
    int cycles = 0;
    while (link->IsOpen() && cycles < 10) {
      Step(1.0);
      // Whatever does come is in before the cycle looks.
      WaitFor([&] { return RepliesIn(); }, 30);
      link->Cycle();
      ++cycles;
    }
    EXPECT_FALSE(link->IsOpen());
    EXPECT_TRUE(sink.Shown(kMsgNoCommunication));
    EXPECT_EQ(cycles, after + 6) << "five seconds after the last step that moved on";
    EXPECT_EQ(sink.LastPanel(), kMsgDisconnected);
  }
}

// --- garbled replies

TEST_F(SimLinkTest, GarbledReplyIsAParserFailureAndTheNextPollRecovers) {
  Start({});
  ASSERT_EQ(Handshake(Request(kScopeEDave2)), 6);
  struct Case {
    int code;
    std::size_t at;  // the character the mount garbles
  } cases[] = {{kCmdPosition, 5}, {kCmdPosition, 14}, {kCmdStatus, 2}, {kCmdStatus, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " at " << c.at);
    sink.panel3.clear();
    server->WithSim([&](MountSimulator& m) {
      m.GarbleNextReply(c.at);
      return 0;
    });
    ASSERT_TRUE(link->SendScopeCommand(c.code));
    Cycle();
    EXPECT_EQ(sink.LastPanel(), kMsgParserFailure);
    EXPECT_EQ(link->QueuedReplies(), 0);
    // The next poll is taken.
    sink.panel3.clear();
    ASSERT_TRUE(link->SendScopeCommand(c.code));
    Cycle();
    EXPECT_TRUE(sink.panel3.empty()) << sink.LastPanel();
    EXPECT_EQ(link->QueuedReplies(), 0);
    if (c.code == kCmdPosition) {
      EXPECT_NEAR(link->state().countRA, server->WithSim([](MountSimulator& m) { return m.Counter(0); }), 100);
    } else {
      EXPECT_EQ(link->state().statusRA, 'I');
      EXPECT_EQ(link->state().statusDC, 'I');
    }
  }
  EXPECT_TRUE(link->IsOpen());
}

// --- E-DAVE2 slews

TEST_F(SimLinkTest, EDave2GotoRunsAndEnds) {
  Start({});
  ASSERT_EQ(Handshake(Request(kScopeEDave2)), 6);
  TelescopeState& s = link->state();
  const int32_t startDc = server->WithSim([](MountSimulator& m) { return m.Counter(1); });
  s.gotoStepsRA = 20000;
  s.gotoDirRA = 'R';
  s.gotoStepsDC = 30000;
  s.gotoDirDC = 'F';
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  EXPECT_TRUE(s.gotoBusy);
  Cycle();
  ASSERT_TRUE(link->SendScopeCommand(kCmdStatus));
  Cycle();
  EXPECT_EQ(s.statusRA, 'B');
  EXPECT_EQ(s.statusDC, 'B');
  for (int i = 0; i < 60; ++i) Step(1.0);
  ASSERT_TRUE(link->SendScopeCommand(kCmdStatus));
  ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
  Cycle();
  EXPECT_EQ(s.statusRA, 'I');
  EXPECT_EQ(s.statusDC, 'I');
  EXPECT_EQ(s.countDC, startDc + 30000);
  EXPECT_EQ(link->QueuedReplies(), 0);
}

TEST_F(SimLinkTest, ErrorDuringASlewAbandonsTheGotoAndResumesTracking) {
  mountsim::Options o;
  o.faults.errorOn = "ST";
  o.faults.errorOnlyWhileSlewing = true;
  Start(o);
  ASSERT_EQ(Handshake(Request(kScopeEDave2)), 6);
  TelescopeState& s = link->state();
  s.trackMoveObj = true;
  s.gotoStepsRA = 200000;
  s.gotoStepsDC = 200000;
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  Cycle();
  ASSERT_TRUE(server->WithSim([](MountSimulator& m) { return m.Slewing(); }));
  ASSERT_TRUE(link->SendScopeCommand(kCmdStatus));
  Cycle();
  EXPECT_EQ(sink.LastPanel(), "エラー発生(!E1)");
  EXPECT_FALSE(s.gotoBusy);
  EXPECT_TRUE(s.gotoDone);
  EXPECT_FALSE(s.trackMoveObj);
  EXPECT_EQ(host.abandoned, 1);
  ASSERT_TRUE(WaitFor([&] { return SimSaw("SP1"); }));
  Cycle();
  EXPECT_EQ(link->QueuedReplies(), 0);
  EXPECT_FALSE(server->WithSim([](MountSimulator& m) { return m.Slewing(); }));
  EXPECT_TRUE(server->WithSim([](MountSimulator& m) { return m.Tracking(); }));
  EXPECT_TRUE(link->IsOpen());
}

// --- LX200 and Temma

TEST_F(SimLinkTest, Lx200GotoAndSyncWithBothSyncReplyLengths) {
  for (int length : {29, 33}) {
    SCOPED_TRACE(length);
    mountsim::Options o;
    o.kind = Kind::Lx200;
    o.syncReplyLength = length;
    link.reset();
    if (server) server->Stop();
    Start(o);
    ASSERT_TRUE(link->OpenLink(Request(kScopeLx200)));
    TelescopeState& s = link->state();
    // Goto 5h 35.5m, -5° 23'.
    s.targetRA = (5.0 + 35.5 / 60.0) * kHour;
    s.targetDC = -(5.0 + 23.0 / 60.0) * kDeg;
    for (int code : {kCmdSendRA, kCmdSendDC, kCmdGoto}) ASSERT_TRUE(link->SendScopeCommand(code));
    Step(1.0);
    ASSERT_TRUE(WaitFor([&] { return link->WaitingText().size() >= 3; }));
    link->Cycle();
    EXPECT_EQ(link->QueuedReplies(), 0);
    EXPECT_FALSE(sink.Paneled("GOTO error !!"));
    const auto cmds = SimCommands();
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds[cmds.size() - 3], "Sr05:35.5");
    EXPECT_EQ(cmds[cmds.size() - 2], "Sd-05\xDF" "23");
    EXPECT_EQ(cmds.back(), "MS");
    for (int i = 0; i < 30; ++i) Step(1.0);
    for (int code : {kCmdPosition, kCmdPosition2}) ASSERT_TRUE(link->SendScopeCommand(code));
    Step(1.0);
    ASSERT_TRUE(WaitFor([&] { return link->WaitingText().size() >= 15; }));
    link->Cycle();
    EXPECT_NEAR(s.scopeRA / kHour, 5.0 + 35.5 / 60.0, 0.1 / 60.0);
    EXPECT_NEAR(s.scopeDC / kDeg, -(5.0 + 23.0 / 60.0), 1.0 / 60.0);
    // Sync on 6h 00.0m +10° 00': the reply of either length is taken whole,
    // and the position poll after it stays in step.
    s.targetRA = 6.0 * kHour;
    s.targetDC = 10.0 * kDeg;
    for (int code : {kCmdSendRA, kCmdSendDC, kCmdSync, kCmdPosition, kCmdPosition2})
      ASSERT_TRUE(link->SendScopeCommand(code));
    Step(1.0);
    ASSERT_TRUE(WaitFor([&] { return link->WaitingText().size() >= static_cast<std::size_t>(2 + length + 15); }));
    link->Cycle();
    EXPECT_EQ(link->QueuedReplies(), 0);
    EXPECT_EQ(link->WaitingText(), "");
    EXPECT_FALSE(sink.Paneled(kMsgParserFailure));
    EXPECT_EQ(sink.panel3.back().size(), static_cast<std::size_t>(length)) << sink.panel3.back();
    EXPECT_NEAR(s.scopeRA / kHour, 6.0, 1e-9);
    EXPECT_NEAR(s.scopeDC / kDeg, 10.0, 1e-9);
    EXPECT_EQ(SimCommands().back(), "GD");
  }
}

TEST_F(SimLinkTest, TemmaOnAPtyStartsUpGoesToAndSyncs) {
  mountsim::Options o;
  o.kind = Kind::Temma;
  Start(o);
  // 8E1 on a pty: the framing is left to the device, the link opens.
  ASSERT_TRUE(link->OpenLink(Request(kScopeTemma)));
  EXPECT_FALSE(sink.Shown(kMsgCannotInit));
  ASSERT_TRUE(WaitFor([&] { return server->WithSim([](MountSimulator& m) { return m.StartupLines().size(); }) == 5; }));
  const auto startup = server->WithSim([](MountSimulator& m) { return m.StartupLines(); });
  EXPECT_EQ(startup[0], "K13930");
  EXPECT_EQ(startup[1], "I3500");
  EXPECT_EQ(startup[4], "Z");
  TelescopeState& s = link->state();
  s.targetRA = (12.0 + 30.4 / 60.0) * kHour;
  s.targetDC = 45.5 * kDeg;
  ASSERT_TRUE(link->SendScopeCommand(kCmdGoto));
  Cycle('\n');
  EXPECT_EQ(link->QueuedReplies(), 0);
  EXPECT_FALSE(sink.Paneled("GOTO error !!"));
  for (int i = 0; i < 60; ++i) Step(1.0);
  ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
  Cycle('\n');
  EXPECT_NEAR(s.scopeRA / kHour, 12.0 + 30.4 / 60.0, 0.1 / 60.0);
  EXPECT_NEAR(s.scopeDC / kDeg, 45.5, 1.0 / 60.0);
  // Sync somewhere else, then read it back.
  s.targetRA = 3.0 * kHour;
  s.targetDC = -20.25 * kDeg;
  ASSERT_TRUE(link->SendScopeCommand(kCmdSync));
  ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
  Cycle('\n');
  EXPECT_FALSE(sink.Paneled("SYNC error !!"));
  EXPECT_NEAR(s.scopeRA / kHour, 3.0, 0.1 / 60.0);
  EXPECT_NEAR(s.scopeDC / kDeg, -20.25, 1.0 / 60.0);
  EXPECT_EQ(link->QueuedReplies(), 0);
}

// --- a device that goes away

TEST_F(SimLinkTest, HangUpClosesTheLinkWithTheLostDeviceMessage) {
  for (bool tcp : {false, true}) {
    SCOPED_TRACE(tcp ? "tcp" : "pty");
    link.reset();
    if (server) server->Stop();
    sink.panel3.clear();
    host.saves = 0;
    Start({}, tcp);
    ASSERT_EQ(Handshake(Request(kScopeEDave2)), 6);
    ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
    server->HangUp();
    ASSERT_TRUE(WaitFor([&] { return link->LostPending(); }));
    link->Cycle();
    EXPECT_FALSE(link->IsOpen());
    EXPECT_EQ(sink.LastPanel(), kMsgDeviceLost);
    EXPECT_EQ(host.saves, 1);
    // Nothing more is written, and a further cycle is harmless.
    EXPECT_FALSE(link->SendScopeCommand(kCmdPosition));
    link->Cycle();
  }
}

// --- a megabyte of noise

TEST_F(SimLinkTest, MegabyteOfNoiseStaysBoundedNeverBlocksAndGoodRepliesWorkAfterwards) {
  mountsim::Options o;
  o.kind = Kind::Lx200;
  o.faults.noiseBytes = 1 << 20;
  o.faults.seed = 7;
  Start(o);
  server->WithSim([](MountSimulator& m) {
    m.SetPointing(5.5, 20.0);
    return 0;
  });
  ASSERT_TRUE(link->OpenLink(Request(kScopeLx200)));
  TelescopeState& s = link->state();
  using Clock = std::chrono::steady_clock;
  Clock::duration slowest{};
  std::size_t largest = 0;
  const auto end = Clock::now() + std::chrono::seconds(60);
  bool good = false;
  while (!good && Clock::now() < end) {
    const auto t0 = Clock::now();
    if (link->QueuedReplies() == 0) {
      ASSERT_TRUE(link->SendScopeCommand(kCmdPosition));
    }
    Step(1.0);
    largest = std::max(largest, link->WaitingText().size());
    link->Cycle();
    slowest = std::max(slowest, Clock::now() - t0);
    largest = std::max(largest, link->WaitingText().size());
    good = std::fabs(s.scopeRA / kHour - 5.5) < 1e-9;
    if (!good) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(good) << "no good reply after the noise";
  RecordProperty("slowest_cycle_us",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(slowest).count()));
  RecordProperty("largest_waiting_text", static_cast<int>(largest));
  RecordProperty("dropped_characters", static_cast<int>(link->DroppedCharacters()));
  EXPECT_LE(largest, RxBuffer::kCapacity);
  EXPECT_GT(largest, 0u);
  EXPECT_GT(link->DroppedCharacters(), 0u);
  EXPECT_LT(slowest, std::chrono::milliseconds(200));
  // Replies to the polls sent while the noise was still coming arrive late;
  // once the line is quiet they are dropped, as the poll's clearing does.
  std::string before;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string now = link->WaitingText();
    if (i > 1 && now == before) break;
    before = now;
  }
  link->ClearReplies();
  // Usable: a sync goes through, and the next poll is in step.
  s.targetRA = 7.0 * kHour;
  s.targetDC = 30.0 * kDeg;
  for (int code : {kCmdSendRA, kCmdSendDC, kCmdSync, kCmdPosition, kCmdPosition2})
    ASSERT_TRUE(link->SendScopeCommand(code));
  Step(1.0);
  ASSERT_TRUE(WaitFor([&] { return link->WaitingText().size() >= 2 + 33 + 15; }));
  link->Cycle();
  EXPECT_EQ(link->QueuedReplies(), 0);
  EXPECT_NEAR(s.scopeRA / kHour, 7.0, 1e-9);
  EXPECT_NEAR(s.scopeDC / kDeg, 30.0, 1e-9);
  EXPECT_TRUE(link->IsOpen());
}

}  // namespace
}  // namespace zib
