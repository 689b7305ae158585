#include "control/control_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cycle_fakes.h"
#include "link_fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

using test::CycleHost;
using test::FakeTransport;
using test::LinkSink;

constexpr double kPi = std::numbers::pi;
constexpr int32_t kSteps = 506757;

std::vector<std::string> Split(const std::string& text, const std::string& end) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find(end, from);
    if (at == std::string::npos) break;
    out.push_back(text.substr(from, at - from));
    from = at + end.size();
  }
  return out;
}

// --- the step computations

TEST(SlewStepsTest, EquatorialStepsAndDirections) {
  struct Case {
    const char* what;
    double startRA, startDC, cmdRA, cmdDC;
    int scopePos;
    bool revRA, revDC;
    int64_t stepsRA, stepsDC;
    char dirRA, dirDC;
  };
  const double h1 = kPi / 12;
  const double deg = kPi / 180;
  const Case cases[] = {
      {"+1 h", 1.0, 0.0, 1.0 + h1, 0.0, 0, false, false, 21114, 0, 'R', 'F'},
      {"-1 h", 1.0, 0.0, 1.0 - h1, 0.0, 0, false, false, 21114, 0, 'F', 'F'},
      {"+1 h, motor reversed", 1.0, 0.0, 1.0 + h1, 0.0, 0, true, false, 21114, 0, 'F', 'F'},
      // 350° the long way is 10° the short way, westward.
      {"350 deg", 5 * deg, 0.0, 355 * deg, 0.0, 0, false, false, 14076, 0, 'F', 'F'},
      {"-350 deg", 355 * deg, 0.0, 5 * deg, 0.0, 0, false, false, 14076, 0, 'R', 'F'},
      {"north, tube east", 1.0, 0.0, 1.0, 10 * deg, 0, false, false, 0, 14076, 'R', 'F'},
      {"south, tube east", 1.0, 0.0, 1.0, -10 * deg, 0, false, false, 0, 14076, 'R', 'R'},
      {"north, tube west", 1.0, 0.0, 1.0, 10 * deg, 1, false, false, 0, 14076, 'R', 'R'},
      {"south, tube west", 1.0, 0.0, 1.0, -10 * deg, 1, false, false, 0, 14076, 'R', 'F'},
      {"north, tube east, reversed", 1.0, 0.0, 1.0, 10 * deg, 0, false, true, 0, 14076, 'R', 'R'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControllerSettings s;
    s.CycleStepRA = s.CycleStepDC = kSteps;
    s.ScopePos = c.scopePos;
    s.MotorRevDrvRA = c.revRA;
    s.MotorRevDrvDC = c.revDC;
    const SlewSteps r = EquatorialSteps(s, c.startRA, c.startDC, c.cmdRA, c.cmdDC, c.startRA);
    EXPECT_EQ(r.stepsRA, c.stepsRA);
    EXPECT_EQ(r.stepsDC, c.stepsDC);
    EXPECT_EQ(r.dirRA, c.dirRA);
    EXPECT_EQ(r.dirDC, c.dirDC);
  }
}

TEST(SlewStepsTest, LargeTurnCountsStayInSixtyFourBits) {
  ControllerSettings s;
  s.CycleStepRA = s.CycleStepDC = 0x7FFFFFFF;
  const SlewSteps r = EquatorialSteps(s, 0.0, 0.0, 3.0, 1.5, 0.0);
  EXPECT_EQ(r.stepsRA, static_cast<int64_t>(std::trunc(3.0 / (2 * kPi) * 2147483647.0)));
  EXPECT_GT(r.stepsRA, 1000000000);
}

TEST(SlewStepsTest, AltAzimuthStepsAndDirections) {
  struct Case {
    const char* what;
    double startAz, startAlt, targetAz, targetAlt, curAz;
    bool passZenith;
    int64_t stepsRA, stepsDC;
    char dirRA, dirDC;
  };
  const double deg = kPi / 180;
  const int64_t ten = 14076, twenty = 28152;
  const Case cases[] = {
      {"east and up, looking south", 180 * deg, 30 * deg, 190 * deg, 40 * deg, 180 * deg, false, ten, ten, 'F', 'F'},
      {"west and down, looking south", 180 * deg, 30 * deg, 170 * deg, 20 * deg, 180 * deg, false, ten, ten, 'R', 'R'},
      {"up, looking north", 0.0, 30 * deg, 0.0, 40 * deg, 0.0, false, 0, ten, 'F', 'R'},
      {"down, looking north", 0.0, 30 * deg, 0.0, 20 * deg, 0.0, false, 0, ten, 'F', 'F'},
      // Across north the short way: 350° → 10° goes forward by 20°.
      {"across north", 350 * deg, 30 * deg, 10 * deg, 30 * deg, 350 * deg, false, twenty, 0, 'F', 'F'},
      {"across north backward", 10 * deg, 30 * deg, 350 * deg, 30 * deg, 10 * deg, false, twenty, 0, 'R', 'F'},
      // Over the zenith: 160° of azimuth become 20° the other way, altitude 180-60-60.
      {"over the zenith", 100 * deg, 60 * deg, 260 * deg, 60 * deg, 100 * deg, true, twenty, 84459, 'R', 'F'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControllerSettings s;
    s.CycleStepRA = s.CycleStepDC = kSteps;
    s.IsPassZenith = c.passZenith;
    const SlewSteps r = AltAzSteps(s, c.startAz, c.startAlt, c.targetAz, c.targetAlt, c.curAz);
    EXPECT_NEAR(static_cast<double>(r.stepsRA), static_cast<double>(c.stepsRA), 1.0);
    EXPECT_NEAR(static_cast<double>(r.stepsDC), static_cast<double>(c.stepsDC), 1.0);
    EXPECT_EQ(r.dirRA, c.dirRA);
    EXPECT_EQ(r.dirDC, c.dirDC);
  }
}

TEST(SlewStepsTest, CounterDeltaWrapsHalfATurn) {
  struct Case {
    int64_t counter, base, expected;
  };
  const Case cases[] = {
      {100, 50, 50}, {50, 100, -50}, {10, 1000 - 10, 20}, {1000 - 10, 10, -20}, {500, 0, 500}, {0, 500, -500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.counter) + " " + std::to_string(c.base));
    EXPECT_EQ(WrappedCounterDelta(c.counter, c.base, 1000), c.expected);
  }
}

TEST(CycleTextsTest, PositionAndProgressTexts) {
  const double ra = (5 + 34.5 / 60) * kPi / 12;
  const double dec = -(22 + 0.5 / 60) * kPi / 180;
  EXPECT_EQ(ScopePositionText(ra, dec), "RA 05:34.50, DC-22:00.5");
  // 59.999 minutes carry into the next hour.
  EXPECT_EQ(ScopePositionText((6 - 1e-7) * kPi / 12, 0.0), "RA 06:00.00, DC+00:00.0");
  const ProgressTexts g = GotoProgressTexts("M42", ra, dec, LocalDateTime{2026, 1, 2, 3, 4, 5, 0});
  EXPECT_EQ(g.title, "自動導入中");
  EXPECT_EQ(g.button, "取り消し");
  EXPECT_EQ(g.name, "M42");
  EXPECT_EQ(g.start, "03:04:05");
  EXPECT_EQ(g.ra, "05h34.50m");
  EXPECT_EQ(g.dec, "-22\uFF9F00.5'");
  struct Case {
    MoveObjKind kind;
    const char* title;
    const char* name;
  };
  const Case cases[] = {{MoveObjKind::Moon, "月追尾中", "月"},
                        {MoveObjKind::Asteroid, "小惑星追尾中", "Ceres"},
                        {MoveObjKind::Comet, "彗星追尾中", "Ceres"}};
  for (const Case& c : cases) {
    const ProgressTexts t = TrackingProgressTexts(c.kind, "Ceres", ra, dec, LocalDateTime{});
    EXPECT_EQ(t.title, c.title);
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(t.button, "恒星時運転に戻る");
  }
}

// --- the state machine over a scripted controller

// An E-DAVE2 that answers at once; counters and status letters set by the test.
struct Script {
  uint32_t counterRA = 1000, counterDC = 2000;
  char statusRA = 'I', statusDC = 'I';
  bool answerStop = true;  // false: "SP1" is lost on the line
  std::string Answer(const std::string& text) const {
    std::string out;
    for (const std::string& c : Split(text, "\r")) {
      char buf[64];
      if (c == "SP1" && !answerStop) continue;
      if (c == "GP") {
        std::snprintf(buf, sizeof buf, "GP#%08X#%08X#\r", counterRA, counterDC);
        out += buf;
      } else if (c == "ST") {
        std::snprintf(buf, sizeof buf, "ST%c##%c###\r", statusRA, statusDC);
        out += buf;
      } else if (c == "VR") {
        out += "VR#EDAVE2-V2.1#\r";
      } else {
        out += "OK\r";
      }
    }
    return out;
  }
};

class CycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sh = std::make_shared<FakeTransport::Shared>();
    link = std::make_unique<MountLink>(
        sink, host,
        [this](const std::string&, std::string*) -> std::unique_ptr<ILinkTransport> {
          return std::make_unique<FakeTransport>(sh);
        },
        dir.path());
    cycle = std::make_unique<ControlCycle>(*link, sink, host);
    host.cycle = cycle.get();
    State().siteLatDeg = 35.0;
    std::lock_guard lk(sh->mu);
    sh->controller = [this](const std::string& text) {
      if (lx200) return LxAnswer(text);
      if (temma) return std::string(text[0] == 'P' || text[0] == 'D' ? "R0\r\n" : "");
      return script.Answer(text);
    };
  }
  static std::string LxAnswer(const std::string& text) {
    if (text.find(":MS#") != std::string::npos) return "0";
    if (text.find(":Sr") != std::string::npos || text.find(":Sd") != std::string::npos) return "1";
    return "";
  }

  // The fake controller turns its axes at once by the slews it is sent
  // ("DVRAF4#0001ABCD", 'F' counting up); the count of right-ascension
  // slews is returned.
  std::shared_ptr<int> TurnCountersBySlews() {
    auto slews = std::make_shared<int>(0);
    std::lock_guard lk(sh->mu);
    sh->controller = [this, slews](const std::string& text) {
      for (const std::string& c : Split(text, "\r")) {
        if (c.size() != 15 || c.rfind("DV", 0) != 0 || c[6] != '#') continue;
        const int64_t steps = std::stoll(c.substr(7), nullptr, 16) * (c[4] == 'F' ? 1 : -1);
        uint32_t& counter = c[2] == 'R' ? script.counterRA : script.counterDC;
        counter = static_cast<uint32_t>(((counter + steps) % kSteps + kSteps) % kSteps);
        if (c[2] == 'R') ++*slews;
      }
      return script.Answer(text);
    };
    return slews;
  }

  // A fresh link, host and sink for the next case of a table.
  void Reset() {
    cycle.reset();
    link.reset();
    host = CycleHost{};
    {
      std::lock_guard lk(sink.mu);
      sink.panel3.clear();
      sink.boxes.clear();
      sink.progressClosed.clear();
    }
    script = Script{};
    SetUp();
  }

  TelescopeState& State() { return link->state(); }
  void Deliver() {
    std::string a;
    {
      std::lock_guard lk(sh->mu);
      a.swap(sh->answers);
    }
    if (!a.empty()) link->AppendReceived(a);
  }
  // One second of the cycle.
  void Cycle(double seconds = 1.0) {
    host.Step(seconds);
    Deliver();
    cycle->Run(host.local);
  }
  std::vector<std::string> Commands() {
    std::lock_guard lk(sh->mu);
    std::vector<std::string> out;
    for (const std::string& w : sh->writes)
      for (const std::string& c : Split(w, "\r")) out.push_back(c);
    return out;
  }
  void ClearWrites() {
    std::lock_guard lk(sh->mu);
    sh->writes.clear();
  }
  bool Sent(const std::string& c) {
    const auto cs = Commands();
    return std::find(cs.begin(), cs.end(), c) != cs.end();
  }

  void Connect(int scope, int mount = kMountGermanEq, int scopePos = 0) {
    lx200 = scope == kScopeLx200;
    temma = scope == kScopeTemma;
    ConnectRequest r;
    r.conn.port = "fake";
    r.ctl.TargetScope = scope;
    r.ctl.MountId = mount;
    r.ctl.ScopePos = scopePos;
    r.ctl.CycleStepRA = r.ctl.CycleStepDC = kSteps;
    ASSERT_TRUE(link->OpenLink(r));
    for (int i = 0; i < 8 && State().handshake; ++i) Cycle();
    ASSERT_FALSE(State().handshake);
    Cycle();
    Cycle();
    ClearWrites();
  }

  test::TempDir dir;
  std::shared_ptr<FakeTransport::Shared> sh;
  CycleHost host;
  LinkSink sink;
  Script script;
  bool lx200 = false, temma = false;
  std::unique_ptr<MountLink> link;
  std::unique_ptr<ControlCycle> cycle;
};

