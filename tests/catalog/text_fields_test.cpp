#include "catalog/text_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

#include "catalog/hipparcos.h"
#include "hip_fixture.h"
#include "temp_dir.h"

namespace zib {
namespace {

namespace tf = textfield;

TEST(TextFields, WholeNumbersTakeOneSignAndTheFullRangeOfLong) {
  struct Case {
    const char* text;
    bool ok;
    long value;
  } cases[] = {
      {" 42 ", true, 42},
      {"+7", true, 7},
      {"-7", true, -7},
      {"-9223372036854775808", true, LONG_MIN},
      {"9223372036854775807", true, LONG_MAX},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"--5", false, 0},
      {"+-5", false, 0},
      {"-+5", false, 0},
      {"++5", false, 0},
      {"--9223372036854775808", false, 0},
      {"-", false, 0},
      {"", false, 0},
      {"5x", false, 0},
      {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    long v = 12345;
    EXPECT_EQ(tf::ParseInt(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text;
  }
  struct Case32 {
    const char* text;
    bool ok;
    int32_t value;
  } cases32[] = {{"-2147483648", true, INT32_MIN}, {"2147483647", true, INT32_MAX}, {"2147483648", false, 0},
                 {"-2147483649", false, 0},        {"1e99", false, 0},             {"nan", false, 0}};
  for (const Case32& c : cases32) {
    int32_t v = 99;
    EXPECT_EQ(tf::ParseInt32(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 99) << c.text;
  }
}

TEST(TextFields, NumbersAreFiniteWithOneSign) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"-5.5", true, -5.5}, {"+0.25", true, 0.25}, {" 1e99", true, 1e99}, {"--5", false, 0},  {"+-5", false, 0},
      {"-+5", false, 0},    {"nan", false, 0},     {"-nan", false, 0},    {"inf", false, 0},  {"-inf", false, 0},
      {"1e999", false, 0},  {"", false, 0},        {"- 5", false, 0},     {"5 5", false, 0},
  };
  for (const Case& c : cases) {
    double v = 7.0;
    EXPECT_EQ(tf::ParseDouble(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 7.0) << c.text;
  }
}

TEST(HipLineParsing, AnHdColumnThatIsNoWholeNumberReadsAsBlank) {
  struct Case {
    const char* column;  // six characters at offset 390
    int32_t hd;
  } cases[] = {{" 48915", 48915}, {"   nan", 0}, {"   inf", 0}, {"  1e99", 0},
               {" -inf ", 0},     {"  12.5", 0}, {"--4891", 0}, {"      ", 0}};
  for (const Case& c : cases) {
    std::string line = test::HipLine(test::HipLineFields{});
    line.replace(390, 6, c.column);
    HipRecord r;
    ASSERT_TRUE(ParseHipLine(line, r)) << c.column;
    EXPECT_EQ(r.hd, c.hd) << c.column;
  }
}

TEST(HipLineReading, ANulByteNeverEndsOrJoinsALine) {
  // Three lines; the second has NUL bytes at its start and in its middle.
  test::TempDir dir;
  test::HipLineFields a, b, c;
  a.hip = 1;
  a.ra = 5;
  b.hip = 2;
  b.ra = 15;
  c.hip = 3;
  c.ra = 25;
  std::string second = test::HipLine(b);
  second[0] = '\0';
  second[200] = '\0';
  const std::string text = test::HipLine(a) + "\n" + second + "\n" + test::HipLine(c) + "\n";
  test::WriteFile(dir.path() / "hip_main.dat", text);
  std::array<int32_t, kHipIndexSize> index{};
  size_t lines = 0;
  ASSERT_TRUE(BuildHipIndex(dir.path() / "hip_main.dat", index, &lines));
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(index[0], 0);
  EXPECT_EQ(index[1], 1);  // the second line still starts the 10° zone
  EXPECT_EQ(index[2], 2);
  EXPECT_EQ(index[3], 3);
  HipCatalog cat(dir.text(), dir.path());
  HipRecord r;
  ASSERT_TRUE(cat.FindHip(3, r));
  EXPECT_DOUBLE_EQ(r.ra, 25.0);
  ASSERT_TRUE(cat.FindHip(2, r));
  EXPECT_DOUBLE_EQ(r.ra, 15.0);
}

}  // namespace
}  // namespace zib
