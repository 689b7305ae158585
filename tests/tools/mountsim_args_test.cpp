#include "sim_args.h"

#include <gtest/gtest.h>

#include <functional>

namespace zib::mountsim {
namespace {

TEST(MountSimArgs, OptionsSetWhatTheySay) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(const CommandLine&)> check;
  };
  const Case cases[] = {
      {{}, [](const CommandLine& c) {
         EXPECT_EQ(c.options.kind, Kind::EDave2);
         EXPECT_FALSE(c.tcp);
         EXPECT_EQ(c.options.faults.silentAfter, -1);
       }},
      {{"--kind", "temma", "--tcp", "4030"}, [](const CommandLine& c) {
         EXPECT_EQ(c.options.kind, Kind::Temma);
         EXPECT_TRUE(c.tcp);
         EXPECT_EQ(c.port, 4030);
       }},
      {{"--kind", "lx200", "--cm-length", "29", "--pty"}, [](const CommandLine& c) {
         EXPECT_EQ(c.options.kind, Kind::Lx200);
         EXPECT_EQ(c.options.syncReplyLength, 29);
         EXPECT_FALSE(c.tcp);
       }},
      {{"--mount", "altaz", "--steps-ra", "506757", "--steps-dc", "400000", "--old"}, [](const CommandLine& c) {
         EXPECT_EQ(c.options.mount, Mount::AltAz);
         EXPECT_EQ(c.options.stepsRa, 506757);
         EXPECT_EQ(c.options.stepsDc, 400000);
         EXPECT_TRUE(c.options.old);
       }},
      {{"--drop-reply", "3", "--drop-probability", "0.25", "--garble", "0.5", "--split", "--delay", "250"},
       [](const CommandLine& c) {
         EXPECT_EQ(c.options.faults.dropEvery, 3);
         EXPECT_DOUBLE_EQ(c.options.faults.dropProbability, 0.25);
         EXPECT_DOUBLE_EQ(c.options.faults.garbleProbability, 0.5);
         EXPECT_TRUE(c.options.faults.split);
         EXPECT_DOUBLE_EQ(c.options.faults.delay, 0.25);
       }},
      {{"--silent-after", "6", "--silent-for", "7.5", "--error-on", "GP", "--error-while-slewing", "--refuse",
        "VR", "--ignore-stop", "--hangup-after", "60", "--noise", "1048576", "--seed", "42", "--verbose"},
       [](const CommandLine& c) {
         const Faults& f = c.options.faults;
         EXPECT_EQ(f.silentAfter, 6);
         EXPECT_DOUBLE_EQ(f.silentFor, 7.5);
         EXPECT_EQ(f.errorOn, "GP");
         EXPECT_TRUE(f.errorOnlyWhileSlewing);
         EXPECT_EQ(f.refuse, "VR");
         EXPECT_TRUE(f.ignoreStop);
         EXPECT_DOUBLE_EQ(f.hangupAfter, 60.0);
         EXPECT_EQ(f.noiseBytes, 1048576u);
         EXPECT_EQ(f.seed, 42u);
         EXPECT_TRUE(c.verbose);
       }},
      {{"--pnt-err", "0.05,-0.03,0.2,-1e-1", "--pnt-noise", "3.5"}, [](const CommandLine& c) {
         EXPECT_DOUBLE_EQ(c.options.pntErrDeg[0], 0.05);
         EXPECT_DOUBLE_EQ(c.options.pntErrDeg[1], -0.03);
         EXPECT_DOUBLE_EQ(c.options.pntErrDeg[2], 0.2);
         EXPECT_DOUBLE_EQ(c.options.pntErrDeg[3], -0.1);
         EXPECT_DOUBLE_EQ(c.options.pntNoiseArcsec, 3.5);
       }},
  };
  for (const Case& c : cases) {
    CommandLine cl;
    std::string error;
    ASSERT_TRUE(ParseArgs(c.args, &cl, &error)) << error;
    c.check(cl);
  }
}

TEST(MountSimArgs, BadArgumentsAreRefusedWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--kind", "meade"}, "bad value for --kind: meade"},
      {{"--tcp", "70000"}, "bad value for --tcp: 70000"},
      {{"--mount", "dob"}, "bad value for --mount: dob"},
      {{"--steps-ra", "0"}, "bad value for --steps-ra: 0"},
      {{"--cm-length", "30"}, "bad value for --cm-length: 30"},
      {{"--garble", "1.5"}, "bad value for --garble: 1.5"},
      {{"--pnt-err", "0.1,0.2,0.3"}, "bad value for --pnt-err: 0.1,0.2,0.3"},
      {{"--pnt-err", "0.1,0.2,0.3,0.4,0.5"}, "bad value for --pnt-err: 0.1,0.2,0.3,0.4,0.5"},
      {{"--pnt-err", "0.1,,0.3,0.4"}, "bad value for --pnt-err: 0.1,,0.3,0.4"},
      {{"--pnt-noise", "-1"}, "bad value for --pnt-noise: -1"},
      {{"--drop-reply", "x"}, "bad value for --drop-reply: x"},
      {{"--delay"}, "--delay needs a value"},
      {{"--frobnicate"}, "unknown option: --frobnicate"},
      {{"--frobnicate", "1"}, "unknown option: --frobnicate"},
  };
  for (const Case& c : cases) {
    CommandLine cl;
    std::string error;
    EXPECT_FALSE(ParseArgs(c.args, &cl, &error));
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace zib::mountsim
