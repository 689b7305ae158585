#include "control/rs232_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zib {
namespace {

Rs232SetupInput Input(int target, int mount) {
  Rs232SetupInput in;
  in.ctl.TargetScope = target;
  in.ctl.MountId = mount;
  in.portName = "/dev/ttyUSB1";
  return in;
}

RS232SetupModel Shown(const Rs232SetupInput& in, const std::vector<std::string>& ports = {"/dev/ttyUSB1"}) {
  RS232SetupModel m;
  m.FormShow(in, ports);
  return m;
}

struct Line {
  int baud, data, parity, stop, flow;
  bool operator==(const Line&) const = default;
};
Line IndicesOf(const ConnSettings& c) {
  return {c.baudIndex, c.dataBitsIndex, c.parityIndex, c.stopBitsIndex, c.flowIndex};
}

TEST(Rs232Setup, StartsWith9600EightNoneOneAndNoFlowControl) {
  RS232SetupModel m;
  EXPECT_EQ(IndicesOf(m.Conn()), (Line{6, 1, 0, 0, 2}));
  const LineSettings s = ToLineSettings(m.Conn());
  EXPECT_EQ(s.baud, 9600);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.parity, Parity::None);
  EXPECT_EQ(s.stopBits, StopBits::One);
  EXPECT_EQ(s.flow, FlowControl::None);
  EXPECT_EQ(std::string(kBaudCaptions[6]), "9600");
  EXPECT_EQ(std::string(kFlowCaptions[2]), "なし");
}

TEST(Rs232Setup, ControllerPresetsSetTheLineAndKeepThePort) {
  struct Case {
    int target;
    int baud;
    Parity parity;
  };
  const Case cases[] = {
      {kScopeLx200, 9600, Parity::None},
      {kScopeTemma, 19200, Parity::Even},
      {kScopeEDave2, 9600, Parity::None},
  };
  // From an odd line (7 data bits, odd parity, two stop bits, hardware flow)
  // and from each other preset.
  ConnSettings odd;
  odd.baudIndex = 12, odd.dataBitsIndex = 0, odd.parityIndex = 2, odd.stopBitsIndex = 2, odd.flowIndex = 0;
  for (const Case& c : cases) {
    for (int from : {-1, kScopeLx200, kScopeTemma, kScopeEDave2}) {
      SCOPED_TRACE(testing::Message() << kTargetCaptions[static_cast<size_t>(c.target)] << " from " << from);
      RS232SetupModel m;
      m.FormShow(Input(kScopeEDave2, kMountGermanEq), {});
      if (from < 0) {
        m.SetBaudIndex(odd.baudIndex);
        m.SetDataBitsIndex(odd.dataBitsIndex);
        m.SetParityIndex(odd.parityIndex);
        m.SetStopBitsIndex(odd.stopBitsIndex);
        m.SetFlowIndex(odd.flowIndex);
      } else {
        m.RadioGroupTargetClick(from);
      }
      m.SetPortText("host:4030");
      m.RadioGroupTargetClick(c.target);
      const LineSettings s = ToLineSettings(m.Conn());
      EXPECT_EQ(s.baud, c.baud);
      EXPECT_EQ(s.dataBits, 8);
      EXPECT_EQ(s.parity, c.parity);
      EXPECT_EQ(s.stopBits, StopBits::One);
      EXPECT_EQ(s.flow, FlowControl::None);
      EXPECT_EQ(m.Texts().port, "host:4030");
      EXPECT_EQ(m.Target(), c.target);
    }
  }
}

