#include "mount_simulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace zib::mountsim {
namespace {

Options Make(Kind kind, std::int32_t steps = 0x10000) {
  Options o;
  o.kind = kind;
  o.stepsRa = steps;
  o.stepsDc = steps;
  return o;
}

// Sends bytes at time t and returns what is due by then.
std::string Ask(MountSimulator& sim, const std::string& bytes, double t = 0.0) {
  sim.OnInput(bytes, t);
  return sim.TakeOutput(t);
}

struct Exchange {
  const char* what;
  std::string in;
  std::string out;
  std::function<void(const MountSimulator&)> check;
};

void RunTable(const Options& options, const std::vector<Exchange>& table,
              const std::function<void(MountSimulator&)>& setup = {}) {
  for (const Exchange& e : table) {
    SCOPED_TRACE(e.what);
    MountSimulator sim(options);
    if (setup) setup(sim);
    EXPECT_EQ(Ask(sim, e.in), e.out);
    if (e.check) e.check(sim);
  }
}

TEST(MountSimEDave2, RepliesToEachCommand) {
  const std::vector<Exchange> table = {
      {"position", "GP\r", "GP#00000000#00000000#\r", {}},
      {"steps per turn", "RD\r", "RD#00010000#00010000#\r", {}},
      {"status", "ST\r", "STI##I###\r", {}},
      {"slow-down", "PA\r", "PA#00#00#\r", {}},
      {"version", "VR\r", "VR#EDAVE2-V2.1#\r", {}},
      {"set steps", "RD#0007BB85#00070000\r", "OK\r",
       [](const MountSimulator& s) {
         EXPECT_EQ(s.StepsPerTurn(0), 506757);
         EXPECT_EQ(s.StepsPerTurn(1), 0x70000);
         EXPECT_EQ(s.TrackingRate(), 506757);
       }},
      {"set slow-down", "PA#1B#FF\r", "OK\r",
       [](const MountSimulator& s) {
         EXPECT_EQ(s.SlowDown(0), 27);
         EXPECT_EQ(s.SlowDown(1), 255);
       }},
      {"hand slow-down", "SL#02#0A\r", "OK\r",
       [](const MountSimulator& s) {
         EXPECT_EQ(s.HandSlowDown(0), 2);
         EXPECT_EQ(s.HandSlowDown(1), 10);
       }},
      {"backlash", "BL#00000000#00000123\r", "OK\r", [](const MountSimulator& s) { EXPECT_EQ(s.Backlash(), 0x123); }},
      {"tracking rate", "RD&00506604\r", "OK\r", [](const MountSimulator& s) { EXPECT_EQ(s.TrackingRate(), 506604); }},
      {"stop", "SP0\r", "OK\r", [](const MountSimulator& s) { EXPECT_FALSE(s.Tracking()); }},
      {"resume", "SP1\r", "OK\r", [](const MountSimulator& s) { EXPECT_TRUE(s.Tracking()); }},
      {"altazimuth rates", "VB#0000ABCD#1000ABCD\r", "OK\r",
       [](const MountSimulator& s) {
         EXPECT_EQ(s.VbRate(0), 0xABCD);
         EXPECT_EQ(s.VbRate(1), -0xABCD);
       }},
      {"altazimuth stop", "VB#00000000#00000000\rSP0\r", "OK\rOK\r", {}},
      {"tracking start", "DVRAF1\r", "OK\r", [](const MountSimulator& s) { EXPECT_TRUE(s.Tracking()); }},
      {"manual move", "DVDCR3\r", "OK\r", [](const MountSimulator& s) { EXPECT_EQ(s.Status(1), 'M'); }},
      {"goto", "DVRAF4#00000010\rDVDCR4#00000020\r", "OK\rOK\r",
       [](const MountSimulator& s) {
         EXPECT_EQ(s.Status(0), 'B');
         EXPECT_EQ(s.Status(1), 'B');
       }},
      {"zero-step goto", "DVRAF4#00000000\r", "OK\r", [](const MountSimulator& s) { EXPECT_EQ(s.Status(0), 'I'); }},
      {"line feeds are ignored", "GP\r\nST\r\n", "GP#00000000#00000000#\rSTI##I###\r", {}},
      {"unknown", "XX\r", "?\r", {}},
      {"bad direction", "DVRAX4#00000010\r", "?\r", {}},
      {"bad speed", "DVRAF5\r", "?\r", {}},
      {"bad count", "DVRAF4#0000001G\r", "?\r", {}},
      {"zero steps per turn", "RD#00000000#00000001\r", "?\r",
       [](const MountSimulator& s) { EXPECT_EQ(s.StepsPerTurn(0), 0x10000); }},
      {"bad rate sign", "VB#2000ABCD#1000ABCD\r", "?\r", {}},
      {"bad slow-down digit", "PA#1G#00\r", "?\r", {}},
      {"no terminator yet", "GP", "", {}},
  };
  RunTable(Make(Kind::EDave2), table);
}

TEST(MountSimEDave2, OlderControllerRefusesTheVersionQuery) {
  Options o = Make(Kind::EDave2);
  o.old = true;
  MountSimulator sim(o);
  EXPECT_EQ(Ask(sim, "VR\r"), "?\r");
  EXPECT_EQ(Ask(sim, "GP\r"), "GP#00000000#00000000#\r");
}

// While it tracks, the right-ascension counter gains the tracking rate (steps
// a day) over time, as the program's position update expects.
TEST(MountSimEDave2, CountersAdvanceAtTheTrackingRate) {
  struct Case {
    const char* what;
    std::string setup;
    double seconds;
    std::int32_t ra;
    std::int32_t dc;
  };
  const Case cases[] = {
      {"one hour at the steps per turn", "DVRAF1\r", 3600.0, 21114, 0},  // 506757 / 24 = 21114.875
      {"a day with rate 0.9997", "RD&00506604\rDVRAF1\r", 86400.0, 506604, 0},
      {"DriveMode 2, 70 %", "RD&00354729\rDVRAF1\r", 43200.0, 177364, 0},
      {"reverse drive wraps below 0", "DVRAR1\r", 3600.0, 506757 - 21115, 0},
      {"stopped: nothing moves", "DVRAF1\rSP0\r", 3600.0, 0, 0},
      {"resumed by SP1", "SP0\rSP1\r", 3600.0, 21114, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MountSimulator sim(Make(Kind::EDave2, 506757));
    sim.OnInput(c.setup, 0.0);
    sim.AdvanceTo(c.seconds);
    EXPECT_EQ(sim.Counter(0), c.ra);
    EXPECT_EQ(sim.Counter(1), c.dc);
    EXPECT_EQ(sim.Status(0), 'I');
  }
}

TEST(MountSimEDave2, AltazimuthTracksAtTheVbRates) {
  Options o = Make(Kind::EDave2, 506757);
  o.mount = Mount::AltAz;
  MountSimulator sim(o);
  sim.OnInput("SP1\rVB#0000ABCD#10001000\r", 0.0);
  sim.AdvanceTo(86400.0);
  EXPECT_EQ(sim.Counter(0), 0xABCD);
  EXPECT_EQ(sim.Counter(1), 506757 - 0x1000);
  sim.OnInput("VB#00000000#00000000\rSP0\r", 86400.0);
  sim.AdvanceTo(2 * 86400.0);
  EXPECT_EQ(sim.Counter(0), 0xABCD);
}

// A slew runs at its speed, slows to the low speed within the slow-down
// distance (units of 256 steps), reports 'B' until it arrives and 'I' after.
TEST(MountSimEDave2, SlewReachesItsCountersAtItsSpeed) {
  struct Case {
    const char* what;
    std::string slowDown;
    char speed;
    double seconds;  // time the slew takes
  };
  // 506757 steps a turn: 4 deg/s = 5630.6 steps/s, 2 deg/s = 2815.3, 0.5 deg/s = 703.8.
  const Case cases[] = {
      {"high, no slow-down", "PA#00#00\r", '4', 21108 / 5630.63},
      {"middle, no slow-down", "PA#00#00\r", '3', 21108 / 2815.32},
      {"low", "PA#00#00\r", '2', 21108 / 703.83},
      {"high, slow-down 27", "PA#1B#1B\r", '4', (21108 - 6912) / 5630.63 + 6912 / 703.83},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MountSimulator sim(Make(Kind::EDave2, 506757));
    sim.OnInput("SP0\r" + c.slowDown, 0.0);
    sim.TakeOutput(0.0);
    sim.OnInput(std::string("DVRAR") + c.speed + "#00005274\rDVDCF" + c.speed + "#00005274\r", 0.0);
    EXPECT_EQ(sim.TakeOutput(0.0), "OK\rOK\r");
    EXPECT_EQ(Ask(sim, "ST\r", c.seconds - 0.05), "STB##B###\r");
    EXPECT_EQ(Ask(sim, "ST\r", c.seconds + 0.05), "STI##I###\r");
    EXPECT_EQ(sim.Counter(0), 506757 - 21108);
    EXPECT_EQ(sim.Counter(1), 21108);
    EXPECT_EQ(Ask(sim, "GP\r", c.seconds + 1.0), "GP#00076911#00005274#\r");
  }
}

// Tracking goes on under a slew, so the counter less the tracked steps is the slew.
TEST(MountSimEDave2, TrackingContinuesUnderASlew) {
  MountSimulator sim(Make(Kind::EDave2, 506757));
  sim.OnInput("DVRAF1\rDVRAF4#00005274\r", 0.0);
  sim.AdvanceTo(60.0);
  EXPECT_EQ(sim.Status(0), 'I');
  const double tracked = 506757.0 * 60.0 / 86400.0;
  EXPECT_NEAR(sim.RawPosition(0), 21108 + tracked, 1e-6);
}

TEST(MountSimEDave2, ManualMovesRunUntilStopped) {
  MountSimulator sim(Make(Kind::EDave2, 360000));  // 1000 steps a degree
  EXPECT_EQ(Ask(sim, "SP0\rDVDCF3\rDVRAR2\r"), "OK\rOK\rOK\r");
  EXPECT_EQ(Ask(sim, "ST\r", 10.0), "STM##M###\r");
  EXPECT_EQ(sim.Counter(1), 20000);           // 2 deg/s
  EXPECT_EQ(sim.Counter(0), 360000 - 5000);   // 0.5 deg/s
  EXPECT_EQ(Ask(sim, "SP1\r", 10.0), "OK\r");
  EXPECT_EQ(Ask(sim, "ST\r", 20.0), "STI##I###\r");
  EXPECT_EQ(sim.Counter(1), 20000);
  EXPECT_TRUE(sim.Tracking());
  EXPECT_EQ(Ask(sim, "DVDCR4\rSP0\r", 20.0), "OK\rOK\r");
  sim.AdvanceTo(30.0);
  EXPECT_EQ(sim.Counter(1), 20000);
  EXPECT_FALSE(sim.Tracking());
}

TEST(MountSimLx200, RepliesToEachCommand) {
  Options o = Make(Kind::Lx200);
  Options o29 = o;
  o29.syncReplyLength = 29;
  auto at = [](double ra, double dec) { return [ra, dec](MountSimulator& s) { s.SetPointing(ra, dec); }; };
  RunTable(o,
           {
               {"right ascension", "#:GR#", "05:34.5#", {}},
               {"declination", "#:GD#", "+22\xDF" "00#", {}},
               {"set RA", "#:Sr06:45.1#", "1",
                [](const MountSimulator& s) { EXPECT_NEAR(s.TargetRaHours(), 6.0 + 45.1 / 60.0, 1e-9); }},
               {"set RA with seconds", "#:Sr06:45:06#", "1",
                [](const MountSimulator& s) { EXPECT_NEAR(s.TargetRaHours(), 6.0 + 45.1 / 60.0, 1e-9); }},
               {"RA of 24 h", "#:Sr24:00.0#", "0", {}},
               {"RA minutes of 60", "#:Sr05:60.0#", "0", {}},
               {"set Dec", "#:Sd-16\xDF" "43#", "1",
                [](const MountSimulator& s) { EXPECT_NEAR(s.TargetDecDegrees(), -(16.0 + 43.0 / 60.0), 1e-9); }},
               {"set Dec with '*'", "#:Sd+89*59#", "1", {}},
               {"Dec beyond the pole", "#:Sd+91\xDF" "00#", "0", {}},
               {"Dec without sign", "#:Sd22\xDF" "00#", "0", {}},
               {"goto", "#:MS#", "0", [](const MountSimulator& s) { EXPECT_TRUE(s.Slewing()); }},
               {"sync, 33 characters", "#:CM#", "Coordinates     matched.        #", {}},
               {"stop", "#:Q#", "", {}},
               {"alignment query", "\x06", "P", {}},
               {"unknown", "#:XY#", "", {}},
           },
           at(5.575, 22.0));
  RunTable(o29, {{"sync, 29 characters", "#:CM#", " M31 EX GAL MAG 3.5 SZ178.0'#", {}}});
  RunTable(o, {{"southern", "#:GD#", "-05\xDF" "30#", {}}, {"late RA", "#:GR#", "23:59.9#", {}}},
           at(23.999, -5.5));
  EXPECT_EQ(std::string(" M31 EX GAL MAG 3.5 SZ178.0'#").size(), 29u);
  EXPECT_EQ(std::string("Coordinates     matched.        #").size(), 33u);
}

TEST(MountSimTemma, RepliesToEachCommand) {
  const Options o = Make(Kind::Temma);
  auto at = [](double ra, double dec) { return [ra, dec](MountSimulator& s) { s.SetPointing(ra, dec); }; };
  RunTable(o,
           {
               {"position", "E\r\n", "E05345+22000\r\n", {}},
               {"goto", "P06451-1643\r\n", "R0\r\n",
                [](const MountSimulator& s) {
                  EXPECT_TRUE(s.Slewing());
                  EXPECT_NEAR(s.TargetRaHours(), 6.0 + 45.1 / 60.0, 1e-9);
                  EXPECT_NEAR(s.TargetDecDegrees(), -(16.0 + 43.0 / 60.0), 1e-9);
                }},
               {"sync at 0 deg with a blank sign", "D12000 0000\r\n", "R0\r\n",
                [](const MountSimulator& s) {
                  EXPECT_DOUBLE_EQ(s.RaHours(), 12.0);
                  EXPECT_DOUBLE_EQ(s.DecDegrees(), 0.0);
                }},
               {"RA of 24 h", "P24000+0000\r\n", "R1\r\n", {}},
               {"RA minutes of 60", "P05600+0000\r\n", "R1\r\n", {}},
               {"Dec beyond the pole", "P05345+9100\r\n", "R2\r\n", {}},
               {"bad sign", "P05345*2200\r\n", "R2\r\n", {}},
               {"start-up lines", "K13945\r\nI3540\r\nN261213\r\nJ210000\r\nZ\r\n", "",
                [](const MountSimulator& s) {
                  EXPECT_EQ(s.StartupLines(),
                            (std::vector<std::string>{"K13945", "I3540", "N261213", "J210000", "Z"}));
                }},
               {"stop", "PS\r\n", "", {}},
           },
           at(5.575, 22.0));
  RunTable(o, {{"southern", "E\r\n", "E05345-00300\r\n", {}}}, at(5.575, -0.5));
}

// LX200 and Temma slews move at 4 degrees a second on each axis.
TEST(MountSimPointing, SlewsArriveAtARealisticSpeed) {
  struct Case {
    Kind kind;
    std::string go;
    std::string ask;
    std::string there;
  };
  const Case cases[] = {
      {Kind::Lx200, "#:Sr02:00.0##:Sd+10\xDF" "00##:MS#", "#:GR##:GD#", "02:00.0#+10\xDF" "00#"},
      {Kind::Temma, "P02000+1000\r\n", "E\r\n", "E02000+10000\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    MountSimulator sim(Make(c.kind));
    sim.SetPointing(0.0, 0.0);
    sim.OnInput(c.go, 0.0);
    sim.TakeOutput(0.0);
    sim.AdvanceTo(5.0);  // 30 degrees of RA take 7.5 s
    EXPECT_TRUE(sim.Slewing());
    EXPECT_NEAR(sim.RaHours(), 20.0 / 15.0, 1e-9);
    EXPECT_EQ(Ask(sim, c.ask, 8.0), c.there);
    EXPECT_FALSE(sim.Slewing());
    EXPECT_DOUBLE_EQ(sim.RaHours(), 2.0);
  }
  // The short way round: from 23 h to 1 h passes 0 h.
  MountSimulator sim(Make(Kind::Lx200));
  sim.SetPointing(23.0, 0.0);
  sim.OnInput("#:Sr01:00.0##:Sd+00\xDF" "00##:MS#", 0.0);
  sim.AdvanceTo(3.75);
  EXPECT_NEAR(sim.RaHours(), 0.0, 1e-9);
}

// ---- faults ----------------------------------------------------------------

TEST(MountSimFaults, DropEveryNthReply) {
  Options o = Make(Kind::EDave2);
  o.faults.dropEvery = 2;
  MountSimulator sim(o);
  EXPECT_EQ(Ask(sim, "ST\rGP\rST\rRD\r"), "STI##I###\rSTI##I###\r");
}

TEST(MountSimFaults, DropByProbabilityRepeatsWithTheSeed) {
  auto run = [](std::uint32_t seed, double p) {
    Options o = Make(Kind::EDave2);
    o.faults.dropProbability = p;
    o.faults.seed = seed;
    MountSimulator sim(o);
    std::string pattern;
    for (int i = 0; i < 64; ++i) pattern += Ask(sim, "SP1\r").empty() ? '-' : '+';
    return pattern;
  };
  EXPECT_EQ(run(7, 1.0), std::string(64, '-'));
  EXPECT_EQ(run(7, 0.0), std::string(64, '+'));
  const std::string a = run(7, 0.5);
  EXPECT_EQ(run(7, 0.5), a);
  EXPECT_NE(run(8, 0.5), a);
  EXPECT_NE(a.find('-'), std::string::npos);
  EXPECT_NE(a.find('+'), std::string::npos);
}

// A garbled reply keeps its length and terminator but one character can
// no longer be read as a counter digit or status letter.
TEST(MountSimFaults, GarbleCorruptsOneCharacter) {
  Options o = Make(Kind::EDave2);
  o.faults.garbleProbability = 1.0;
  o.faults.seed = 3;
  for (const std::string& cmd : {std::string("GP\r"), std::string("ST\r"), std::string("RD\r")}) {
    SCOPED_TRACE(cmd);
    MountSimulator clean(Make(Kind::EDave2));
    MountSimulator sim(o);
    const std::string good = Ask(clean, cmd);
    const std::string bad = Ask(sim, cmd);
    ASSERT_EQ(bad.size(), good.size());
    EXPECT_EQ(bad.back(), '\r');
    int differ = 0;
    for (std::size_t i = 0; i < bad.size(); ++i) {
      if (bad[i] == good[i]) continue;
      ++differ;
      EXPECT_EQ(std::string("~^`|{}$%").find(bad[i]) != std::string::npos, true) << bad;
    }
    EXPECT_EQ(differ, 1) << bad;
  }
}

TEST(MountSimFaults, SplitAndDelayHoldBytesBack) {
  Options split = Make(Kind::EDave2);
  split.faults.split = true;
  MountSimulator s1(split);
  EXPECT_EQ(Ask(s1, "ST\r", 1.0), "STI##");
  EXPECT_EQ(s1.TakeOutput(1.04), "");
  EXPECT_EQ(s1.TakeOutput(1.06), "I###\r");

  Options late = Make(Kind::EDave2);
  late.faults.delay = 0.5;
  MountSimulator s2(late);
  EXPECT_EQ(Ask(s2, "SP1\r", 1.0), "");
  EXPECT_DOUBLE_EQ(s2.NextOutputTime(), 1.5);
  EXPECT_EQ(s2.TakeOutput(1.5), "OK\r");
}

TEST(MountSimFaults, SilenceAfterNCommandsForAWhile) {
  Options o = Make(Kind::EDave2);
  o.faults.silentAfter = 2;
  o.faults.silentFor = 5.0;
  MountSimulator sim(o);
  EXPECT_EQ(Ask(sim, "SP1\rSP0\r", 0.0), "OK\rOK\r");
  EXPECT_EQ(Ask(sim, "SP1\r", 1.0), "");
  EXPECT_FALSE(sim.Tracking());  // not obeyed either
  EXPECT_EQ(Ask(sim, "ST\r", 5.9), "");
  EXPECT_EQ(Ask(sim, "ST\r", 6.0), "STI##I###\r");
  EXPECT_EQ(Ask(sim, "ST\r", 100.0), "STI##I###\r");

  o.faults.silentFor = 0.0;
  MountSimulator mute(o);
  EXPECT_EQ(Ask(mute, "ST\rST\rST\r", 0.0), "STI##I###\rSTI##I###\r");
  EXPECT_EQ(Ask(mute, "ST\r", 1e6), "");
}

TEST(MountSimFaults, ErrorsAndRefusals) {
  struct Case {
    const char* what;
    Kind kind;
    std::string errorOn;
    std::string refuse;
    bool whileSlewing;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"E-DAVE2 error", Kind::EDave2, "GP", "", false, "GP\rST\r", "!E1\rSTI##I###\r"},
      {"E-DAVE2 refusal", Kind::EDave2, "", "VR", false, "VR\r", "?\r"},
      {"only while slewing: idle", Kind::EDave2, "GP", "", true, "GP\r", "GP#00000000#00000000#\r"},
      {"only while slewing: slewing", Kind::EDave2, "GP", "", true, "DVRAF2#00001000\rGP\r", "OK\r!E1\r"},
      {"LX200 goto error", Kind::Lx200, "MS", "", false, "#:MS#", "1Object Below Horizon#"},
      {"LX200 goto refusal", Kind::Lx200, "", "MS", false, "#:MS#", "2Object Below Higher#"},
      {"LX200 refused RA", Kind::Lx200, "Sr", "", false, "#:Sr01:00.0#", "0"},
      {"Temma goto error", Kind::Temma, "P", "", false, "P01000+1000\r\n", "R1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o = Make(c.kind);
    o.faults.errorOn = c.errorOn;
    o.faults.refuse = c.refuse;
    o.faults.errorOnlyWhileSlewing = c.whileSlewing;
    MountSimulator sim(o);
    EXPECT_EQ(Ask(sim, c.in), c.out);
  }
}

TEST(MountSimFaults, IgnoredStopIsNeitherObeyedNorAnswered) {
  Options o = Make(Kind::EDave2);
  o.faults.ignoreStop = true;
  MountSimulator sim(o);
  EXPECT_EQ(Ask(sim, "SP1\rSP0\rST\r"), "OK\rSTI##I###\r");
  EXPECT_TRUE(sim.Tracking());
  // The altazimuth stop: its VB part is still answered.
  EXPECT_EQ(Ask(sim, "VB#00000000#00000000\rSP0\r"), "OK\r");
}

TEST(MountSimFaults, HangUpFallsDueAfterConnecting) {
  Options o = Make(Kind::EDave2);
  o.faults.hangupAfter = 5.0;
  MountSimulator sim(o, 100.0);
  sim.Connected(110.0);
  EXPECT_FALSE(sim.HangupDue(114.9));
  EXPECT_TRUE(sim.HangupDue(115.0));
  MountSimulator never(Make(Kind::EDave2));
  EXPECT_FALSE(never.HangupDue(1e9));
}

TEST(MountSimFaults, NoiseGoesAheadOfTheFirstReplyOnly) {
  Options o = Make(Kind::EDave2);
  o.faults.noiseBytes = 1000;
  MountSimulator sim(o);
  const std::string first = Ask(sim, "SP1\r");
  ASSERT_EQ(first.size(), 1003u);
  EXPECT_EQ(first.substr(1000), "OK\r");
  EXPECT_EQ(Ask(sim, "SP1\r"), "OK\r");
}

}  // namespace
}  // namespace zib::mountsim
