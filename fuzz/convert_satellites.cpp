// The satellite converter: whatever it writes, the satellite layer reads.
#include <cstdint>
#include <string>

#include "astro/satellite.h"
#include "catalog/convert/element_convert.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = fuzz::Scratch();
  fuzz::Write(dir / kSatSourceFile, std::string_view(reinterpret_cast<const char*>(data), size));
  const ConvertResult r = ConvertSatellites(dir.string());
  const auto lines = fuzz::Lines(fuzz::Read(dir / kSatFile));
  if (lines.size() != static_cast<size_t>(r.count)) fuzz::Violated("count and lines written differ");
  if (r.ok != r.status.empty()) fuzz::Violated("success with a message, or failure without one");
  for (const std::string& line : lines) {
    SatelliteElements s;
    if (!ParseSatelliteLine(line, s)) fuzz::Violated("the converter wrote a line its reader rejects", line);
  }
  return 0;
}