TEST_F(CycleTest, MeridianQuestionOfTheGermanMount) {
  struct Case {
    const char* what;
    int mount, scopePos;
    double ha;
    bool question;
  };
  const Case cases[] = {
      {"on the meridian, tube east", kMountGermanEq, 0, kPi, false},
      {"just east of it, tube east", kMountGermanEq, 0, kPi + 1e-9, true},
      {"west, tube east", kMountGermanEq, 0, 1.0, false},
      {"west, tube west", kMountGermanEq, 1, 1.0, true},
      {"east, tube west", kMountGermanEq, 1, 4.0, false},
      {"fork mount", kMountFork, 0, 4.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Connect(kScopeEDave2, c.mount, c.scopePos);
    host.siderealFollowsClock = false;
    State().targetRA = Normalize2Pi(host.lst - c.ha);
    State().targetDC = 0.3;
    const GotoStart g = cycle->StartGoto();
    EXPECT_EQ(g.needQuestion, c.question);
    EXPECT_EQ(g.started, !c.question);
    EXPECT_EQ(!Commands().empty(), !c.question);
  }
}

TEST_F(CycleTest, MeridianAnswers) {
  Connect(kScopeEDave2);
  host.siderealFollowsClock = false;
  State().preRA = 0.5;
  State().preDC = 0.25;
  State().scopeRA = 2.0;
  State().targetRA = Normalize2Pi(host.lst - 4.0);  // east of the meridian, tube east
  State().targetDC = 0.3;
  ASSERT_TRUE(cycle->StartGoto().needQuestion);
  // Cancel: nothing sent, the scope and reference positions back at the last slew's.
  GotoStart g = cycle->StartGoto(GotoAnswer::Cancel);
  EXPECT_FALSE(g.started);
  EXPECT_TRUE(Commands().empty());
  EXPECT_DOUBLE_EQ(State().scopeRA, 0.5);
  EXPECT_DOUBLE_EQ(State().refDC, 0.25);
  // No: a plain slew. Yes: the first leg to the pole.
  g = cycle->StartGoto(GotoAnswer::No, "star");
  EXPECT_TRUE(g.started);
  EXPECT_FALSE(State().revPhase);
  EXPECT_EQ(g.progress.name, "star");
  cycle->ProgressClosed(false);
  State().targetRA = Normalize2Pi(host.lst - 4.0);
  g = cycle->StartGoto(GotoAnswer::Yes);
  EXPECT_TRUE(State().revPhase);
  EXPECT_DOUBLE_EQ(State().savedRA, Normalize2Pi(host.lst - 4.0));
  EXPECT_DOUBLE_EQ(State().targetDC, kPi / 2);
  EXPECT_EQ(host.learningUnchecked, 1);
}

TEST_F(CycleTest, FromTheZenithTheFirstSlewStartsAtTheLatitude) {
  // The tube was left at +5.7° last time; it is connected at the zenith.
  State().preDC = 0.1;
  Connect(kScopeEDave2);
  host.siderealFollowsClock = false;
  EXPECT_NEAR(State().scopeDC, 35 * kPi / 180, 1e-12);
  State().targetRA = Normalize2Pi(host.lst - 0.3);
  State().targetDC = 45 * kPi / 180;
  ASSERT_TRUE(cycle->StartGoto().started);
  const auto cs = Commands();
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[1], "DVDCF4#000036FC");  // 10° north: 14076 steps
}

