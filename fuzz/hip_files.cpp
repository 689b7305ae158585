// "hip_main.dat" and "hip_idx.dat": the index, extraction into "Hip.tmp",
// the search by number and the work file's reader.
#include <array>
#include <cstdint>

#include "catalog/hipparcos.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), 2);
  const auto& dir = fuzz::Scratch();
  fuzz::Write(dir / kHipMainFileName, parts[0]);
  fuzz::Write(dir / kHipIndexFileName, parts[1]);
  std::array<int32_t, kHipIndexSize> index{};
  size_t lines = 0;
  BuildHipIndex(dir / kHipMainFileName, index, &lines);
  HipCatalog cat(dir.string(), dir);
  cat.LoadHipIndex();
  cat.ExtractHip(SkyRegion{350, 10, -30, 30}, 12);
  cat.ExtractHip(SkyRegion{10, 200, -90, 90}, 99);
  HipRecord r;
  for (int n : {1, 2, 3, 118218, -5}) cat.FindHip(n, r);
  ForEachHipWorkRecord(dir, [](const HipRecord& rec) { HipToStarRecord(rec); });
  return 0;
}
