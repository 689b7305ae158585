// "完了" and "予次": the altitude questions, the slew through the link, the
// refusal, the modes, and the record in the daily report.
#include <gtest/gtest.h>

#include "app/deliver.h"
#include "slew_fixture.h"

namespace zib {
namespace {

using test::kDeg;

class FakeLink final : public ITelescopeLink {
 public:
  bool connected = true;
  std::vector<PickedObject> slews;
  std::vector<bool> corrections;
  int refusals = 0;
  bool Connected() const override { return connected; }
  bool Synchronised() const override { return false; }
  bool ErrorTestMode() const override { return false; }
  bool LearningChecked() const override { return false; }
  bool TrackingChecked() const override { return false; }
  void StartSlew(const PickedObject& target, bool errorCorrection) override {
    slews.push_back(target);
    corrections.push_back(errorCorrection);
  }
  void SlewRefused() override { ++refusals; }
  void Align(const PickedObject&, double, double) override {}
};

class DeliverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.link = &link;
    env.altitude = [this](double, double) { return altitude; };
    env.ask = [this](const std::string& q) {
      asked.push_back(q);
      if (answers.empty()) return true;
      const bool a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    result.name = "M42";
    result.ra = (5 + 35.4 / 60) * 15 * kDeg;
    result.dec = -(5 + 23.0 / 60) * kDeg;
    now.hour = 21;
    now.minute = 5;
    now.second = 7;
  }
  DeliverOutcome Apply(int reservations = 0) { return ApplyDeliver(result, reservations, env, setup, report, now); }

  FakeLink link;
  DeliverEnv env;
  double altitude = 45 * kDeg;
  std::vector<std::string> asked;
  std::vector<bool> answers;
  MoveParmResult result;
  SlewSetup setup;
  DailyReport report;
  LocalDateTime now;
};

TEST_F(DeliverTest, AltitudeQuestionsByMountAndLimit) {
  const struct {
    const char* what;
    double altitudeDeg;
    double decDeg;
    int mount;
    std::vector<std::string> questions;
  } cases[] = {
      {"exactly 5°", 5.0, 0, 0, {}},
      {"4.9°", 4.9, 0, 0, {kMsgAltitudeTooLow}},
      {"below the horizon", -10, 0, 0, {kMsgAltitudeTooLow}},
      {"altazimuth above AltAlarm", 80.1, 0, 2, {kMsgAltitudeTooHigh}},
      {"altazimuth at AltAlarm", 80.0, 0, 2, {}},
      {"German mount high", 89, 0, 0, {}},
      {"fork beyond DCAlarm", 40, 70.5, 1, {kMsgDeclinationTooHigh}},
      {"fork beyond DCAlarm, south", 40, -70.5, 1, {kMsgDeclinationTooHigh}},
      {"fork at DCAlarm", 40, 70, 1, {}},
      {"fork low and beyond DCAlarm", 3, 75, 1, {kMsgAltitudeTooLow, kMsgDeclinationTooHigh}},
  };
  env.altAlarm = 80;
  env.dcAlarm = 70;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    answers = {false, false};  // every question is asked, also after a No
    env.mountId = c.mount;
    const bool go = AskAltitudeQuestions(c.altitudeDeg * kDeg, c.decDeg * kDeg, env);
    EXPECT_EQ(asked, c.questions);
    EXPECT_EQ(go, c.questions.empty());
  }
}

