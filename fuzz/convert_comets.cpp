// The comet converter: whatever it writes, the comet reader takes.
#include <cstdint>
#include <string>

#include "astro/orbit.h"
#include "catalog/convert/element_convert.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = fuzz::Scratch();
  fuzz::Write(dir / kCometSourceFile, std::string_view(reinterpret_cast<const char*>(data), size));
  const ConvertResult r = ConvertComets(dir.string());
  if (!r.ok) fuzz::Violated("the comet conversion failed on a readable source");
  const auto lines = fuzz::Lines(fuzz::Read(dir / kCometFile));
  if (lines.size() != static_cast<size_t>(r.count)) fuzz::Violated("count and lines written differ");
  for (const std::string& line : lines) {
    OrbitElements el;
    if (!CometRecordFromText(line, el)) fuzz::Violated("the converter wrote a line its reader rejects", line);
  }
  return 0;
}
