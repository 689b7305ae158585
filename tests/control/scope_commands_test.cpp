#include "control/scope_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace zib {
namespace {

constexpr double kPi = std::numbers::pi;
double Hours(double h) { return h * kPi / 12.0; }
double Deg(double d) { return d * kPi / 180.0; }

using Setup = std::function<void(TelescopeState&)>;

struct Case {
  const char* name;
  int code;
  Setup setup;
  std::string text;
  std::vector<int> replyLengths;  // one per queue entry
};

TelescopeState StateFor(int scope) {
  TelescopeState s;
  s.ctl.TargetScope = scope;
  s.ctl.CycleStepRA = 506757;
  s.ctl.CycleStepDC = 506757;
  return s;
}

void RunTable(int scope, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelescopeState s = StateFor(scope);
    if (c.setup) c.setup(s);
    const BuiltCommand b = BuildCommand(s, c.code);
    EXPECT_EQ(b.text, c.text);
    std::vector<int> lengths;
    for (std::size_t i = 0; i < b.replies.size(); ++i) {
      const ReplyEntry& e = b.replies[i];
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.last, i + 1 == b.replies.size());  // only the last reply moves a chain on
      lengths.push_back(e.length);
    }
    EXPECT_EQ(lengths, c.replyLengths);
  }
}

