// The GSC folder: "regions.bin", "regions.ind" and region files, through
// the extraction into "Gsc.tmp" and the search by identifier.
#include <cstdint>
#include <string>

#include "catalog/gsc.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), 3);
  const auto& dir = fuzz::Scratch();
  const std::string folder = dir.string() + "/";
  fuzz::Write(dir / kGscRegionsBin, parts[0]);
  fuzz::Write(dir / kGscRegionsInd, parts[1]);
  for (int region : {1, 2, 4662, 9537}) fuzz::Write(GscRegionFile(folder, region), parts[2]);
  GscCatalog cat(folder, dir);
  cat.ExtractGsc(0.5, 0.5, 1.0, 15);
  cat.ExtractGsc(359.9, -89.9, 2.0, 20);
  GscStar s;
  cat.FindGsc(1, 1, s);
  cat.FindGsc("4662-01234", s);
  return 0;
}
