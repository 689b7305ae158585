// The main window's slew commands through the shell: the report head at the
// first showing, "完了" with the link closed, "予次", and closing with and
// without recorded slews.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "fakes.h"
#include "temp_dir.h"

namespace zib {
namespace {

class ShellSlewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalDateTime t;
    t.year = 2025, t.month = 1, t.day = 15, t.hour = 21, t.minute = 30, t.second = 5;
    clock.Set(t);
    shell = std::make_unique<Shell>(store, clock, dir.path());
    shell->Create();
    shell->FirstShow();
  }
  test::TempDir dir;
  test::MemoryStore store;
  test::FakeClock clock;
  test::ScriptedMessageBox box;
  std::unique_ptr<Shell> shell;
};

TEST_F(ShellSlewTest, FirstShowBuildsTheHeadAndCloseAsksNothingWithoutSlews) {
  ASSERT_EQ(shell->report().lines.size(), 9u);
  EXPECT_EQ(shell->report().lines[1].substr(0, 22), "2025/01/15 2460691.0JD");
  EXPECT_TRUE(shell->CloseQuery(box));
  EXPECT_TRUE(box.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Zib20250115.txt"));
}

TEST_F(ShellSlewTest, DeliverWithTheLinkClosedRecordsAndCloseSavesTheDatedFile) {
  MoveParmModel model;
  model.Show(shell->DeliverState(), shell->reservations());
  EXPECT_EQ(model.qtyEW, "24");  // CcdSizeH
  EXPECT_EQ(model.time, "21:30:05");
  model.objId = "";
  model.ra = "05:35.40";
  model.dc = "-05:23.0";
  model.epochItem = 1;
  model.moveCenterChecked = true;
  model.direction = 2;
  ASSERT_TRUE(shell->DeliverSet(model));
  int asked = 0;
  const DeliverOutcome out = shell->ApplyDeliver(model.Result(), [&](const std::string&) { return ++asked, true; });
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(out.slewStarted);
  EXPECT_TRUE(shell->settings().EpochMode);  // the link is closed: the dialog's epoch
  ASSERT_EQ(shell->report().lines.size(), 10u);
  EXPECT_EQ(shell->report().lines[9], "  1  21 30 05  null              05 35 24.0  -05 23 00");
  // The next showing keeps the last direction and "画面中央".
  MoveParmModel again;
  again.Show(shell->DeliverState(), shell->reservations());
  EXPECT_EQ(again.direction, 2);
  EXPECT_TRUE(again.moveCenterChecked);

  box.answers = {MsgAnswer::Yes};
  EXPECT_TRUE(shell->CloseQuery(box));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "ログを保存しますか？");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "Zib20250115.txt"));

  // A clear starts again at a new head.
  shell->ClearReport();
  EXPECT_EQ(shell->report().lines.size(), 9u);
  EXPECT_EQ(shell->report().slewCount, 0);
}

TEST_F(ShellSlewTest, RsvNextFollowsTheList) {
  shell->reservations().Replace({"8 4", "8 9"});
  shell->ReservationsChanged();
  std::vector<std::string> told;
  const auto tell = [&](const std::string& m) { told.push_back(m); };
  const auto yes = [](const std::string&) { return true; };
  // "8 9" is not a planet: nothing recorded.
  EXPECT_FALSE(shell->RsvNext(tell, yes).recorded);
  EXPECT_TRUE(told.empty());
  // Back to the first: the message, then Saturn (no planetary terms in the
  // folder: the place is still recorded).
  const NextRsvOutcome out = shell->RsvNext(tell, yes);
  EXPECT_EQ(told, (std::vector<std::string>{kMsgBackToFirst}));
  EXPECT_TRUE(out.recorded);
  EXPECT_EQ(shell->report().lines.back().substr(15, 18), "土星            ");
}

}  // namespace
}  // namespace zib
