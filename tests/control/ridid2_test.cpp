#include "control/ridid2.h"

#include <gtest/gtest.h>

#include <string>

#include "control/rs232_setup.h"
#include "control/scope_commands.h"

namespace zib {
namespace {

Ridid2Texts Valid() { return {"10", "12", "15", "300", "12.5", "0.7"}; }

TEST(Ridid2, ShowsTheSettingsAndTheRateSpinStopsAtItsEnds) {
  Ridid2Model m;
  Ridid2Values v;
  v.arriveRA = 5, v.arriveDC = 0, v.handRA = 300, v.handDC = 15, v.backlashDC = 12.25, v.driveRate100 = 70;
  m.FormShow(v, 506757);
  EXPECT_EQ(m.Texts(), (Ridid2Texts{"5", "0", "300", "15", "12.2", "0.7"}));
  m.SpinUp();
  EXPECT_EQ(m.Texts().rate, "0.8");
  m.SpinUp();
  m.SpinUp();
  EXPECT_EQ(m.Texts().rate, "0.9");
  EXPECT_EQ(m.Values().driveRate100, 90);
  for (int i = 0; i < 6; ++i) m.SpinDown();
  EXPECT_EQ(m.Texts().rate, "0.5");
  EXPECT_EQ(m.Values().driveRate100, 50);
}

TEST(Ridid2, EditsAreCheckedInOrderWithTheirMessages) {
  struct Case {
    const char* name;
    void (*edit)(Ridid2Texts&);
    const char* status;
    Ridid2Field focus;
  };
  const Case cases[] = {
      {"all valid", [](Ridid2Texts&) {}, "", Ridid2Field::None},
      {"arrival RA empty", [](Ridid2Texts& t) { t.arriveRA = ""; }, kMsgEnterNumber, Ridid2Field::ArriveRA},
      {"arrival DC letter", [](Ridid2Texts& t) { t.arriveDC = "1a"; }, kMsgNotANumber, Ridid2Field::ArriveDC},
      {"hand RA above 300", [](Ridid2Texts& t) { t.handRA = "301"; }, kMsgOutOfRange, Ridid2Field::HandRA},
      {"hand DC negative", [](Ridid2Texts& t) { t.handDC = "-5"; }, kMsgNotANumber, Ridid2Field::HandDC},
      {"first failure wins", [](Ridid2Texts& t) { t.handDC = ""; t.arriveDC = "999"; }, kMsgOutOfRange,
       Ridid2Field::ArriveDC},
      {"backlash with a comma", [](Ridid2Texts& t) { t.backlash = "12,5"; }, kMsgNotANumber, Ridid2Field::Backlash},
      {"backlash negative", [](Ridid2Texts& t) { t.backlash = "-12.5"; }, kMsgNotANumber, Ridid2Field::Backlash},
      {"backlash empty", [](Ridid2Texts& t) { t.backlash = ""; }, kMsgEnterNumber, Ridid2Field::Backlash},
      {"backlash two points", [](Ridid2Texts& t) { t.backlash = "1.2.3"; }, kMsgNotANumber, Ridid2Field::Backlash},
      {"backlash above steps ÷ 32", [](Ridid2Texts& t) { t.backlash = "15836.5"; }, kMsgOutOfRange,
       Ridid2Field::Backlash},
  };
  for (const Case& c : cases) {
    Ridid2Model m;
    m.FormShow(Ridid2Values{}, 506757);  // 506757 ÷ 32 = 15836.16
    Ridid2Texts t = Valid();
    c.edit(t);
    const bool ok = m.ButtonOk(t, 2);
    EXPECT_EQ(ok, c.focus == Ridid2Field::None) << c.name;
    EXPECT_EQ(m.Status(), c.status) << c.name;
    EXPECT_EQ(m.Focus(), c.focus) << c.name;
    EXPECT_EQ(m.Values().driveMode, ok ? 2 : 0) << c.name;
  }
}

TEST(Ridid2, AcceptedValuesGoIntoBothArrivalPairsAndBuildTheTransferCommands) {
  Ridid2Model m;
  m.FormShow(Ridid2Values{}, 506757);
  m.SpinUp();  // 0.8
  ASSERT_TRUE(m.ButtonOk({"10", "12", "15", "300", "12.5", "ignored"}, 2));
  TelescopeState s;
  ApplyRidid2(s, m.Values());
  EXPECT_EQ(s.SlowDownArrRA, 10);
  EXPECT_EQ(s.SlowDownWorkRA, 10);
  EXPECT_EQ(s.SlowDownArrDC, 12);
  EXPECT_EQ(s.SlowDownWorkDC, 12);
  EXPECT_EQ(s.DriveRate100, 80);
  // (arcminutes × 506757 ÷ 21600) ÷ 256: 10′ → 0, 12′ → 1, 15′ → 1, 300′ → 27.
  EXPECT_EQ(BuildCommand(s, kCmdParamSlowDown).text, "PA#00#01\r");
  EXPECT_EQ(BuildCommand(s, kCmdParamHandSlowDown).text, "SL#01#1B\r");
  // 12.5′ of 506757 steps per turn: 293.26 steps.
  EXPECT_EQ(BuildCommand(s, kCmdParamBacklash).text, "BL#00000000#00000125\r");
  EXPECT_EQ(BuildCommand(s, kCmdParamRate).text, "RD&00405405\r");
}

}  // namespace
}  // namespace zib
