// One line of "Comet.elm" and of "Asat.elm".
#include <cmath>
#include <cstdint>
#include <string_view>

#include "astro/orbit.h"
#include "astro/satellite.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  OrbitElements el;
  if (CometRecordFromText(line, el) && !OrbitIsValid(el)) fuzz::Violated("a comet line taken without an orbit", line);
  SatelliteElements sat;
  if (ParseSatelliteLine(line, sat)) {
    if (!(sat.n > 0) || !(sat.e >= 0 && sat.e < 1) || !std::isfinite(sat.a) || !std::isfinite(sat.epochJd))
      fuzz::Violated("a satellite line taken without an orbit", line);
  }
  return 0;
}