TEST(Rs232Setup, LayoutFollowsControllerAndMount) {
  struct Case {
    int target, mount;
    const char *revRA, *revDC, *stopCaption, *stopUnit, *alarmCaption;
    bool mount_, speed, scopePos, motorRev, cycleStep, slowDown, corrDrvSpd, passZenith, alarmSpin;
    int shownMount;
  };
  const Case cases[] = {
      {kScopeEDave2, kMountGermanEq, "赤経方向", "赤緯方向", "時角", "時", "赤緯",
       true, true, true, true, true, true, false, false, false, kMountGermanEq},
      {kScopeEDave2, kMountFork, "赤経方向", "赤緯方向", "時角", "時", "赤緯",
       true, true, false, true, true, true, false, false, true, kMountFork},
      {kScopeEDave2, kMountAltAz, "方位方向", "高度方向", "高度", "度", "高度",
       true, true, false, true, true, false, true, true, true, kMountAltAz},
      // LX200 and Temma: the mount is German and nothing of the E-DAVE2 can
      // be changed.
      {kScopeLx200, kMountAltAz, "赤経方向", "赤緯方向", "時角", "時", "赤緯",
       false, false, false, false, false, false, false, false, false, kMountGermanEq},
      {kScopeTemma, kMountFork, "赤経方向", "赤緯方向", "時角", "時", "赤緯",
       false, false, false, false, false, false, false, false, false, kMountGermanEq},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kTargetCaptions[static_cast<size_t>(c.target)] << " "
                                    << kMountCaptions[static_cast<size_t>(c.mount)]);
    const RS232SetupModel m = Shown(Input(c.target, c.mount));
    const Rs232Layout& l = m.Layout();
    EXPECT_STREQ(l.revRACaption, c.revRA);
    EXPECT_STREQ(l.revDCCaption, c.revDC);
    EXPECT_STREQ(l.stopCaption, c.stopCaption);
    EXPECT_STREQ(l.stopUnit, c.stopUnit);
    EXPECT_STREQ(l.alarmCaption, c.alarmCaption);
    EXPECT_EQ(l.mountEnabled, c.mount_);
    EXPECT_EQ(l.speedEnabled, c.speed);
    EXPECT_EQ(l.scopePosEnabled, c.scopePos);
    EXPECT_EQ(l.motorRevEnabled, c.motorRev);
    EXPECT_EQ(l.cycleStepEnabled, c.cycleStep);
    EXPECT_EQ(l.slowDownEnabled, c.slowDown);
    EXPECT_EQ(l.corrDrvSpdEnabled, c.corrDrvSpd);
    EXPECT_EQ(l.passZenithEnabled, c.passZenith);
    EXPECT_EQ(l.alarmSpinEnabled, c.alarmSpin);
    EXPECT_TRUE(l.stopSpinEnabled);
    EXPECT_FALSE(l.targetEnabled);
    EXPECT_FALSE(l.passZenithVisible || l.simulModeVisible || l.loggingVisible);
    EXPECT_EQ(m.Mount(), c.shownMount);
    EXPECT_FALSE(m.SimulMode());
    EXPECT_FALSE(m.Logging());
  }
}

TEST(Rs232Setup, ShowFillsTheEditsByControllerAndMount) {
  struct Case {
    int target, mount;
    int32_t dcAlarm, altAlarm, stopHA, stopAlt;
    const char *alarm, *stop, *cycleRA, *slowDown;
  };
  const Case cases[] = {
      {kScopeEDave2, kMountGermanEq, 60, 85, 35, -10, "60", "3.5", "123456", "12"},
      {kScopeEDave2, kMountFork, 90, 85, 120, -10, "90", "12.0", "123456", "12"},
      {kScopeEDave2, kMountGermanEq, 45, 85, 0, 0, "45", "0.0", "123456", "12"},
      // altazimuth: the altitude values, the stop as "%d", the slow-down
      // edits empty
      {kScopeEDave2, kMountAltAz, 60, 82, 35, -10, "82", "-10", "123456", ""},
      {kScopeEDave2, kMountAltAz, 60, 82, 35, 25, "82", "25", "123456", ""},
      // the cycle steps only for the E-DAVE2
      {kScopeLx200, kMountGermanEq, 60, 85, 35, -10, "60", "3.5", "", "12"},
      {kScopeTemma, kMountGermanEq, 70, 85, 7, -10, "70", "0.7", "", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << "/" << c.mount << " " << c.alarm << " " << c.stop);
    Rs232SetupInput in = Input(c.target, c.mount);
    in.ctl.DCAlarm = c.dcAlarm;
    in.ctl.AltAlarm = c.altAlarm;
    in.ctl.SafeStopHA = c.stopHA;
    in.ctl.SafeStopAlt = c.stopAlt;
    in.ctl.CycleStepRA = 123456;
    in.ctl.CycleStepDC = 654321;
    in.ctl.SlowDownRA = 12;
    in.ctl.SlowDownDC = 34;
    in.ctl.ScopeScale = 90;
    const RS232SetupModel m = Shown(in);
    EXPECT_EQ(m.Texts().alarm, c.alarm);
    EXPECT_EQ(m.Texts().stop, c.stop);
    EXPECT_EQ(m.Texts().cycleStepRA, c.cycleRA);
    EXPECT_EQ(m.Texts().cycleStepDC, c.cycleRA[0] ? "654321" : "");
    EXPECT_EQ(m.Texts().slowDownRA, c.slowDown);
    EXPECT_EQ(m.Texts().slowDownDC, c.slowDown[0] ? "34" : "");
    EXPECT_EQ(m.Texts().scopeScale, "90");
  }
}