TEST_F(DeliverTest, ConnectedSlewStartsAndIsRecorded) {
  altitude = 5 * kDeg;
  result.errorMod = true;
  const DeliverOutcome out = Apply(2);
  EXPECT_TRUE(asked.empty());
  ASSERT_EQ(link.slews.size(), 1u);
  EXPECT_EQ(link.slews[0].name, "M42             ");
  EXPECT_DOUBLE_EQ(link.slews[0].ra, result.ra);
  EXPECT_DOUBLE_EQ(link.slews[0].dec, result.dec);
  EXPECT_TRUE(link.corrections[0]);
  EXPECT_TRUE(out.slewStarted);
  EXPECT_TRUE(out.remark.empty());
  EXPECT_TRUE(out.rsvNextEnabled);
  EXPECT_TRUE(out.shiftButtonsEnabled);
  EXPECT_FALSE(out.epochApparent.has_value());  // the link is open: EpochMode stays
  ASSERT_EQ(out.trkMoveObjEnabled, std::optional<bool>(false));
  EXPECT_DOUBLE_EQ(setup.refRa, result.ra);
  EXPECT_DOUBLE_EQ(setup.refDec, result.dec);
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0], "  1  21 05 07  M42               05 35 24.0  -05 23 00");
  EXPECT_EQ(report.slewCount, 1);
}

TEST_F(DeliverTest, RefusedQuestionRecordsNgAndStartsNothing) {
  altitude = 4.9 * kDeg;
  answers = {false};
  const DeliverOutcome out = Apply();
  EXPECT_EQ(asked, (std::vector<std::string>{kMsgAltitudeTooLow}));
  EXPECT_TRUE(link.slews.empty());
  EXPECT_EQ(link.refusals, 1);
  EXPECT_FALSE(out.slewStarted);
  EXPECT_EQ(out.remark, "    NG");
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0].substr(report.lines[0].size() - 6), "    NG");

  // Answered Yes, the same target slews.
  answers = {true};
  asked.clear();
  EXPECT_TRUE(Apply().slewStarted);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(link.slews.size(), 1u);
}

TEST_F(DeliverTest, ClosedLinkRecordsWithoutRemarkOrQuestions) {
  link.connected = false;
  altitude = -30 * kDeg;
  result.epochApparent = true;
  result.moveCenter = true;
  env.viewMode = kViewEquatorial;
  const DeliverOutcome out = Apply(1);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(link.slews.empty());
  EXPECT_EQ(link.refusals, 0);
  EXPECT_EQ(out.epochApparent, std::optional<bool>(true));
  EXPECT_FALSE(out.rsvNextEnabled);
  EXPECT_FALSE(out.shiftButtonsEnabled);
  EXPECT_FALSE(out.trkMoveObjEnabled.has_value());
  EXPECT_TRUE(out.centreChart);
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_EQ(report.lines[0], "  1  21 05 07  M42               05 35 24.0  -05 23 00");

  // Without a link at all it is the same; a kind-0 target without a name
  // is recorded under "null".
  env.link = nullptr;
  result.name = "null";
  env.viewMode = kViewHorizon;
  EXPECT_FALSE(Apply().centreChart);
  EXPECT_EQ(report.lines[1].substr(0, 31), "  2  21 05 07  null            ");
}

TEST_F(DeliverTest, FieldShiftSetupAndMovingObjects) {
  result.qtyEW = 30;
  result.qtyNS = 12;
  result.dec = 60 * kDeg;
  result.direction = 3;
  result.repeat = 5;
  result.errorMod = true;
  env.learningChecked = true;  // learning slew errors: no correction
  result.kind = kObjComet;
  result.elements = OrbitElements{};
  const DeliverOutcome out = Apply();
  EXPECT_NEAR(setup.stepNS, 12.0 / 60 * kDeg, 1e-15);
  EXPECT_NEAR(setup.stepEW, 30.0 / 60 * kDeg / 0.5, 1e-12);
  EXPECT_EQ(setup.direction, 3);
  EXPECT_EQ(setup.repeat, 5);
  EXPECT_FALSE(setup.errorCorrection);
  EXPECT_FALSE(link.corrections.at(0));
  EXPECT_TRUE(setup.movingObject);
  EXPECT_TRUE(link.slews.at(0).isComet);
  EXPECT_EQ(out.trkMoveObjEnabled, std::optional<bool>(true));
  // Not for an LX200 mount.
  env.targetScope = 0;
  EXPECT_FALSE(Apply().trkMoveObjEnabled.has_value());
  result.kind = kObjNgc;
  result.elements.reset();
  Apply();
  EXPECT_FALSE(setup.movingObject);
  EXPECT_FALSE(setup.elements.has_value());
}

