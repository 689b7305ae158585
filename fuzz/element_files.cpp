// The element files as the lookups and the chart read them: "Aster.elm",
// "Aster.bin", "Comet.elm" and "Asat.elm".
#include <cstdint>
#include <string>

#include "astro/context.h"
#include "astro/orbit.h"
#include "astro/satellite.h"
#include "chart/layers.h"
#include "fuzz_support.h"

using namespace zib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), 4);
  const auto& dir = fuzz::Scratch();
  fuzz::Write(dir / "Aster.elm", parts[0]);
  fuzz::Write(dir / "Aster.bin", parts[1]);
  fuzz::Write(dir / "Comet.elm", parts[2]);
  fuzz::Write(dir / "Asat.elm", parts[3]);
  OrbitElements el;
  for (const char* key : {"000001", "K95X00A", "0", "PLS2040"}) {
    FindAsteroidInText(key, (dir / "Aster.elm").string(), el);
    FindAsteroidInRecords(key, (dir / "Aster.bin").string(), el);
  }
  TAaContext ctx;
  ctx.SetTime(false, 2460691.0);
  ForEachOrbitRecord((dir / "Aster.bin").string(), [&](const OrbitElements& e) {
    Vec3 v{};
    EquPos ecl{};
    OrbitHeliocentric(ctx, e, 2460691.0, v, ecl);
    return true;
  });
  std::FILE* f = std::fopen((dir / "Comet.elm").c_str(), "rb");
  if (f != nullptr) {
    ForEachTextLine(f, [&](std::string_view line) {
      OrbitElements c;
      if (ElementLine(line) && CometRecordFromText(line, c)) {
        Vec3 v{};
        EquPos ecl{};
        if (!OrbitHeliocentric(ctx, c, 2460691.0, v, ecl)) fuzz::Violated("a comet taken that gives no place");
      }
    });
    std::fclose(f);
  }
  SatelliteTracer tracer;
  std::string status;
  tracer.Trace(ctx, dir.string(), [](double, double, const std::string&) {}, status);
  tracer.Close();
  return 0;
}
