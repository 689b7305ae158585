#include "control/pnt_err_parm.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <string>

namespace zib {
namespace {

constexpr double kPi = std::numbers::pi;
double Deg(double d) { return d * kPi / 180.0; }

TEST(PntErrParm, ShowsDegreesWithSignAndFourDecimalsAndResets) {
  PntErrParmModel m;
  m.FormShow({Deg(0.0123), Deg(-1.5), 0.0, Deg(4.99996)});
  EXPECT_EQ(m.Texts(), (std::array<std::string, 4>{"+0.0123", "-1.5000", "+0.0000", "+5.0000"}));
  m.Reset();
  EXPECT_EQ(m.Texts(), (std::array<std::string, 4>{"+0.0000", "+0.0000", "+0.0000", "+0.0000"}));
}

TEST(PntErrParm, FiveDegreesAcceptedBeyondRejectedWithFocusOnTheEdit) {
  struct Case {
    std::array<std::string, 4> texts;
    bool ok;
    int focus;
  };
  const Case cases[] = {
      {{"+5.0", "-5.0", "5", "-5.0000"}, true, -1},
      {{"0.01", "-0.02", " 0.03 ", "+0.04"}, true, -1},
      {{"5.0001", "0", "0", "0"}, false, 0},
      {{"0", "-5.01", "0", "0"}, false, 1},
      {{"0", "0", "0", "6"}, false, 3},
      {{"0", "0", "", "0"}, false, 2},
      {{"0", "abc", "0", "0"}, false, 1},
      {{"0", "0", "1,5", "0"}, false, 2},
      {{"0", "0", "--1", "0"}, false, 2},
  };
  for (const Case& c : cases) {
    PntErrParmModel m;
    m.FormShow({0.1, 0.1, 0.1, 0.1});
    EXPECT_EQ(m.ButtonOk(c.texts), c.ok) << c.texts[0] << c.texts[1] << c.texts[2] << c.texts[3];
    EXPECT_EQ(m.Focus(), c.focus);
    EXPECT_EQ(m.Status(), c.ok ? "" : kMsgParamError);
    if (!c.ok) {
      EXPECT_EQ(m.Values()[0], 0.1) << "values kept on a failed check";
    }
  }
  PntErrParmModel m;
  ASSERT_TRUE(m.ButtonOk({"+5.0", "-0.5", "0.01", "0"}));
  EXPECT_NEAR(m.Values()[0], Deg(5), 1e-15);
  EXPECT_NEAR(m.Values()[1], Deg(-0.5), 1e-15);
  EXPECT_NEAR(m.Values()[2], Deg(0.01), 1e-15);
  EXPECT_EQ(m.Values()[3], 0.0);
}

}  // namespace
}  // namespace zib
