// Reservation lines and ".rsv" files.
#include <gtest/gtest.h>

#include "app/reservations.h"
#include "common/sjis.h"
#include "temp_dir.h"

namespace zib {
namespace {

TEST(Reservations, LinesSplitIntoKindAndIdentifier) {
  const struct {
    std::string line;
    int kind;
    std::string id;
  } cases[] = {
      {"10 4774-01234", 10, "4774-01234"},
      {"6 C/1995 O1", 6, "C/1995 O1"},  // blanks inside the identifier stay
      {"5 12A", 5, "12A"},
      {"1  1708", 1, " 1708"},  // only the one blank after the number goes
      {"3", 3, ""},
      {"", 0, ""},
      {"M42", 0, "M42"},
  };
  for (const auto& c : cases) {
    const RsvEntry e = ParseRsvLine(c.line);
    EXPECT_EQ(e.kind, c.kind) << c.line;
    EXPECT_EQ(e.id, c.id) << c.line;
  }
  EXPECT_EQ(RsvLine(10, "4774-01234"), "10 4774-01234");
}

TEST(Reservations, StepNextWrapsAtTheLastEntry) {
  ReservationList list;
  EXPECT_FALSE(list.StepNext());
  EXPECT_EQ(list.index, -1);
  list.Add("1 1");
  list.Add("2 2");
  list.Add("3 3");
  EXPECT_EQ(list.index, 0);  // adding selects the first
  EXPECT_FALSE(list.StepNext());
  EXPECT_EQ(list.index, 1);
  EXPECT_FALSE(list.StepNext());
  EXPECT_EQ(list.index, 2);
  EXPECT_TRUE(list.StepNext());
  EXPECT_EQ(list.index, 0);
  list.index = 7;  // beyond the end
  EXPECT_TRUE(list.StepNext());
  EXPECT_EQ(list.index, 0);
  list.Replace({});
  EXPECT_EQ(list.index, -1);
}

TEST(Reservations, SaveAndLoadKeepEntriesInOrder) {
  test::TempDir dir;
  const std::vector<std::string> entries = {"1 1708", "6 池谷・張彗星", "10 4774-01234", "", "7 1995 XA", "5 12A"};
  const auto file = dir.path() / "night.rsv";
  ASSERT_TRUE(SaveRsvFile(file, entries));
  const std::string bytes = test::ReadFile(file);
  std::string expected;
  for (const auto& e : entries) expected += Utf8ToSjis(e) + "\r\n";
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_NE(bytes.find("\x92\x72\x92\x4A"), std::string::npos);  // 池谷 in Shift-JIS

  std::vector<std::string> loaded;
  ASSERT_TRUE(LoadRsvFile(file, loaded));
  EXPECT_EQ(loaded, entries);

  // A last line without CR LF counts; LF alone ends a line too.
  test::WriteFile(file, "8 4\r\n\r\n3 224");
  ASSERT_TRUE(LoadRsvFile(file, loaded));
  EXPECT_EQ(loaded, (std::vector<std::string>{"8 4", "", "3 224"}));
  test::WriteFile(file, "");
  ASSERT_TRUE(LoadRsvFile(file, loaded));
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(LoadRsvFile(dir.path() / "none.rsv", loaded));
  EXPECT_FALSE(SaveRsvFile(dir.path() / "no" / "such.rsv", entries));
}

}  // namespace
}  // namespace zib
