#include "control/manual_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control/link_types.h"
#include "control/scope_commands.h"

namespace zib {
namespace {

constexpr double kPi = std::numbers::pi;
double Deg(double d) { return d * kPi / 180.0; }

// Records the bytes each command would put on the line ("<clear>" for ClearReplies).
struct TextSink : ScopeCommandSink {
  explicit TextSink(const TelescopeState& st) : s(st) {}
  const TelescopeState& s;
  std::vector<std::string> sent;
  void ClearReplies() override { sent.push_back("<clear>"); }
  bool Send(int code) override {
    sent.push_back(BuildCommand(s, code).text);
    return true;
  }
};

TelescopeState Dave(int scopePos = 0) {
  TelescopeState s;
  s.ctl.TargetScope = kScopeEDave2;
  s.ctl.MountId = kMountGermanEq;
  s.ctl.ScopePos = scopePos;
  s.ManualSpeed = 1;
  return s;
}

TEST(ManualMotion, ButtonsSendTheAxisDirectionAndSpeedAndReleaseResumes) {
  struct Case {
    const char* name;
    int scopePos;
    bool revRA, revDC;
    int direction;
    std::string text;
  };
  const Case cases[] = {
      {"east side north", 0, false, false, kManualNorth, "DVDCF3\r"},
      {"west side north", 1, false, false, kManualNorth, "DVDCR3\r"},
      {"west side north, Dec reversed", 1, false, true, kManualNorth, "DVDCF3\r"},
      {"west side south", 1, false, false, kManualSouth, "DVDCF3\r"},
      {"east side south", 0, false, false, kManualSouth, "DVDCR3\r"},
      {"west", 0, false, false, kManualWest, "DVRAF3\r"},
      {"east", 0, false, false, kManualEast, "DVRAR3\r"},
      {"east, RA reversed", 0, true, false, kManualEast, "DVRAF3\r"},
      {"north, RA reversed only", 1, true, false, kManualNorth, "DVDCR3\r"},
  };
  for (const Case& c : cases) {
    TelescopeState s = Dave(c.scopePos);
    s.ManualRevRA = c.revRA;
    s.ManualRevDC = c.revDC;
    TextSink sink(s);
    ManualMoveStart(s, sink, c.direction);
    ManualMoveStop(sink);
    EXPECT_EQ(sink.sent, (std::vector<std::string>{"<clear>", c.text, "<clear>", "SP1\r"})) << c.name;
    EXPECT_EQ(s.ManualDir, c.direction) << c.name;
  }
}

TEST(ManualMotion, DialogShowsStateWithCaptionsByMount) {
  struct Case {
    int scope, mount;
    bool posEnabled;
    std::string ra, dc;
  };
  const Case cases[] = {
      {kScopeEDave2, kMountGermanEq, true, "赤経反転", "赤緯反転"},
      {kScopeEDave2, kMountFork, false, "赤経反転", "赤緯反転"},
      {kScopeEDave2, kMountAltAz, false, "方位反転", "高度反転"},
      {kScopeLx200, kMountGermanEq, false, "赤経反転", "赤緯反転"},
  };
  for (const Case& c : cases) {
    TelescopeState s;
    s.ctl.TargetScope = c.scope;
    s.ctl.MountId = c.mount;
    s.ctl.ScopePos = 1;
    s.ManualSpeed = 0;
    s.ManualRevDC = true;
    const ManualCtrlView v = ManualCtrlFormShow(s);
    EXPECT_EQ(v.scopePosEnabled, c.posEnabled) << c.mount;
    EXPECT_EQ(v.revRACaption, c.ra) << c.mount;
    EXPECT_EQ(v.revDCCaption, c.dc) << c.mount;
    EXPECT_EQ(v.speed, 0);
    EXPECT_EQ(v.scopePos, 1);
    EXPECT_FALSE(v.revRA);
    EXPECT_TRUE(v.revDC);
  }
}

TEST(ManualMotion, ArrowKeysMoveAndReleaseResumes) {
  struct Case {
    MoveKey key;
    std::string down;
  };
  const Case cases[] = {
      {MoveKey::Left, "DVRAR3\r"}, {MoveKey::Right, "DVRAF3\r"}, {MoveKey::Up, "DVDCF3\r"}, {MoveKey::Down, "DVDCR3\r"}};
  for (const Case& c : cases) {
    TelescopeState s = Dave();
    TextSink sink(s);
    EXPECT_TRUE(ManualKeyDown(s, sink, true, c.key, false).handled);
    EXPECT_TRUE(ManualKeyUp(s, sink, true, c.key).handled);
    EXPECT_EQ(sink.sent, (std::vector<std::string>{"<clear>", c.down, "<clear>", "SP1\r"})) << c.down;
  }
}

TEST(ManualMotion, KeysDoNothingForOtherControllersOrWhenNotConnected) {
  struct Case {
    const char* name;
    int scope;
    bool connected;
  };
  for (const Case& c : {Case{"LX200", kScopeLx200, true}, Case{"Temma", kScopeTemma, true},
                        Case{"E-DAVE2 not connected", kScopeEDave2, false}}) {
    TelescopeState s = Dave();
    s.ctl.TargetScope = c.scope;
    s.gotoBusy = true;
    TextSink sink(s);
    for (MoveKey k : {MoveKey::Escape, MoveKey::Left, MoveKey::Right, MoveKey::Up, MoveKey::Down}) {
      for (bool shift : {false, true}) {
        const KeyOutcome o = ManualKeyDown(s, sink, c.connected, k, shift);
        EXPECT_FALSE(o.handled || o.abortSlew || o.repaint) << c.name;
      }
      EXPECT_FALSE(ManualKeyUp(s, sink, c.connected, k).handled) << c.name;
    }
    EXPECT_TRUE(sink.sent.empty()) << c.name;
    EXPECT_EQ(s.ctl.ScopeScale, 60) << c.name;
  }
}

TEST(ManualMotion, ShiftArrowsChangeTheFieldCircleWithinItsRange) {
  struct Case {
    MoveKey key;
    int before, after;
    bool repaint;
  };
  const Case cases[] = {
      {MoveKey::Up, 60, 90, true},   {MoveKey::Up, 270, 300, true}, {MoveKey::Up, 300, 300, false},
      {MoveKey::Down, 60, 30, true}, {MoveKey::Down, 30, 0, true},  {MoveKey::Down, 0, 0, false},
  };
  for (const Case& c : cases) {
    TelescopeState s = Dave();
    s.ctl.ScopeScale = c.before;
    TextSink sink(s);
    const KeyOutcome o = ManualKeyDown(s, sink, true, c.key, true);
    EXPECT_EQ(s.ctl.ScopeScale, c.after) << c.before;
    EXPECT_EQ(o.repaint, c.repaint) << c.before;
    EXPECT_TRUE(sink.sent.empty()) << "no move with Shift";
    // The release still resumes the drive.
    ManualKeyUp(s, sink, true, c.key);
    EXPECT_EQ(sink.sent, (std::vector<std::string>{"<clear>", "SP1\r"}));
  }
}

TEST(ManualMotion, EscapeAbortsUnlessNoGotoIsBusyAndOneIsDone) {
  struct Case {
    bool busy, done, abort;
  };
  for (const Case c : {Case{true, false, true}, Case{false, false, true}, Case{true, true, true},
                       Case{false, true, false}}) {
    TelescopeState s = Dave();
    s.gotoBusy = c.busy;
    s.gotoDone = c.done;
    TextSink sink(s);
    EXPECT_EQ(ManualKeyDown(s, sink, true, MoveKey::Escape, false).abortSlew, c.abort) << c.busy << c.done;
    EXPECT_TRUE(sink.sent.empty());
  }
}

TEST(FieldShift, RowsWrapRecordNamesAndTheReturnMessage) {
  FieldShiftCounters c;  // count 3, R 1, S 3
  FieldShiftSettings st;
  st.direction = ShiftDirection::North;
  st.northSouthArcmin = 30;
  const double refRA = 1.0, refDC = Deg(10);
  struct Expect {
    int k, r, s, t;
    const char* name;
    bool message;
    double decDeg;
  };
  const Expect seq[] = {
      {2, 1, 1, 1, "  *", false, 10.5}, {3, 1, 1, 1, "  *", false, 11.0}, {1, 1, 2, 1, " **", true, 10.0},
      {2, 1, 2, 1, "  *", false, 10.5}, {3, 1, 2, 1, "  *", false, 11.0}, {1, 1, 3, 1, " **", true, 10.0},
      {2, 1, 3, 1, "  *", false, 10.5}, {3, 1, 3, 1, "  *", false, 11.0}, {1, 1, 1, 2, " **", true, 10.0},
  };
  int i = 0;
  for (const Expect& e : seq) {
    const FieldShiftStep step = NextFieldShift(c, st, refRA, refDC, 2.0, Deg(40));
    EXPECT_EQ((std::vector<int>{c.k, c.r, c.s, c.t}), (std::vector<int>{e.k, e.r, e.s, e.t})) << i;
    EXPECT_EQ(step.recordName, std::string(e.name) + std::string(13, ' ')) << i;
    EXPECT_EQ(step.message, e.message ? kMsgBackToReference : "") << i;
    EXPECT_NEAR(step.dec, Deg(e.decDeg), 1e-12) << i;
    EXPECT_EQ(step.ra, 2.0) << "the other coordinate is the current one";
    ++i;
  }
  const FieldShiftStep back = ReturnToReference(c, refRA, refDC);
  EXPECT_EQ(back.recordName, "***" + std::string(13, ' '));
  EXPECT_EQ((std::vector<int>{c.k, c.r, c.s, c.t}), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(back.ra, refRA);
  EXPECT_EQ(back.dec, refDC);
  // The first shift after the return is one step.
  const FieldShiftStep first = NextFieldShift(c, st, refRA, refDC, 2.0, Deg(40));
  EXPECT_EQ(c.k, 2);
  EXPECT_NEAR(first.dec, Deg(10.5), 1e-12);
}

TEST(FieldShift, StepsByDirectionWrapRightAscensionAndClampAtThePole) {
  struct Case {
    const char* name;
    ShiftDirection dir;
    double refRA, refDecDeg, objDecDeg;
    double wantRA, wantDecDeg;
  };
  const double cur = 3.0;
  // Two steps (k = 3): 60′ east-west at the object's declination 60° is 2° of RA per step.
  const Case cases[] = {
      {"east", ShiftDirection::East, 1.0, 20, 60, 1.0 + Deg(4), 45},
      {"west past 0h", ShiftDirection::West, Deg(1), 20, 60, 2 * kPi - Deg(3), 45},
      {"east past 24h", ShiftDirection::East, 2 * kPi - Deg(1), 20, 60, Deg(3), 45},
      {"north past the pole", ShiftDirection::North, cur, 89.5, 0, cur, 90},
      {"south past the pole", ShiftDirection::South, cur, -89.5, 0, cur, -90},
  };
  for (const Case& c : cases) {
    FieldShiftCounters k;
    k.count = 5;
    FieldShiftSettings st;
    st.direction = c.dir;
    st.eastWestArcmin = 60;
    st.northSouthArcmin = 60;
    st.objectDec = Deg(c.objDecDeg);
    NextFieldShift(k, st, c.refRA, Deg(c.refDecDeg), cur, Deg(45));
    const FieldShiftStep s = NextFieldShift(k, st, c.refRA, Deg(c.refDecDeg), cur, Deg(45));
    EXPECT_NEAR(s.ra, c.wantRA, 1e-12) << c.name;
    EXPECT_NEAR(s.dec, Deg(c.wantDecDeg), 1e-12) << c.name;
  }
}

TEST(FieldShift, SlewQuestionsByMount) {
  struct Case {
    const char* name;
    int mount;
    double altDeg, decDeg;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"German, fine", kMountGermanEq, 30, 89, {}},
      {"low altitude", kMountGermanEq, 4.9, 0, {kQuestionAltTooLow}},
      {"altazimuth too high", kMountAltAz, 86, 0, {kQuestionAltTooHigh}},
      {"altazimuth at the alarm", kMountAltAz, 85, 0, {}},
      {"fork near the pole", kMountFork, 30, 80.5, {kQuestionDecTooHigh}},
      {"fork low and near the pole", kMountFork, 2, -81, {kQuestionAltTooLow, kQuestionDecTooHigh}},
  };
  for (const Case& c : cases) {
    TelescopeState s;
    s.ctl.MountId = c.mount;
    s.ctl.AltAlarm = 85;
    s.ctl.DCAlarm = 80;
    const std::vector<const char*> q = SlewQuestions(s, Deg(c.altDeg), Deg(c.decDeg));
    EXPECT_EQ(std::vector<std::string>(q.begin(), q.end()), c.want) << c.name;
  }
}

}  // namespace
}  // namespace zib