TEST_F(DeliverTest, ModesReturnAndNewReferenceRecordPositionNames) {
  result.catalogueId = "M42";
  Apply();  // the reference: M42
  EXPECT_EQ(setup.catalogueId, "M42");
  setup.targetRa = 83 * kDeg;
  setup.targetDec = -4 * kDeg;
  setup.shiftCounters[2] = 4;
  result.mode = kModeReturn;
  Apply();
  EXPECT_DOUBLE_EQ(setup.targetRa, result.ra);
  EXPECT_EQ(setup.shiftCounters[2], 1);
  EXPECT_EQ(report.lines[1].substr(15, 16), "05354-0523      ");
  EXPECT_EQ(setup.catalogueId, "05354-0523");  // the selected object
  EXPECT_DOUBLE_EQ(link.slews.back().ra, result.ra);

  setup.targetRa = (10 + 0.04 / 60) * 15 * kDeg;
  setup.targetDec = 0.2 / 60 * kDeg;
  result.mode = kModeNewReference;
  Apply();
  EXPECT_DOUBLE_EQ(setup.refRa, setup.targetRa);
  EXPECT_EQ(report.lines[2].substr(15, 16), "10000 0000      ");
  EXPECT_EQ(setup.catalogueId, "10000 0000");

  int moves = 0;
  env.relativeMove = [&](SlewSetup& s) {
    ++moves;
    s.targetDec += 1 * kDeg;
  };
  result.mode = kModeRelative;
  Apply();
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(report.lines[3].substr(15, 16), "10000+0100      ");
}

// ------------------------------------------------------------ "予次"

class NextRsvTest : public DeliverTest {
 protected:
  NextRsvOutcome Next() {
    return NextReservation(rsv, data.ctx, data.src, false, 1, 0, env, setup, report, now,
                           [this](const std::string& m) { told.push_back(m); });
  }
  test::SlewData data;
  ReservationList rsv;
  std::vector<std::string> told;
};

TEST_F(NextRsvTest, StepsThroughTheListAndWrapsWithTheMessage) {
  rsv.Replace({"3 224", "8 4", "10 4774-1234"});
  const struct {
    int index;
    bool wrapped;
    const char* name;
  } steps[] = {{1, false, "土星            "}, {2, false, "GSC4774-01234   "}, {0, true, "N224            "},
               {1, false, "土星            "}};
  for (const auto& s : steps) {
    told.clear();
    const NextRsvOutcome out = Next();
    EXPECT_EQ(rsv.index, s.index);
    EXPECT_EQ(out.wrapped, s.wrapped);
    EXPECT_EQ(told, s.wrapped ? std::vector<std::string>{kMsgBackToFirst} : std::vector<std::string>{});
    EXPECT_TRUE(out.slewStarted);
    EXPECT_EQ(link.slews.back().name, s.name);
    EXPECT_EQ(setup.recordName, s.name);
  }
  EXPECT_EQ(report.slewCount, 4);
  EXPECT_DOUBLE_EQ(setup.refRa, setup.targetRa);
}

TEST_F(NextRsvTest, SingleEntryAlwaysWrapsToItself) {
  rsv.Replace({"1 1708"});
  for (int i = 0; i < 2; ++i) {
    told.clear();
    EXPECT_TRUE(Next().wrapped);
    EXPECT_EQ(rsv.index, 0);
    EXPECT_EQ(told.size(), 1u);
  }
  EXPECT_EQ(report.slewCount, 2);
}

TEST_F(NextRsvTest, FailedSearchOrEntryWithoutKindStopsWithoutRecord) {
  rsv.Replace({"1 1708", "2 999", "0 somewhere", "12 5", "", "7 1"});
  const struct {
    bool searched;
  } steps[] = {{false}, {false}, {false}, {false}, {true}};
  for (const auto& s : steps) {
    const NextRsvOutcome out = Next();
    EXPECT_EQ(out.searched, s.searched) << rsv.index;
    EXPECT_EQ(out.recorded, s.searched);
  }
  EXPECT_EQ(report.slewCount, 1);
  EXPECT_TRUE(setup.movingObject);  // the asteroid of the last line
  // An empty list does nothing at all.
  rsv.Clear();
  const NextRsvOutcome none = Next();
  EXPECT_FALSE(none.wrapped);
  EXPECT_EQ(report.slewCount, 1);
}