TEST_F(CycleTest, PollingPatternWhileBusyAndIdle) {
  Connect(kScopeEDave2);
  host.local.second = 10;
  for (int i = 0; i < 2; ++i) {
    ClearWrites();
    Cycle();
    EXPECT_EQ(Commands(), std::vector<std::string>{"GP"});
  }
  script.statusRA = script.statusDC = 'B';
  State().targetRA = Normalize2Pi(host.lst - 0.3);
  State().targetDC = 0.3;
  ASSERT_TRUE(cycle->StartGoto().started);
  EXPECT_TRUE(State().gotoBusy);
  std::vector<std::string> polls;
  for (int i = 0; i < 4; ++i) {

    ClearWrites();
    Cycle();
    polls.push_back(host.local.second % 2 ? "GP" : "ST");
    EXPECT_EQ(Commands(), std::vector<std::string>{polls.back()}) << host.local.second;
  }
  EXPECT_TRUE(State().gotoBusy);
  // Both axes idle: busy cleared, then the completion a cycle later.
  script.statusRA = script.statusDC = 'I';
  for (int i = 0; i < 8 && !State().gotoDone; ++i) Cycle();
  EXPECT_TRUE(State().gotoDone);
  EXPECT_TRUE(sink.Paneled("導入完了"));
  EXPECT_EQ(sink.progressClosed, std::vector<bool>{true});
}