TEST(EDave2Commands, TextsAndReplyLengths) {
  const std::vector<Case> cases = {
      {"position", 0, {}, "GP\r", {22}},
      {"second axis: nothing", 1, {}, "", {}},
      {"send RA: nothing", 2, {}, "", {}},
      {"send Dec: nothing", 3, {}, "", {}},
      {"goto, two commands, two replies", 4,
       [](TelescopeState& s) {
         s.gotoStepsRA = 21114;
         s.gotoDirRA = 'R';
         s.gotoStepsDC = 0;
         s.gotoDirDC = 'F';
         s.ctl.MotorSpeed = 2;
       },
       "DVRAR4#0000527A\rDVDCF4#00000000\r", {3, 3}},
      {"goto while following a moving object uses the low digit", 4,
       [](TelescopeState& s) {
         s.trackMoveObj = true;
         s.ctl.MotorSpeed = 1;
         s.gotoStepsRA = 255;
         s.gotoStepsDC = 4096;
         s.gotoDirDC = 'R';
       },
       "DVRAF2#000000FF\rDVDCR2#00001000\r", {3, 3}},
      {"goto of more than 32 bits of steps is held at FFFFFFFF", 4,
       [](TelescopeState& s) {
         s.gotoStepsRA = 0x1FFFFFFFFLL;
         s.ctl.MotorSpeed = 0;
       },
       "DVRAF2#FFFFFFFF\rDVDCF2#00000000\r", {3, 3}},
      {"sync: nothing", 5, {}, "", {}},
      {"resume", 6, {}, "SP1\r", {3}},
      {"status", 7, {}, "ST\r", {10}},
      {"read steps", 8, {}, "RD\r", {22}},
      {"manual north, tube east", 9, [](TelescopeState& s) { s.ManualDir = 0; s.ManualSpeed = 1; }, "DVDCF3\r", {3}},
      {"manual north, tube west", 9,
       [](TelescopeState& s) { s.ManualDir = 0; s.ManualSpeed = 1; s.ctl.ScopePos = 1; }, "DVDCR3\r", {3}},
      {"manual south, tube east", 9, [](TelescopeState& s) { s.ManualDir = 2; s.ManualSpeed = 0; }, "DVDCR2\r", {3}},
      {"manual south, tube west", 9,
       [](TelescopeState& s) { s.ManualDir = 2; s.ManualSpeed = 0; s.ctl.ScopePos = 1; }, "DVDCF2\r", {3}},
      {"manual west", 9, [](TelescopeState& s) { s.ManualDir = 1; s.ManualSpeed = 2; }, "DVRAF4\r", {3}},
      {"manual east", 9, [](TelescopeState& s) { s.ManualDir = 3; s.ManualSpeed = 2; }, "DVRAR4\r", {3}},
      {"manual north, declination reversed", 9,
       [](TelescopeState& s) { s.ManualDir = 0; s.ManualSpeed = 1; s.ManualRevDC = true; }, "DVDCR3\r", {3}},
      {"manual west, right ascension reversed", 9,
       [](TelescopeState& s) { s.ManualDir = 1; s.ManualSpeed = 1; s.ManualRevRA = true; }, "DVRAR3\r", {3}},
      {"tracking start: west at the tracking rate", 9,
       [](TelescopeState& s) { s.ManualDir = 1; s.ManualSpeed = -1; }, "DVRAF1\r", {3}},
      {"set steps", 10, [](TelescopeState& s) { s.ctl.CycleStepDC = 1000; }, "RD#0007BB85#000003E8\r", {3}},
      {"stop, equatorial", 11, {}, "SP0\r", {3}},
      {"stop, altazimuth: two commands, two replies", 11,
       [](TelescopeState& s) { s.ctl.MountId = kMountAltAz; }, "VB#00000000#00000000\rSP0\r", {3, 3}},
      {"altazimuth rates, position not valid: drive stopped", 12,
       [](TelescopeState& s) { s.ctl.MountId = kMountAltAz; }, "VB#00000000#00000000\rSP0\r", {3, 3}},
      {"altazimuth rates above the alarm altitude: drive stopped", 12,
       [](TelescopeState& s) {
         s.ctl.MountId = kMountAltAz;
         s.positionValid = true;
         s.ctl.AltAlarm = 80;
         s.curAlt = Deg(80.5);
       },
       "VB#00000000#00000000\rSP0\r", {3, 3}},
      {"altazimuth rates, first time: SP1 first, two replies", 12,
       [](TelescopeState& s) {
         s.ctl.MountId = kMountAltAz;
         s.positionValid = true;
         s.siteLatDeg = 35;
         s.curAz = 1.0;
         s.curAlt = 0.5;
       },
       "SP1\rVB#000290C8#10055477\r", {3, 3}},
      {"altazimuth rates, started: altitude sign turned for a southern azimuth, azimuth motor reversed", 12,
       [](TelescopeState& s) {
         s.ctl.MountId = kMountAltAz;
         s.positionValid = true;
         s.altAzTrackingStarted = true;
         s.siteLatDeg = 35;
         s.curAz = 4.0;
         s.curAlt = 0.5;
         s.ctl.MotorRevDrvRA = true;
       },
       "VB#1006B26E#1004CB2D\r", {3}},
      {"read slow-down", 13, {}, "PA\r", {10}},
      {"slow-down 300' with 506757 steps is 27 = 1B", 14,
       [](TelescopeState& s) { s.SlowDownWorkRA = 300; s.SlowDownWorkDC = 10; }, "PA#1B#00\r", {3}},
      {"slow-down above 255 is FF; 300' x 8,000,000 steps needs 64 bits", 14,
       [](TelescopeState& s) {
         s.SlowDownWorkRA = 300;
         s.SlowDownWorkDC = 300;
         s.ctl.CycleStepRA = 8000000;
         s.ctl.CycleStepDC = 2000000;
       },
       "PA#FF#6C\r", {3}},
      {"version", 15, {}, "VR\r", {16}},
      {"parameter slow-down from the arrival pair", 16,
       [](TelescopeState& s) { s.SlowDownArrRA = 300; s.SlowDownArrDC = 150; s.SlowDownWorkRA = 0; }, "PA#1B#0D\r", {3}},
      {"hand-box slow-down", 17, [](TelescopeState& s) { s.SlowDownHandRA = 15; s.SlowDownHandDC = 300; },
       "SL#01#1B\r", {3}},
      {"backlash 60' of the declination axis", 18, [](TelescopeState& s) { s.BacklashDC = 60; },
       "BL#00000000#0000057F\r", {3}},
      {"tracking rate, sidereal", 19, [](TelescopeState& s) { s.DriveMode = 0; }, "RD&00506757\r", {3}},
      {"tracking rate, DriveMode 1", 19, [](TelescopeState& s) { s.DriveMode = 1; }, "RD&00506604\r", {3}},
      {"tracking rate, DriveMode 2 at 70", 19, [](TelescopeState& s) { s.DriveMode = 2; s.DriveRate100 = 70; },
       "RD&00354729\r", {3}},
      {"tracking rate, DriveMode 2 in 64 bits", 19,
       [](TelescopeState& s) {
         s.DriveMode = 2;
         s.DriveRate100 = 100;
         s.ctl.CycleStepRA = 30000000;
       },
       "RD&30000000\r", {3}},
      {"unknown code", 20, {}, "", {}},
  };
  RunTable(kScopeEDave2, cases);
}

TEST(EDave2Commands, ZenithStopCarriesTheAltitude) {
  TelescopeState s = StateFor(kScopeEDave2);
  s.ctl.MountId = kMountAltAz;
  s.positionValid = true;
  s.ctl.AltAlarm = 80;
  s.curAlt = Deg(83.7);
  const BuiltCommand b = BuildCommand(s, kCmdAltAzRates);
  EXPECT_TRUE(b.zenithStop);
  EXPECT_EQ(b.zenithAltDeg, 83);
  s.curAlt = Deg(79.9);
  EXPECT_FALSE(BuildCommand(s, kCmdAltAzRates).zenithStop);
}

