#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chart/layers.h"
#include "temp_dir.h"

namespace zib {
namespace {

std::vector<std::string> LinesOf(const std::string& bytes) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "f.txt", bytes);
  std::FILE* f = std::fopen((dir.path() / "f.txt").c_str(), "rb");
  EXPECT_NE(f, nullptr);
  std::vector<std::string> out;
  ForEachTextLine(f, [&](std::string_view line) { out.emplace_back(line); });
  if (f != nullptr) std::fclose(f);
  return out;
}

TEST(ForEachTextLine, EveryLineOnceWithItsBytesWhateverItHolds) {
  using V = std::vector<std::string>;
  const std::string longLine(1500, 'x');
  struct Case {
    std::string bytes;
    V lines;
  } cases[] = {
      {"a\r\nb\n", V{"a", "b"}},
      {"a\nlast", V{"a", "last"}},
      {"\n\n", V{"", ""}},
      {std::string("\0abc\nline2\n", 11), V{std::string("\0abc", 4), "line2"}},
      {std::string("ab\0cd\r\nef\n", 10), V{std::string("ab\0cd", 5), "ef"}},
      {std::string("\0\n\0", 3), V{std::string(1, '\0'), std::string(1, '\0')}},
      {longLine + "\r\n" + longLine, V{longLine, longLine}},
      {"", V{}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.bytes.size();
}

}  // namespace
}  // namespace zib