TEST_F(CycleTest, RightAscensionDeadBandButNotInDeclination) {
  Connect(kScopeEDave2);
  struct Case {
    int dRA, dDC;
    bool following;  // a moving object is followed: its small moves count
    bool raMoves;
  };
  // 9e-5 rad are 7.26 steps of 506757.
  const Case cases[] = {{7, 7, false, false}, {-7, -7, false, false}, {8, 8, false, true}, {-8, -8, false, true},
                        {1, 1, true, true},   {-7, -7, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dRA) + (c.following ? " following" : ""));
    State().trackMoveObj = c.following;
    State().startRA = 1.0;
    State().startDC = 0.5;
    State().baseRA = 1000;
    State().baseDC = 2000;
    State().countTimeBase = host.jd;
    State().countRA = 1000 + c.dRA;
    State().countDC = 2000 + c.dDC;
    State().gotoBusy = true;  // no re-base
    cycle->UpdatePosition();
    const double step = 2 * kPi / kSteps;
    if (c.raMoves) {
      EXPECT_NEAR(State().scopeRA, 1.0 - c.dRA * step, 1e-12);
    } else {
      EXPECT_DOUBLE_EQ(State().scopeRA, 1.0);
    }
    EXPECT_NEAR(State().scopeDC, 0.5 + c.dDC * step, 1e-12);
  }
}

TEST_F(CycleTest, TrackingTermFollowsTheMotorReverse) {
  Connect(kScopeEDave2);
  for (bool rev : {false, true}) {
    SCOPED_TRACE(rev);
    State().ctl.MotorRevDrvRA = rev;
    State().startRA = 1.0;
    State().startDC = 0.5;
    State().baseRA = 1000;
    State().baseDC = 2000;
    State().countTimeBase = host.jd - 1.0 / 24;  // an hour of tracking
    State().countRA = 1000 + (rev ? -1 : 1) * kSteps / 24;
    State().countDC = 2000;
    State().gotoBusy = true;
    cycle->UpdatePosition();
    EXPECT_NEAR(State().scopeRA, 1.0, 1e-4);
  }
}

TEST_F(CycleTest, TrackingStartFollowsTheMotorReverse) {
  for (bool rev : {false, true}) {
    SCOPED_TRACE(rev);
    Reset();
    ConnectRequest r;
    r.conn.port = "fake";
    r.ctl.TargetScope = kScopeEDave2;
    r.ctl.MotorRevDrvRA = rev;
    ASSERT_TRUE(link->OpenLink(r));
    for (int i = 0; i < 8 && State().handshake; ++i) Cycle();
    EXPECT_EQ(Sent("DVRAF1"), !rev);
    EXPECT_EQ(Sent("DVRAR1"), rev);
  }
}

TEST_F(CycleTest, DeclinationPastThePoleFolds) {
  Connect(kScopeEDave2);
  State().startRA = 1.0;
  State().startDC = 80 * kPi / 180;
  State().baseRA = 1000;
  State().baseDC = 2000;
  State().countTimeBase = host.jd;
  State().countRA = 1000;
  State().countDC = 2000 + static_cast<int32_t>(20.0 / 360 * kSteps);  // 100° "north"
  State().gotoBusy = true;
  cycle->UpdatePosition();
  EXPECT_NEAR(State().scopeDC, 80 * kPi / 180, 1e-4);
  EXPECT_NEAR(State().scopeRA, 1.0 + kPi, 1e-9);
}

TEST_F(CycleTest, HourAngleSafetyStop) {
  struct Case {
    int safeStopHA;  // tenths of an hour
    double haHours;
    bool stops;
  };
  const Case cases[] = {{0, 5.0, false}, {30, 2.9, false}, {30, 3.1, true}, {30, 11.9, true},
                        {30, 12.0, false}, {30, 18.0, false}, {130, 12.5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.safeStopHA) + " " + std::to_string(c.haHours));
    Reset();
    Connect(kScopeEDave2);
    host.siderealFollowsClock = false;
    State().ctl.SafeStopHA = c.safeStopHA;
    State().startRA = Normalize2Pi(host.lst - c.haHours * kPi / 12);
    State().startDC = 0.2;
    State().baseRA = State().countRA = 1000;
    State().baseDC = State().countDC = 2000;
    State().countTimeBase = host.jd;
    cycle->UpdatePosition();
    EXPECT_EQ(State().closing, c.stops);
    EXPECT_EQ(Sent("SP0"), c.stops);
    EXPECT_EQ(host.saves, c.stops ? 1 : 0);
    EXPECT_EQ(sink.Shown("時角が安全位置を越えたので停止します！！"), c.stops);
    if (c.stops) {
      // The stop's reply closes the link.
      Deliver();
      link->Cycle();
      EXPECT_FALSE(link->IsOpen());
      EXPECT_NEAR(host.saved.preHA, c.haHours * kPi / 12, 1e-9);
    } else {
      EXPECT_NEAR(State().preHA, c.haHours * kPi / 12, 1e-9);  // re-based
    }
  }
}

TEST_F(CycleTest, AltitudeSafetyStop) {
  Connect(kScopeEDave2, kMountAltAz);
  State().ctl.SafeStopAlt = 10;
  State().positionValid = true;
  for (double altDeg : {20.0, 10.5, 9.5}) {
    SCOPED_TRACE(altDeg);
    State().curAz = 3.0;
    State().curAlt = altDeg * kPi / 180;
    State().baseRA = State().countRA;
    State().baseDC = State().countDC;
    cycle->UpdateAltAzPosition();
    EXPECT_EQ(State().closing, altDeg < 10);
    EXPECT_EQ(sink.Shown("高度が安全位置より下がったので停止します！！"), altDeg < 10);
  }
  EXPECT_EQ(host.saves, 1);
}