TEST(Lx200Commands, TextsAndReplyLengths) {
  const std::vector<Case> cases = {
      {"right ascension query", 0, {}, "#:GR#", {8}},
      {"declination query", 1, {}, "#:GD#", {7}},
      {"target RA", 2, [](TelescopeState& s) { s.targetRA = Hours(5 + 30.24 / 60); }, "#:Sr05:30.2#", {1}},
      {"target RA, minutes 59.95 carry into the hour", 2, [](TelescopeState& s) { s.targetRA = Hours(1 + 59.95 / 60); },
       "#:Sr02:00.0#", {1}},
      {"target RA, minutes 59.96 at 23h wrap to 0h", 2,
       [](TelescopeState& s) { s.targetRA = Hours(23 + 59.96 / 60); }, "#:Sr00:00.0#", {1}},
      {"target RA less the correction, into 0..24h", 2,
       [](TelescopeState& s) {
         s.targetRA = Hours(0.5);
         s.corrRA = Hours(1.0);
       },
       "#:Sr23:30.0#", {1}},
      {"target Dec", 3, [](TelescopeState& s) { s.targetDC = Deg(45 + 30.5 / 60); }, "#:Sd+45\xDF" "30#", {1}},
      {"target Dec, minutes truncated", 3, [](TelescopeState& s) { s.targetDC = Deg(-(10 + 59.9 / 60)); },
       "#:Sd-10\xDF" "59#", {1}},
      {"target Dec, minutes 59.96 carry into the degrees", 3,
       [](TelescopeState& s) { s.targetDC = Deg(-(10 + 59.96 / 60)); }, "#:Sd-11\xDF" "00#", {1}},
      {"target Dec, a whole minute through radians stays whole", 3,
       [](TelescopeState& s) { s.targetDC = Deg(-(5 + 23.0 / 60)); }, "#:Sd-05\xDF" "23#", {1}},
      {"target Dec zero", 3, [](TelescopeState& s) { s.targetDC = 0; }, "#:Sd+00\xDF" "00#", {1}},
      {"target Dec just south of the equator", 3, [](TelescopeState& s) { s.targetDC = Deg(-20.0 / 60); },
       "#:Sd-00\xDF" "20#", {1}},
      {"target Dec plus the correction", 3,
       [](TelescopeState& s) {
         s.targetDC = Deg(10);
         s.corrDC = Deg(0.5);
       },
       "#:Sd+10\xDF" "30#", {1}},
      {"goto", 4, {}, "#:MS#", {kLx200MoveReplyMax}},
      {"sync", 5, {}, "#:CM#", {kLx200SyncReplyMax}},
      {"resume: nothing", 6, {}, "", {}},
      {"status: nothing", 7, {}, "", {}},
      {"stop: nothing", 11, {}, "", {}},
      {"parameter: nothing", 19, {}, "", {}},
  };
  RunTable(kScopeLx200, cases);
}

TEST(TemmaCommands, TextsAndReplyLengths) {
  const std::vector<Case> cases = {
      {"position", 0, {}, "E\r\n", {14}},
      {"second axis: nothing", 1, {}, "", {}},
      {"send RA: nothing", 2, {}, "", {}},
      {"send Dec: nothing", 3, {}, "", {}},
      {"goto", 4,
       [](TelescopeState& s) {
         s.targetRA = Hours(5 + 30.26 / 60);
         s.targetDC = Deg(-(12 + 30.0 / 60));
       },
       "P05303-1230\r\n", {4}},
      {"goto at declination 0 00: blank sign", 4, [](TelescopeState& s) { s.targetRA = Hours(12); },
       "P12000 0000\r\n", {4}},
      {"goto at -0.2': rounds to 0 00, blank sign", 4, [](TelescopeState& s) { s.targetDC = Deg(-0.2 / 60); },
       "P00000 0000\r\n", {4}},
      {"goto, minutes 59.96 carry into the hour, 24h becomes 0", 4,
       [](TelescopeState& s) {
         s.targetRA = Hours(23 + 59.96 / 60);
         s.targetDC = Deg(45 + 59.6 / 60);
       },
       "P00000+4600\r\n", {4}},
      {"goto applies the correction", 4,
       [](TelescopeState& s) {
         s.targetRA = Hours(6);
         s.targetDC = Deg(10);
         s.corrRA = Hours(0.5);
         s.corrDC = Deg(1);
       },
       "P05300+1100\r\n", {4}},
      {"sync sends the target unchanged", 5,
       [](TelescopeState& s) {
         s.targetRA = Hours(6);
         s.targetDC = Deg(10);
         s.corrRA = Hours(0.5);
       },
       "D06000+1000\r\n", {4}},
      {"resume: nothing", 6, {}, "", {}},
      {"status: nothing", 7, {}, "", {}},
      {"stop: nothing", 11, {}, "", {}},
  };
  RunTable(kScopeTemma, cases);
}

