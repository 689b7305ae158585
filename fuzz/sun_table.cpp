// The tabulated solar ephemeris "Sun.rit": header and interpolation.
#include <array>
#include <cstdint>

#include "astro/sun_table.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = fuzz::Scratch();
  fuzz::Write(dir / "Sun.rit", std::string_view(reinterpret_cast<const char*>(data), size));
  SunTable t;
  if (!t.Open((dir / "Sun.rit").string())) return 0;
  std::array<double, 3> xyz{};
  const double first = t.FirstJd(), last = t.LastJd();
  for (double jd : {first, last, 0.5 * (first + last), first + t.Step() * 2.5, 2451545.0}) t.At(jd, xyz);
  t.Close();
  return 0;
}