TEST_F(CycleTest, AltAzimuthGotoThatNeverConvergesCompletesAfterFiveSlews) {
  Connect(kScopeEDave2, kMountAltAz);
  host.siderealFollowsClock = false;
  // The counters never move: the scope never gets to the target. It starts
  // away from the zenith (where the drive would be stopped).
  State().curAz = 3.0;
  State().curAlt = 0.5;
  State().targetRA = Normalize2Pi(host.lst + 0.4);
  State().targetDC = 0.6;
  ClearWrites();
  ASSERT_TRUE(cycle->StartGoto(GotoAnswer::None, "x").started);
  int slews = 0;
  std::vector<std::string> speeds;
  for (int i = 0; i < 40 && !State().gotoDone; ++i) {
    for (const std::string& c : Commands())
      if (c.rfind("DVRA", 0) == 0 && c.size() > 6) {
        ++slews;
        speeds.push_back(c.substr(5, 1));
      }
    ClearWrites();
    Cycle();
  }
  // The completion sends the tracking rates.
  const auto last = Commands();
  EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const std::string& c) { return c.rfind("VB#", 0) == 0; }));
  EXPECT_TRUE(State().gotoDone);
  EXPECT_EQ(slews, 4);  // the slew and three correcting slews
  EXPECT_EQ(State().correctionCount, 5);
  // The correcting slews run at the correcting speed (middle: '3').
  EXPECT_EQ(speeds, (std::vector<std::string>{"4", "3", "3", "3"}));
  EXPECT_TRUE(sink.Paneled("補正導入します"));
}

// An altazimuth mount whose mechanical error is what the pointing model
// says: for its tube to point at (A, h) its axes must stand at (A, h) plus
// the model's terms there. The fake controller turns its counters by the
// slews it is sent; the test says where the tube truly points. Synced on a
// first star, corrected slews to a second and then a third land on them,
// and the program shows where the tube points. The sky is held still, so
// each slew arrives within the tolerance and needs no correcting slew.
//
// The example: the error at the synced star (azimuth 200°, altitude 40°) is
// +31.3′ in azimuth and +14.6′ in altitude, at the second star (120°, 55°)
// −1.0′ and +23.5′. The first slew turns the axes by the difference of the
// corrected places and lands; counted from the synced star less only the
// second star's error, the position would come out 31.3′ and 14.6′ short
// (the synced star's error), and correcting slews made from there would
// push the tube off the star. Every place lies in the southern half of the
// sky, where a growing altitude counter raises the tube.
TEST_F(CycleTest, CorrectedAltAzimuthSlewsShowWhereTheTubePoints) {
  constexpr double kDeg = kPi / 180;
  constexpr double kArcsec = kDeg / 3600;
  constexpr double kStep = 2 * kPi / kSteps;
  static constexpr double kP[4] = {0.30 * kDeg, -0.20 * kDeg, 0.25 * kDeg, -0.35 * kDeg};
  struct Place {
    double az = 0, alt = 0;
  };
  // The mount's error at a place: its axes stand this much further on in
  // azimuth and altitude than where the tube points.
  auto errorAt = [](const Place& p) {
    const double t = std::tan(p.alt);
    return Place{kP[0] / std::cos(p.alt) + kP[1] * t - kP[2] * std::cos(p.az) * t + kP[3] * std::sin(p.az) * t,
                 kP[2] * std::sin(p.az) + kP[3] * std::cos(p.az)};
  };
  auto separation = [](const Place& a, const Place& b) {
    const double c = std::sin(a.alt) * std::sin(b.alt) + std::cos(a.alt) * std::cos(b.alt) * std::cos(a.az - b.az);
    return std::acos(std::clamp(c, -1.0, 1.0));
  };
  auto wrapped = [](int64_t d) {
    d %= kSteps;
    if (d > kSteps / 2) d -= kSteps;
    if (d < -kSteps / 2) d += kSteps;
    return d;
  };

  Connect(kScopeEDave2, kMountAltAz);
  host.siderealFollowsClock = false;
  // The corrections the program applies: the model at the place.
  host.correction = [this, errorAt](double ra, double dec, double& dAz, double& dAlt) {
    Place p;
    host.Horizontal(ra, dec, p.az, p.alt);
    const Place e = errorAt(p);
    dAz = e.az;
    dAlt = e.alt;
  };
  auto slews = TurnCountersBySlews();
  int64_t counter0[2] = {0, 0};
  auto counters = [&](int64_t out[2]) {
    std::lock_guard lk(sh->mu);
    out[0] = script.counterRA;
    out[1] = script.counterDC;
  };

  // The sync on the first star: the tube points at it, the axes stand at
  // the star plus the error there; the program counts from the star.
  const Place synced{200 * kDeg, 40 * kDeg};
  const Place e0 = errorAt(synced);
  const Place axes0{synced.az + e0.az, synced.alt + e0.alt};
  counters(counter0);
  {
    TelescopeState& s = State();
    host.Equatorial(synced.az, synced.alt, s.scopeRA, s.scopeDC);
    s.targetRA = s.refRA = s.preRA = s.startRA = s.scopeRA;
    s.targetDC = s.refDC = s.preDC = s.startDC = s.scopeDC;
    s.preHA = Normalize2Pi(host.lst - s.scopeRA);
    s.curAz = synced.az;
    s.curAlt = synced.alt;
    s.baseRA = s.countRA;
    s.baseDC = s.countDC;
    s.positionValid = true;
  }
  // Where the tube points: the place whose own error takes it to where the
  // axes stand (a few rounds settle it; the error is small).
  auto tube = [&] {
    int64_t now[2];
    counters(now);
    const Place axes{axes0.az + static_cast<double>(wrapped(now[0] - counter0[0])) * kStep,
                     axes0.alt + static_cast<double>(wrapped(now[1] - counter0[1])) * kStep};
    Place p = axes;
    for (int i = 0; i < 8; ++i) {
      const Place e = errorAt(p);
      p = {axes.az - e.az, axes.alt - e.alt};
    }
    return p;
  };
  Cycle();
  Cycle();

  const Place stars[] = {{120 * kDeg, 55 * kDeg}, {240 * kDeg, 30 * kDeg}};
  for (const Place& star : stars) {
    SCOPED_TRACE(star.az / kDeg);
    State().useCorrection = true;
    host.Equatorial(star.az, star.alt, State().targetRA, State().targetDC);
    *slews = 0;
    ASSERT_TRUE(cycle->StartGoto(GotoAnswer::None, "star").started);
    for (int i = 0; i < 40 && !State().gotoDone; ++i) Cycle();
    ASSERT_TRUE(State().gotoDone);
    // A few seconds at rest, the position read again.
    for (int i = 0; i < 3; ++i) Cycle();
    const Place t = tube();
    Place shown;
    host.Horizontal(State().scopeRA, State().scopeDC, shown.az, shown.alt);
    // The counters turn by whole steps (2.6″): the tube lands within a step
    // or two, and the program shows the same place to within an arcsecond.
    EXPECT_LT(separation(t, star) / kArcsec, 5.0) << "tube off the star by (arcmin) "
                                                  << (t.az - star.az) / kDeg * 60 << ", "
                                                  << (t.alt - star.alt) / kDeg * 60;
    EXPECT_LT(separation(shown, t) / kArcsec, 1.0) << "shown off the tube by (arcmin) "
                                                   << (shown.az - t.az) / kDeg * 60 << ", "
                                                   << (shown.alt - t.alt) / kDeg * 60;
    EXPECT_EQ(*slews, 1);
    EXPECT_FALSE(sink.Paneled("補正導入します"));
  }
}

