// The planetary term file "Vsop.trm" and every planet computed from it.
#include <cstdint>

#include "astro/context.h"
#include "astro/planets.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = fuzz::Scratch();
  fuzz::Write(dir / "Vsop.trm", std::string_view(reinterpret_cast<const char*>(data), size));
  TAaContext ctx;
  if (!ctx.OpenPlanetTerms((dir / "Vsop.trm").string())) return 0;
  for (double jd : {2451545.0, 2460691.0, 2100000.0})
    for (int planet = kPlanetMercury; planet <= kPlanetNeptune; ++planet) PlanetHeliocentric(ctx, planet, jd);
  return 0;
}
