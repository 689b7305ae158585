// The slew dialog's asteroid search over an "Aster.bin" the size of the
// full published list (1.4 million records) for an asteroid that is not in
// it: the whole file is read. Counters: the records read, how often the
// window was served (tick) and the longest time between two services (the
// longest the window would stay frozen), and the hourglass calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "app/object_search.h"
#include "astro/orbit.h"

namespace {

using namespace zib;

constexpr int kRecords = 1400000;
constexpr double kJd = 2460691.0;

// A folder holding only the synthetic "Aster.bin" (numbered main-belt
// orbits "000001" … "1400000"), written once and removed at exit.
struct AsterFolder {
  std::filesystem::path dir;
  AsterFolder() {
    dir = std::filesystem::temp_directory_path() / ("zib-bench-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::FILE* f = std::fopen((dir / "Aster.bin").c_str(), "wb");
    unsigned char rec[kOrbitRecordBytes];
    for (int i = 0; i < kRecords; ++i) {
      OrbitElements el;
      char name[16];
      std::snprintf(name, sizeof name, "%06d", i + 1);
      el.Name = name;
      el.Kind = 1;
      el.Unnumbered = 0;
      el.Ecc = 0.3 * u(rng);
      el.AxisOrQ = 2.1 + 1.3 * u(rng);
      OrientationVectors(u(rng) * kTwoPi, u(rng) * kTwoPi, 0.5 * u(rng), el.VecP, el.VecQ);
      el.PeriJd = kJd - 1000 * u(rng);
      el.Mag1 = 10 + 9 * u(rng);
      el.Mag2 = 0.15;
      WriteOrbitRecord(el, rec);
      std::fwrite(rec, 1, sizeof rec, f);
    }
    std::fclose(f);
  }
  ~AsterFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const AsterFolder& Folder() {
  static const AsterFolder folder;
  return folder;
}

// Arg 0: an absent asteroid (a provisional designation: the whole file is
// read); arg 1: number 999999, about 70 % into the file.
void BM_AsteroidSearchFullAsterBin(benchmark::State& state) {
  const AsterFolder& folder = Folder();
  TAaContext ctx;
  ctx.SetTime(false, kJd);
  const char* id = state.range(0) == 0 ? "2024 AA" : "999999";
  using Clock = std::chrono::steady_clock;
  size_t ticks = 0, busyCalls = 0;
  double maxGapMs = 0;
  Clock::time_point last;
  SearchSources src;
  src.folder = folder.dir;
  src.busy = [&](bool on) {
    ++busyCalls;
    if (on) last = Clock::now();
  };
  src.tick = [&] {
    const Clock::time_point now = Clock::now();
    maxGapMs = std::max(maxGapMs, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    ++ticks;
  };
  bool found = false;
  std::string message;
  for (auto _ : state) {
    const SearchResult r = SearchObject(ctx, src, kObjAsteroid, id, false, 1, 0);
    found = r.found;
    message = r.message;
    const Clock::time_point end = Clock::now();
    maxGapMs = std::max(maxGapMs, std::chrono::duration<double, std::milli>(end - last).count());
  }
  if (found != (state.range(0) == 1) || (!found && message != kMsgNoElements)) state.SkipWithError("wrong outcome");
  state.counters["records"] = kRecords;
  state.counters["ticks_per_search"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
  state.counters["max_gap_ms"] = maxGapMs;
  state.counters["busy_calls"] = static_cast<double>(busyCalls);
}
BENCHMARK(BM_AsteroidSearchFullAsterBin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