// A target by 0h of right ascension: an arrival a step short of it shows a
// right ascension just under 24h, which is as close as one just over 0h.
// Neither is a miss that needs a correcting slew.
TEST_F(CycleTest, AltAzimuthArrivalByZeroHoursNeedsNoCorrectingSlew) {
  for (const double targetRA : {2 * kPi - 2e-6, 0.0, 2e-6, 1e-5}) {
    SCOPED_TRACE(targetRA);
    Reset();
    Connect(kScopeEDave2, kMountAltAz);
    host.siderealFollowsClock = false;
    host.lst = 0.7;  // the target 40° west of the meridian
    auto slews = TurnCountersBySlews();
    TelescopeState& s = State();
    s.curAz = 3.0;
    s.curAlt = 0.5;
    host.Equatorial(s.curAz, s.curAlt, s.scopeRA, s.scopeDC);
    s.preRA = s.startRA = s.scopeRA;
    s.preDC = s.startDC = s.scopeDC;
    s.baseRA = s.countRA;
    s.baseDC = s.countDC;
    s.positionValid = true;
    Cycle();
    s.targetRA = targetRA;
    s.targetDC = 0.3;
    ASSERT_TRUE(cycle->StartGoto(GotoAnswer::None, "x").started);
    for (int i = 0; i < 40 && !s.gotoDone; ++i) Cycle();
    ASSERT_TRUE(s.gotoDone);
    EXPECT_LT(std::fabs(std::remainder(s.scopeRA - targetRA, 2 * kPi)), 1e-4);
    EXPECT_EQ(*slews, 1);
    EXPECT_FALSE(sink.Paneled("補正導入します"));
  }
}

// The replies to what a cycle sends arrive after it has run (Cycle hands
// them over at the start of the next one), as they do on the line.
TEST_F(CycleTest, ACycleThatSendsASlewLegNeitherClearsNorPolls) {
  struct Case {
    const char* what;
    int mount;
  };
  const Case cases[] = {{"second leg of a reverse slew", kMountGermanEq}, {"correcting slews", kMountAltAz}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Connect(kScopeEDave2, c.mount);
    host.siderealFollowsClock = false;
    State().positionValid = true;
    if (c.mount == kMountAltAz) {
      // The counters never move: every arrival is off and corrected again.
      State().curAz = 3.0;
      State().curAlt = 0.5;
      State().targetRA = Normalize2Pi(host.lst + 0.4);
      State().targetDC = 0.6;
      ASSERT_TRUE(cycle->StartGoto(GotoAnswer::None, "x").started);
    } else {
      State().targetRA = Normalize2Pi(host.lst + 1.0);  // east, tube east
      State().targetDC = 0.3;
      ASSERT_TRUE(cycle->StartGoto(GotoAnswer::Yes, "x").started);
      ASSERT_TRUE(State().revPhase);
    }
    int legs = 0;
    for (int i = 0; i < 40 && !State().gotoDone; ++i) {
      ClearWrites();
      Cycle();
      const auto cs = Commands();
      const bool leg = std::any_of(cs.begin(), cs.end(), [](const std::string& x) { return x.rfind("DVDC", 0) == 0; });
      if (!leg) continue;
      ++legs;
      // Only the leg went out in that cycle: no poll behind it, and its
      // replies are still awaited.
      EXPECT_EQ(cs.size(), 2u) << i;
      EXPECT_EQ(link->QueuedReplies(), 2) << i;
    }
    EXPECT_TRUE(State().gotoDone);
    EXPECT_EQ(legs, c.mount == kMountAltAz ? 3 : 1);
    // Every reply was read as what it answers.
    EXPECT_FALSE(sink.Paneled("受信データに矛盾発生！！"));
  }
}

TEST_F(CycleTest, AGotoStartedJustBeforeACycleKeepsItsReplies) {
  Connect(kScopeEDave2);
  State().targetRA = Normalize2Pi(host.lst - 0.3);
  State().targetDC = 0.3;
  ASSERT_TRUE(cycle->StartGoto().started);
  ClearWrites();
  // The cycle comes before the slew's replies do: it leaves them awaited.
  host.Step(1.0);
  cycle->Run(host.local);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(link->QueuedReplies(), 2);
  // They come; the next cycle reads them and polls.
  Cycle();
  EXPECT_EQ(Commands().size(), 1u);
  Cycle();
  EXPECT_FALSE(sink.Paneled("受信データに矛盾発生！！"));
  // A slew whose replies never come holds the polls back one cycle only.
  {
    std::lock_guard lk(sh->mu);
    sh->controller = [](const std::string&) { return std::string(); };
  }
  Cycle();  // the last answers are read
  State().targetRA = Normalize2Pi(host.lst - 0.4);
  ASSERT_TRUE(cycle->StartGoto().started);
  ClearWrites();
  Cycle();
  EXPECT_TRUE(Commands().empty());
  Cycle();
  EXPECT_EQ(Commands().size(), 1u);
}