TEST(TemmaStartupLines, DegreesMinutesCarryAndSouth) {
  struct L {
    double deg;
    const char* longitude;
    const char* latitude;
  };
  const L cases[] = {
      {139.9999, "K14000\r\n", nullptr},
      {135.5, "K13530\r\n", nullptr},
      {35.5, "K03530\r\n", "I3530\r\n"},
      {35.9999, "K03600\r\n", "I3600\r\n"},
      {-33.8667, "K-03352\r\n", "I-3352\r\n"},
      {-70.25, "K-07015\r\n", nullptr},
      {0.0, "K00000\r\n", "I0000\r\n"},
      {-0.001, "K00000\r\n", "I0000\r\n"},
  };
  for (const L& c : cases) {
    SCOPED_TRACE(c.deg);
    EXPECT_EQ(TemmaLongitudeLine(c.deg), c.longitude);
    if (c.latitude) {
      EXPECT_EQ(TemmaLatitudeLine(c.deg), c.latitude);
    }
  }
}

TEST(ReplyFraming, FixedTerminatedAndErrorReplies) {
  struct F {
    const char* name;
    int scope;
    ReplyEntry entry;
    std::string waiting;
    bool complete;
    std::size_t length;
  };
  const ReplyEntry ack{kCmdResume, 3, ReplyFraming::Fixed, 0};
  const ReplyEntry gp{kCmdPosition, 22, ReplyFraming::Fixed, 0};
  const ReplyEntry ms{kCmdGoto, kLx200MoveReplyMax, ReplyFraming::MoveResult, '#'};
  const ReplyEntry cm{kCmdSync, kLx200SyncReplyMax, ReplyFraming::Terminated, '#'};
  const ReplyEntry temma{kCmdGoto, 4, ReplyFraming::Fixed, 0};
  const std::string cm29 = " M31 EX GAL MAG 3.5 SZ178.0'#";
  const std::string cm33 = "M31 EX GAL MAG 3.5 SZ178.0' 2000#";
  ASSERT_EQ(cm29.size(), 29u);
  ASSERT_EQ(cm33.size(), 33u);
  const F cases[] = {
      {"ack short", kScopeEDave2, ack, "OK", false, 0},
      {"ack", kScopeEDave2, ack, "OK\r", true, 3},
      {"ack followed by the next", kScopeEDave2, ack, "OK\rOK\r", true, 3},
      {"error with two characters, where 22 are expected", kScopeEDave2, gp, "!E1\rGP#", true, 4},
      {"error directly followed by CR", kScopeEDave2, ack, "!\rOK\r", true, 2},
      {"refusal", kScopeEDave2, gp, "?\r", true, 2},
      {"error not yet ended", kScopeEDave2, ack, "!E", false, 0},
      {"error never ended is taken at its bound", kScopeEDave2, ack, "!E12X", true, 4},
      {"GP short", kScopeEDave2, gp, "GP#0000", false, 0},
      {"MS accepted", kScopeLx200, ms, "0", true, 1},
      {"MS error text", kScopeLx200, ms, "1Object below horizon#0", true, 22},
      {"MS error text not yet ended", kScopeLx200, ms, "2Obj", false, 0},
      {"MS error text never ended", kScopeLx200, ms, "1" + std::string(60, 'x'), true, 40},
      {"MS other character", kScopeLx200, ms, "X", true, 1},
      {"CM of 29", kScopeLx200, cm, cm29 + "1", true, 29},
      {"CM of 33", kScopeLx200, cm, cm33 + "0", true, 33},
      {"CM not yet ended", kScopeLx200, cm, cm29.substr(0, 20), false, 0},
      {"LX200 '!' is no error framing", kScopeLx200, cm, "!#", true, 2},
      {"Temma", kScopeTemma, temma, "R0\r\nR", true, 4},
      {"Temma short", kScopeTemma, temma, "R0\r", false, 0},
  };
  for (const F& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame f = FrameReply(c.scope, c.entry, c.waiting);
    EXPECT_EQ(f.status == FrameStatus::Complete, c.complete);
    if (c.complete) {
      EXPECT_EQ(f.length, c.length);
    }
  }
}

}  // namespace
}  // namespace zib