TEST_F(NextRsvTest, RefusedQuestionRecordsNgAndKeepsTheReference) {
  rsv.Replace({"1 1708", "1 2061"});
  setup.refRa = 1.0;
  altitude = 2 * kDeg;
  answers = {false};
  const NextRsvOutcome out = Next();
  EXPECT_FALSE(out.slewStarted);
  EXPECT_EQ(out.remark, "    NG");
  EXPECT_EQ(link.refusals, 1);
  EXPECT_DOUBLE_EQ(setup.refRa, 1.0);
  EXPECT_EQ(report.lines.back().substr(report.lines.back().size() - 6), "    NG");
  // Link closed: no question, recorded without remark.
  link.connected = false;
  asked.clear();
  const NextRsvOutcome closed = Next();
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(closed.recorded);
  EXPECT_TRUE(closed.remark.empty());
}

TEST_F(DeliverTest, FieldShiftStepsAlongTheRowAndReturnsToTheReference) {
  setup.refRa = 1.0;
  setup.refDec = 10 * kDeg;
  setup.direction = 0;  // north
  setup.stepNS = 0.5 * kDeg;
  setup.repeat = 3;
  std::vector<std::string> told;
  auto tell = [&](const std::string& m) { told.push_back(m); };
  struct Step {
    int k;
    const char* name;
    double decDeg;
  };
  const Step steps[] = {{2, "  *", 10.5}, {3, "  *", 11.0}, {1, " **", 10.0}};
  for (const Step& st : steps) {
    const DeliverOutcome out = ShiftField(env, setup, report, now, 2.0, 40 * kDeg, tell);
    EXPECT_EQ(setup.shiftCounters[0], st.k);
    EXPECT_EQ(setup.recordName, std::string(st.name) + std::string(13, ' '));
    EXPECT_NEAR(setup.targetDec, st.decDeg * kDeg, 1e-12);
    EXPECT_EQ(setup.targetRa, 2.0);  // the telescope's own right ascension
    EXPECT_TRUE(out.slewStarted);
    EXPECT_TRUE(out.recorded);
  }
  EXPECT_EQ(told, std::vector<std::string>{"基準位置に戻ります"});
  ASSERT_EQ(link.slews.size(), 3u);
  EXPECT_EQ(report.lines.size(), 3u);

  // "戻る": counters back to 1, the reference position, "***".
  setup.moveCenter = true;
  env.viewMode = kViewEquatorial;
  const DeliverOutcome back = ReturnToReference(env, setup, report, now);
  EXPECT_EQ(setup.recordName, "***" + std::string(13, ' '));
  EXPECT_EQ(setup.targetRa, 1.0);
  EXPECT_EQ(setup.targetDec, 10 * kDeg);
  EXPECT_TRUE(back.centreChart);
  for (int n : setup.shiftCounters) EXPECT_EQ(n, 1);
  // The first shift after the return is one step.
  ShiftField(env, setup, report, now, 2.0, 40 * kDeg, tell);
  EXPECT_EQ(setup.shiftCounters[0], 2);
  EXPECT_NEAR(setup.targetDec, 10.5 * kDeg, 1e-12);

  // A refused altitude question: "    NG", no slew.
  altitude = 2 * kDeg;
  answers = {false};
  const std::size_t slews = link.slews.size();
  const DeliverOutcome refused = ShiftField(env, setup, report, now, 2.0, 40 * kDeg, tell);
  EXPECT_FALSE(refused.slewStarted);
  EXPECT_EQ(refused.remark, "    NG");
  EXPECT_EQ(link.refusals, 1);
  EXPECT_EQ(link.slews.size(), slews);
}

}  // namespace
}  // namespace zib