TEST_F(CycleTest, AltAzimuthRatesSentOnAPositionReplyKeepTheirReply) {
  // Stationary on an altazimuth mount, each position reply sends the
  // tracking rates; their reply comes ahead of the next poll's.
  Connect(kScopeEDave2, kMountAltAz);
  host.siderealFollowsClock = false;
  State().positionValid = true;
  State().curAz = 3.0;
  State().curAlt = 0.5;
  for (int i = 0; i < 3; ++i) Cycle();
  const std::size_t before = host.markers.size();
  for (int i = 0; i < 6; ++i) {
    ClearWrites();
    Cycle();
    const auto cs = Commands();
    EXPECT_TRUE(std::any_of(cs.begin(), cs.end(), [](const std::string& x) { return x.rfind("VB#", 0) == 0; })) << i;
  }
  EXPECT_FALSE(sink.Paneled("受信データに矛盾発生！！"));
  // A position every second.
  EXPECT_EQ(host.markers.size() - before, 6u);
}

TEST_F(CycleTest, AbortRepeatsTheStopUntilItIsAnswered) {
  Connect(kScopeEDave2);
  script.statusRA = script.statusDC = 'B';
  State().targetRA = Normalize2Pi(host.lst - 0.3);
  ASSERT_TRUE(cycle->StartGoto().started);
  Cycle();
  script.answerStop = false;  // the stop is lost
  ClearWrites();
  cycle->Abort();
  EXPECT_EQ(Commands(), std::vector<std::string>{"SP1"});
  for (int i = 0; i < 3; ++i) {
    ClearWrites();
    Cycle();
    const auto cs = Commands();
    ASSERT_FALSE(cs.empty());
    EXPECT_EQ(cs[0], "SP1") << i;
    EXPECT_EQ(cs.back(), "GP") << i;  // the polls go on behind it
  }
  // Answered at last: no more stops.
  script.answerStop = true;
  Cycle();
  Cycle();
  for (int i = 0; i < 3; ++i) {
    ClearWrites();
    Cycle();
    EXPECT_EQ(Commands(), std::vector<std::string>{"GP"}) << i;
  }
  EXPECT_FALSE(State().stopPending);
  // A new slew after an unanswered stop is not stopped by it.
  script.answerStop = false;
  State().targetRA = Normalize2Pi(host.lst - 0.4);
  ASSERT_TRUE(cycle->StartGoto().started);
  Cycle();
  cycle->Abort();
  ASSERT_TRUE(State().stopPending);
  State().targetRA = Normalize2Pi(host.lst - 0.5);
  ASSERT_TRUE(cycle->StartGoto().started);
  for (int i = 0; i < 3; ++i) {
    ClearWrites();
    Cycle();
    EXPECT_FALSE(Sent("SP1")) << i;
  }
  // Closing the link ends the repeats.
  cycle->Abort();
  ASSERT_TRUE(State().stopPending);
  link->CloseLink();
  EXPECT_FALSE(State().stopPending);
}