TEST(Rs232Setup, ShowTakesTheStoredChoicesAndEmptiesTheStatusLine) {
  Rs232SetupInput in = Input(kScopeEDave2, kMountGermanEq);
  in.ctl.MotorSpeed = 1;
  in.ctl.ScopePos = 1;
  in.ctl.ScopeDir = 1;
  in.ctl.CorrDrvSpd = 0;
  in.ctl.MotorRevDrvRA = true;
  in.ctl.IsPassZenith = true;
  RS232SetupModel m = Shown(in);
  EXPECT_EQ(m.Speed(), 1);
  EXPECT_EQ(m.ScopePos(), 1);
  EXPECT_EQ(m.ScopeDir(), 1);
  EXPECT_EQ(m.CorrDrvSpd(), 0);
  EXPECT_TRUE(m.RevRA());
  EXPECT_FALSE(m.RevDC());
  EXPECT_EQ(m.PassZenith(), 1);

  m.SetCycleStepRAText("");
  ASSERT_FALSE(m.OKBtnClick());
  EXPECT_FALSE(m.Status().empty());
  m.FormShow(in, {});
  EXPECT_EQ(m.Status(), "");
  EXPECT_EQ(m.Focus(), Rs232Field::None);
  EXPECT_EQ(m.Texts().cycleStepRA, "506757");

  // A damaged store: choices outside their groups show as the defaults.
  in.ctl.TargetScope = 7;
  in.ctl.MountId = -1;
  in.ctl.MotorSpeed = 3;
  m.FormShow(in, {});
  EXPECT_EQ(m.Target(), kScopeEDave2);
  EXPECT_EQ(m.Mount(), kMountGermanEq);
  EXPECT_EQ(m.Speed(), 2);
}

