#pragma once
// The asteroid layer of the equatorial chart: every record of "Aster.bin"
// (over a million in the full list) streamed, culled cheaply before the
// apparent place is computed, and drawn as a small plus.
#include <cstddef>
#include <filesystem>

#include "chart/canvas.h"
#include "chart/feedback.h"
#include "chart/scene.h"

namespace zib {

struct AsteroidPassStats {
  size_t records = 0;        // read from the file
  size_t magnitudeCut = 0;   // left out by the brightest magnitude the orbit allows
  size_t positionCut = 0;    // left out by the geometric place or magnitude at the instant
  size_t computed = 0;       // apparent place computed
  size_t drawn = 0;
  bool fromCandidates = false;  // drawn from the kept candidates, the file not read through
};

class AsteroidCandidates;

// Draws the asteroids of file; false (and nothing drawn or shown) when the
// file cannot be opened. While it reads, the hourglass is on and panel 3
// shows "処理中..."; at the end "完了". With candidates, the first drawing
// at an instant keeps every asteroid that can be seen then (within the
// magnitude limit, anywhere in the sky), and the drawings that follow at the
// same instant go through those alone.
bool DrawAsteroids(const ChartScene& s, Canvas& c, const std::filesystem::path& file, IChartFeedback& fb,
                   AsteroidPassStats* stats = nullptr, AsteroidCandidates* candidates = nullptr);

// The brightest an asteroid of this orbit can appear from the Earth, a
// lower bound of its magnitude: H + 5 log10(q (q − 1.0167)) for an H, G
// asteroid whose perihelion q lies outside the Earth's orbit (the phase term
// only makes it fainter); −∞ where no such bound holds.
double AsteroidBrightestMagnitude(const OrbitElements& el);

}  // namespace zib