TEST_F(CycleTest, AbortFromTheProgressWindow) {
  Connect(kScopeEDave2);
  script.statusRA = script.statusDC = 'B';
  State().targetRA = Normalize2Pi(host.lst - 0.3);
  ASSERT_TRUE(cycle->StartGoto().showProgress);
  Cycle();
  ClearWrites();
  cycle->ProgressClosed(false);
  EXPECT_FALSE(State().gotoBusy);
  EXPECT_TRUE(State().gotoDone);
  EXPECT_EQ(Commands(), std::vector<std::string>{"SP1"});
  // A second abort with nothing running sends nothing.
  ClearWrites();
  cycle->Abort();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(CycleTest, ErrorReplyAbandonsTheGotoAndClosesTheWindow) {
  Connect(kScopeEDave2);
  State().targetRA = Normalize2Pi(host.lst - 0.3);
  ASSERT_TRUE(cycle->StartGoto().showProgress);
  link->AppendReceived("!E1\r");
  Cycle();
  EXPECT_TRUE(State().gotoDone);
  EXPECT_EQ(sink.progressClosed, std::vector<bool>{false});
}

TEST_F(CycleTest, Lx200AndTemmaCompleteOneCycleAfterSending) {
  for (int scope : {kScopeLx200, kScopeTemma}) {
    SCOPED_TRACE(scope);
    Reset();
    Connect(scope);
    State().targetRA = 2.0;
    State().targetDC = 0.4;
    ASSERT_TRUE(cycle->StartGoto().started);
    EXPECT_FALSE(State().gotoDone);
    Cycle();
    EXPECT_TRUE(State().gotoDone);
    EXPECT_TRUE(sink.Paneled("導入完了"));
    // Not polled: the commanded target is the scope position.
    EXPECT_DOUBLE_EQ(State().scopeRA, 2.0);
    EXPECT_DOUBLE_EQ(State().scopeDC, 0.4);
  }
}

TEST_F(CycleTest, Lx200AndTemmaReverseAcrossTheMeridianWithoutAQuestion) {
  for (int scope : {kScopeLx200, kScopeTemma}) {
    SCOPED_TRACE(scope);
    Reset();
    Connect(scope);
    host.siderealFollowsClock = false;
    State().positionValid = true;
    State().preHA = 1.0;                              // west
    State().targetRA = Normalize2Pi(host.lst - 4.0);  // east
    State().targetDC = 0.4;
    const GotoStart g = cycle->StartGoto();
    EXPECT_FALSE(g.needQuestion);
    EXPECT_TRUE(State().revPhase);
    EXPECT_DOUBLE_EQ(State().targetDC, kPi / 2);
    Cycle();  // the second leg
    EXPECT_FALSE(State().revPhase);
    EXPECT_EQ(State().ctl.ScopePos, 1);
    EXPECT_DOUBLE_EQ(State().targetRA, Normalize2Pi(host.lst - 4.0));
    EXPECT_FALSE(State().gotoDone);
    EXPECT_TRUE(sink.Paneled("反転導入中..."));
    Cycle();
    EXPECT_TRUE(State().gotoDone);
  }
}

TEST_F(CycleTest, FollowingAMovingObjectPollsAndStops) {
  Connect(kScopeEDave2);
  host.siderealFollowsClock = false;
  host.objRA = Normalize2Pi(host.lst - 0.5);  // two hours west
  host.objDec = 0.1;
  const ProgressTexts t = cycle->MenuTrkMoveObjClick(MoveObjKind::Comet, "C/2026 A1", host.local);
  EXPECT_EQ(t.title, "彗星追尾中");
  // Re-targets and polls take turns: the poll reads the counters once the
  // re-target's slew has run.
  for (int i = 0; i < 4; ++i) {
    ClearWrites();
    Cycle();
    const auto cs = Commands();
    if (i % 2 == 0) {
      ASSERT_EQ(cs.size(), 2u) << i;
      EXPECT_EQ(cs[0].substr(0, 6), "DVRAF2");  // westward at low speed, no question
    } else {
      EXPECT_EQ(cs, std::vector<std::string>{"GP"}) << i;
    }
  }
  EXPECT_FALSE(cycle->StartGoto().needQuestion);
  // The object crosses the hour-angle limit: the position update stops the mount.
  State().ctl.SafeStopHA = 10;
  host.objRA = Normalize2Pi(host.lst - 0.3);
  script.counterRA = static_cast<uint32_t>(State().baseRA);
  for (int i = 0; i < 4 && !State().closing; ++i) Cycle();
  EXPECT_TRUE(State().closing);
  EXPECT_TRUE(sink.Shown("時角が安全位置を越えたので停止します！！"));
  // The window's button after all that stops the following.
  cycle->TrackingClosed();
  EXPECT_FALSE(State().trackMoveObj);
}

TEST_F(CycleTest, ReverseSlewCommandTurnsTheTubeOver) {
  Connect(kScopeEDave2);
  host.siderealFollowsClock = false;
  State().scopeRA = Normalize2Pi(host.lst - 0.2);
  State().scopeDC = 0.3;
  const GotoStart g = cycle->MenuRevPosClick(host.local);
  EXPECT_TRUE(g.showProgress);
  EXPECT_TRUE(State().revPhase);
  EXPECT_DOUBLE_EQ(State().savedRA, Normalize2Pi(host.lst - 0.2));
  const double before = host.jd;
  for (int i = 0; i < 4 && State().revPhase; ++i) Cycle();
  EXPECT_FALSE(State().revPhase);
  EXPECT_EQ(State().ctl.ScopePos, 1);
  // The second leg's bases carry the instant their counters were read.
  EXPECT_GT(State().countTimeBase, before);
  EXPECT_DOUBLE_EQ(State().countTimeBase, State().countTime);
}

// The cycle on its own thread, the receive thread handing replies over and
// the user's commands on this thread, all at once (run under
// ThreadSanitizer in the threaded build).
TEST_F(CycleTest, CycleReceiveThreadAndUserCommandsTogether) {
  std::mutex programLock;
  {
    std::lock_guard lock(programLock);
    ConnectRequest r;
    r.conn.port = "fake";
    r.ctl.TargetScope = kScopeEDave2;
    ASSERT_TRUE(link->OpenLink(r));
  }
  std::atomic<bool> stop{false};
  std::atomic<int> cycles{0};
  std::thread cycleThread([&] {
    while (!stop) {
      {
        // The controller's answers go through the receive thread.
        std::lock_guard lk(sh->mu);
        if (!sh->answers.empty()) {
          sh->input.push_back(sh->answers);
          sh->answers.clear();
          sh->cv.notify_all();
        }
      }
      // The simulated second moves on once the receive thread has taken
      // what the controller sent.
      for (int wait = 0; wait < 200; ++wait) {
        {
          std::lock_guard lk(sh->mu);
          if (sh->input.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
      }
      {
        std::lock_guard lock(programLock);
        host.Step(1.0);
        cycle->Run(host.local);
      }
      ++cycles;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int i = 0; i < 5000; ++i) {
    {
      std::lock_guard lock(programLock);
      if (!State().handshake) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool handshakeDone = false;
  {
    std::lock_guard lock(programLock);
    handshakeDone = !State().handshake;  // the handshake went through the receive thread
  }
  EXPECT_TRUE(handshakeDone);
  for (int i = 0; i < 200 && handshakeDone; ++i) {
    std::lock_guard lock(programLock);
    switch (i % 5) {
      case 0:
        State().targetRA = Normalize2Pi(host.lst - 0.2 - 0.001 * i);
        State().targetDC = 0.3;
        cycle->StartGoto(GotoAnswer::No, "star", host.local);
        break;
      case 1: cycle->ProgressClosed(i % 2 == 0); break;
      case 2: cycle->Abort(); break;
      case 3: cycle->MenuTrkMoveObjClick(MoveObjKind::Moon, "", host.local); break;
      default: cycle->TrackingClosed(); break;
    }
  }
  while (cycles < 50) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop = true;
  cycleThread.join();
  std::lock_guard lock(programLock);
  EXPECT_TRUE(link->IsOpen());
  EXPECT_FALSE(State().trackMoveObj);
}

TEST_F(CycleTest, NoSlewDuringTheHandshake) {
  ConnectRequest r;
  r.conn.port = "fake";
  r.ctl.TargetScope = kScopeEDave2;
  ASSERT_TRUE(link->OpenLink(r));
  ASSERT_TRUE(State().handshake);
  State().targetRA = Normalize2Pi(host.lst - 0.3);
  EXPECT_FALSE(cycle->StartGoto().started);
  for (int i = 0; i < 8 && State().handshake; ++i) Cycle();
  EXPECT_FALSE(State().handshake);
  EXPECT_TRUE(link->IsOpen());
  State().targetRA = Normalize2Pi(host.lst - 0.3);
  EXPECT_TRUE(cycle->StartGoto().started);
}

}  // namespace
}  // namespace zib