TEST(Rs232Setup, SpinsStopAtTheirLimits) {
  enum Spin { ScaleUp, ScaleDown, AlarmUp, AlarmDown, StopUp, StopDown };
  struct Case {
    const char* name;
    int mount;
    int32_t start;
    Spin spin;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {"field circle up", kMountGermanEq, 240, ScaleUp, {"270", "300", "300"}},
      {"field circle down", kMountGermanEq, 60, ScaleDown, {"30", "0", "0"}},
      {"alarm up, fork", kMountFork, 89, AlarmUp, {"90", "90"}},
      {"alarm down, fork", kMountFork, 46, AlarmDown, {"45", "45"}},
      {"alarm up, altazimuth", kMountAltAz, 88, AlarmUp, {"89", "89"}},
      {"alarm down, altazimuth", kMountAltAz, 81, AlarmDown, {"80", "80"}},
      {"stop up, equatorial", kMountGermanEq, 118, StopUp, {"11.9", "12.0", "12.0"}},
      {"stop down, equatorial", kMountFork, 2, StopDown, {"0.1", "0.0", "0.0"}},
      {"stop up, altazimuth", kMountAltAz, 20, StopUp, {"+25", "+30", "+30"}},
      {"stop down, altazimuth", kMountAltAz, -10, StopDown, {"-15", "-20", "-20"}},
      {"stop from zero, altazimuth", kMountAltAz, 0, StopUp, {"+5"}},
      // a stored value outside the range comes back into it
      {"alarm from outside", kMountFork, 30, AlarmUp, {"45"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rs232SetupInput in = Input(kScopeEDave2, c.mount);
    in.ctl.ScopeScale = in.ctl.DCAlarm = in.ctl.AltAlarm = in.ctl.SafeStopHA = in.ctl.SafeStopAlt = c.start;
    RS232SetupModel m = Shown(in);
    std::vector<std::string> seen;
    for (size_t i = 0; i < c.seen.size(); ++i) {
      switch (c.spin) {
        case ScaleUp: m.ScopeScaleUp(); seen.push_back(m.Texts().scopeScale); break;
        case ScaleDown: m.ScopeScaleDown(); seen.push_back(m.Texts().scopeScale); break;
        case AlarmUp: m.AlarmUp(); seen.push_back(m.Texts().alarm); break;
        case AlarmDown: m.AlarmDown(); seen.push_back(m.Texts().alarm); break;
        case StopUp: m.StopUp(); seen.push_back(m.Texts().stop); break;
        case StopDown: m.StopDown(); seen.push_back(m.Texts().stop); break;
      }
    }
    EXPECT_EQ(seen, c.seen);
  }
}

TEST(Rs232Setup, SpinsChangeTheValuesHandedBackAndADisabledAlarmSpinDoesNothing) {
  Rs232SetupInput in = Input(kScopeEDave2, kMountGermanEq);
  in.ctl.DCAlarm = 60;
  in.ctl.AltAlarm = 85;
  in.ctl.SafeStopHA = 10;
  in.ctl.SafeStopAlt = 0;
  in.ctl.ScopeScale = 60;
  RS232SetupModel m = Shown(in);
  m.AlarmUp();  // German mount: the alarm spin is disabled
  EXPECT_EQ(m.Texts().alarm, "60");
  m.StopUp();
  m.ScopeScaleUp();
  m.RadioGroupMountClick(kMountAltAz);
  EXPECT_EQ(m.Texts().alarm, "85");
  EXPECT_EQ(m.Texts().stop, "0");
  m.AlarmDown();
  m.StopDown();
  ASSERT_TRUE(m.OKBtnClick());
  const ControllerSettings& r = m.Result().ctl;
  EXPECT_EQ(r.DCAlarm, 60);
  EXPECT_EQ(r.SafeStopHA, 11);
  EXPECT_EQ(r.ScopeScale, 90);
  EXPECT_EQ(r.AltAlarm, 84);
  EXPECT_EQ(r.SafeStopAlt, -5);
  EXPECT_EQ(r.MountId, kMountAltAz);
}

TEST(Rs232Setup, MountClickPutsTheTubeEastAndLocksItForMountsButTheGerman) {
  Rs232SetupInput in = Input(kScopeEDave2, kMountGermanEq);
  in.ctl.ScopePos = 1;
  RS232SetupModel m = Shown(in);
  EXPECT_EQ(m.ScopePos(), 1);
  EXPECT_TRUE(m.Layout().scopePosEnabled);
  for (int mount : {kMountFork, kMountAltAz}) {
    m.RadioGroupMountClick(kMountGermanEq);
    m.SetScopePos(1);
    ASSERT_EQ(m.ScopePos(), 1);
    m.RadioGroupMountClick(mount);
    EXPECT_EQ(m.ScopePos(), 0) << mount;
    EXPECT_FALSE(m.Layout().scopePosEnabled) << mount;
    m.SetScopePos(1);  // the group is locked
    EXPECT_EQ(m.ScopePos(), 0) << mount;
  }
  m.RadioGroupMountClick(kMountGermanEq);
  EXPECT_TRUE(m.Layout().scopePosEnabled);
  EXPECT_EQ(m.ScopePos(), 0);
  ASSERT_TRUE(m.OKBtnClick());
  EXPECT_EQ(m.Result().ctl.ScopePos, 0);

  // Shown with a stored west tube on a fork mount: east, as the click does.
  in.ctl.MountId = kMountFork;
  m.FormShow(in, {});
  EXPECT_EQ(m.ScopePos(), 0);
}

TEST(Rs232Setup, LeavingTheAltazimuthMountShowsTheSlowDownAgain) {
  Rs232SetupInput in = Input(kScopeEDave2, kMountAltAz);
  in.ctl.SlowDownRA = 20;
  in.ctl.SlowDownDC = 30;
  RS232SetupModel m = Shown(in);
  EXPECT_EQ(m.Texts().slowDownRA, "");
  m.RadioGroupMountClick(kMountFork);
  EXPECT_EQ(m.Texts().slowDownRA, "20");
  EXPECT_EQ(m.Texts().slowDownDC, "30");
  EXPECT_TRUE(m.Layout().slowDownEnabled);
  m.RadioGroupMountClick(kMountAltAz);
  EXPECT_EQ(m.Texts().slowDownRA, "");
  EXPECT_FALSE(m.Layout().slowDownEnabled);
}

TEST(Rs232Setup, TargetClickForcesTheGermanMountAndClearsTheCycleSteps) {
  Rs232SetupInput in = Input(kScopeEDave2, kMountAltAz);
  in.ctl.CycleStepRA = 1000;
  RS232SetupModel m = Shown(in);
  m.RadioGroupTargetClick(kScopeLx200);
  EXPECT_EQ(m.Mount(), kMountGermanEq);
  EXPECT_EQ(m.Texts().cycleStepRA, "");
  EXPECT_STREQ(m.Layout().alarmCaption, "赤緯");
  EXPECT_FALSE(m.Layout().mountEnabled);
  m.RadioGroupMountClick(kMountFork);  // locked
  EXPECT_EQ(m.Mount(), kMountGermanEq);
  m.RadioGroupTargetClick(kScopeEDave2);
  EXPECT_EQ(m.Texts().cycleStepRA, "1000");
  EXPECT_TRUE(m.Layout().mountEnabled);
}

TEST(Rs232Setup, SerialChoicesSurviveShowingsAndFollowAChangedController) {
  RS232SetupModel m;
  m.FormShow(Input(kScopeEDave2, kMountGermanEq), {});
  m.SetBaudIndex(9);
  m.SetFlowIndex(0);
  m.SetBaudIndex(13);  // outside the list: ignored
  m.SetParityIndex(-1);
  m.FormShow(Input(kScopeEDave2, kMountGermanEq), {});
  EXPECT_EQ(IndicesOf(m.Conn()), (Line{9, 1, 0, 0, 0}));
  // A store that names the Temma: its line.
  m.FormShow(Input(kScopeTemma, kMountGermanEq), {});
  EXPECT_EQ(IndicesOf(m.Conn()), (Line{8, 1, 1, 0, 2}));
  m.SetStopBitsIndex(2);
  m.FormShow(Input(kScopeTemma, kMountGermanEq), {});
  EXPECT_EQ(IndicesOf(m.Conn()), (Line{8, 1, 1, 2, 2}));
}

TEST(Rs232Setup, OkChecksTheEditsInOrder) {
  struct Case {
    const char* name;
    int target, mount;
    Rs232Texts texts;
    const char* message;  // nullptr: accepted
    Rs232Field focus;
  };
  const Rs232Texts good{"/dev/ttyUSB0", "506757", "506757", "10", "10", "", "", ""};
  auto with = [&](auto member, const char* text) {
    Rs232Texts t = good;
    t.*member = text;
    return t;
  };
  using T = Rs232Texts;
  const Case cases[] = {
      {"all good", kScopeEDave2, kMountGermanEq, good, nullptr, Rs232Field::None},
      {"cycle RA 0", kScopeEDave2, kMountGermanEq, with(&T::cycleStepRA, "0"), kMsgOutOfRange, Rs232Field::CycleStepRA},
      {"cycle RA 12a", kScopeEDave2, kMountGermanEq, with(&T::cycleStepRA, "12a"), kMsgNotANumber,
       Rs232Field::CycleStepRA},
      {"cycle RA empty", kScopeEDave2, kMountGermanEq, with(&T::cycleStepRA, ""), kMsgEnterNumber,
       Rs232Field::CycleStepRA},
      {"cycle RA signed", kScopeEDave2, kMountGermanEq, with(&T::cycleStepRA, "+5"), kMsgNotANumber,
       Rs232Field::CycleStepRA},
      {"cycle RA blank", kScopeEDave2, kMountGermanEq, with(&T::cycleStepRA, " 5"), kMsgNotANumber,
       Rs232Field::CycleStepRA},
      {"cycle RA too large", kScopeEDave2, kMountGermanEq, with(&T::cycleStepRA, "2147483648"), kMsgOutOfRange,
       Rs232Field::CycleStepRA},
      {"cycle DC 0", kScopeEDave2, kMountFork, with(&T::cycleStepDC, "0"), kMsgOutOfRange, Rs232Field::CycleStepDC},
      {"slow-down RA 301", kScopeEDave2, kMountGermanEq, with(&T::slowDownRA, "301"), kMsgOutOfRange,
       Rs232Field::SlowDownRA},
      {"slow-down DC empty", kScopeEDave2, kMountFork, with(&T::slowDownDC, ""), kMsgEnterNumber,
       Rs232Field::SlowDownDC},
      {"slow-down DC x", kScopeEDave2, kMountGermanEq, with(&T::slowDownDC, "x"), kMsgNotANumber,
       Rs232Field::SlowDownDC},
      {"slow-down 300 and 0", kScopeEDave2, kMountGermanEq, T{"p", "1", "1", "300", "0", "", "", ""}, nullptr,
       Rs232Field::None},
      // the first failure wins
      {"RA before DC", kScopeEDave2, kMountGermanEq, T{"p", "x", "0", "999", "", "", "", ""}, kMsgNotANumber,
       Rs232Field::CycleStepRA},
      {"cycle steps before slow-down", kScopeEDave2, kMountGermanEq, T{"p", "1", "", "999", "", "", "", ""},
       kMsgEnterNumber, Rs232Field::CycleStepDC},
      // altazimuth: the slow-down is not checked
      {"altazimuth slow-down", kScopeEDave2, kMountAltAz, T{"p", "1", "1", "999", "abc", "", "", ""}, nullptr,
       Rs232Field::None},
      {"altazimuth cycle steps", kScopeEDave2, kMountAltAz, T{"p", "1", "0", "", "", "", "", ""}, kMsgOutOfRange,
       Rs232Field::CycleStepDC},
      // LX200 and Temma: nothing but the port
      {"LX200", kScopeLx200, kMountGermanEq, T{"p", "", "x", "999", "", "", "", ""}, nullptr, Rs232Field::None},
      {"Temma", kScopeTemma, kMountGermanEq, T{"p", "0", "", "-1", "y", "", "", ""}, nullptr, Rs232Field::None},
      // the port comes first, for every controller
      {"no port", kScopeLx200, kMountGermanEq, with(&T::port, ""), kMsgEnterPort, Rs232Field::Port},
      {"blank port", kScopeEDave2, kMountGermanEq, T{"  ", "0", "", "", "", "", "", ""}, kMsgEnterPort,
       Rs232Field::Port},
      {"port too long", kScopeTemma, kMountGermanEq, with(&T::port, std::string(128, 'a').c_str()), kMsgOutOfRange,
       Rs232Field::Port},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RS232SetupModel m = Shown(Input(c.target, c.mount));
    m.SetPortText(c.texts.port);
    // Texts of edits that the controller or mount leaves disabled are what
    // the form would pass anyway.
    m.SetCycleStepRAText(c.texts.cycleStepRA);
    m.SetCycleStepDCText(c.texts.cycleStepDC);
    m.SetSlowDownRAText(c.texts.slowDownRA);
    m.SetSlowDownDCText(c.texts.slowDownDC);
    const bool ok = m.OKBtnClick();
    if (c.message) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(m.Status(), c.message);
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(m.Status(), "");
    }
    EXPECT_EQ(m.Focus(), c.focus);
  }
}

TEST(Rs232Setup, OkHandsBackTheTypedValuesOnlyWhereTheyWereChecked) {
  Rs232SetupInput in = Input(kScopeEDave2, kMountGermanEq);
  in.ctl.CycleStepRA = 111;
  in.ctl.CycleStepDC = 222;
  in.ctl.SlowDownRA = 7;
  in.ctl.SlowDownDC = 8;
  RS232SetupModel m = Shown(in);
  m.SetCycleStepRAText("2147483647");
  m.SetCycleStepDCText("1");
  m.SetSlowDownRAText("300");
  m.SetSlowDownDCText("0");
  m.SetPortText("  192.168.1.20:4030 ");
  m.SetSpeed(0);
  m.SetScopeDir(1);
  m.SetRevDC(true);
  m.SetBaudIndex(12);
  ASSERT_TRUE(m.OKBtnClick());
  const ConnectRequest& r = m.Result();
  EXPECT_EQ(r.ctl.CycleStepRA, 2147483647);
  EXPECT_EQ(r.ctl.CycleStepDC, 1);
  EXPECT_EQ(r.ctl.SlowDownRA, 300);
  EXPECT_EQ(r.ctl.SlowDownDC, 0);
  EXPECT_EQ(r.ctl.MotorSpeed, 0);
  EXPECT_EQ(r.ctl.ScopeDir, 1);
  EXPECT_TRUE(r.ctl.MotorRevDrvDC);
  EXPECT_FALSE(r.ctl.MotorRevDrvRA);
  EXPECT_EQ(r.conn.port, "192.168.1.20:4030");
  EXPECT_EQ(r.conn.baudIndex, 12);
  EXPECT_FALSE(r.errorTestMode);
  EXPECT_FALSE(r.logging);

  // Altazimuth: the slow-down keeps the stored values.
  in.ctl.MountId = kMountAltAz;
  m.FormShow(in, {});
  ASSERT_TRUE(m.OKBtnClick());
  EXPECT_EQ(m.Result().ctl.SlowDownRA, 7);
  EXPECT_EQ(m.Result().ctl.SlowDownDC, 8);
  EXPECT_EQ(m.Result().conn.port, "/dev/ttyUSB1");

  // LX200: the cycle steps keep the stored values, the speed its own.
  in.ctl.TargetScope = kScopeLx200;
  in.ctl.MountId = kMountGermanEq;
  m.FormShow(in, {});
  m.SetSpeed(0);  // the group is disabled
  ASSERT_TRUE(m.OKBtnClick());
  EXPECT_EQ(m.Result().ctl.CycleStepRA, 111);
  EXPECT_EQ(m.Result().ctl.MotorSpeed, 2);
  EXPECT_EQ(m.Result().ctl.TargetScope, kScopeLx200);
}

TEST(Rs232Setup, ProposesThePortChosenBeforeThenTheFirstListedThenAFallback) {
  struct Case {
    std::string chosen;
    std::vector<std::string> ports;
    std::string expected;
  };
  const Case cases[] = {
      {"/dev/ttyS3", {"/dev/ttyUSB0"}, "/dev/ttyS3"},
      {"mount.local:4030", {}, "mount.local:4030"},
      {"", {"/dev/serial/by-id/usb-FTDI-if00-port0", "/dev/ttyUSB0"}, "/dev/serial/by-id/usb-FTDI-if00-port0"},
      {"", {}, "/dev/ttyUSB0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProposedPort(c.chosen, c.ports), c.expected) << c.chosen;
    Rs232SetupInput in = Input(kScopeEDave2, kMountGermanEq);
    in.portName = c.chosen;
    const RS232SetupModel m = Shown(in, c.ports);
    EXPECT_EQ(m.Texts().port, c.expected);
    EXPECT_EQ(m.Ports(), c.ports);
  }
}

}  // namespace
}  // namespace zib
