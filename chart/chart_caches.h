#pragma once
// What a repaint computes that the next repaint at the same instant would
// compute again: the places of the Sun, the Moon and the planets, and the
// asteroids that the list can show at that instant. Each cache is keyed by
// everything its results depend on (the instant, the site and observing
// conditions, the frame settings, the files), so a change of any of them
// computes afresh; nothing has to be invalidated by hand.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chart/layers.h"
#include "chart/scene.h"

namespace zib {

// The inputs of a place computation taken from the context and the scene.
struct InstantKey {
  const TAaContext* ctx = nullptr;
  double jdUT = 0, jdTT = 0, localSidereal = 0;
  double longitude = 0, latitude = 0, height = 0, temperature = 0, pressure = 0;
  bool precessToJ2000 = false;
  int prec = 0, epoch = 0, mode = 0;
  bool termsOpened = false;
  uint64_t termsDirectory = 0;  // the term file's directory, folded
  friend bool operator==(const InstantKey&, const InstantKey&) = default;
};
InstantKey InstantKeyOf(const ChartScene& s);

// The Sun, the Moon and the seven planets where the chart shows them.
class SolarSystemPlaces {
 public:
  void Sun(const ChartScene& s, BodyPlace& out);
  void Moon(const ChartScene& s, BodyPlace& out);
  bool Planet(const ChartScene& s, int planet, BodyPlace& out);
  // Places computed since construction (each body once per instant).
  size_t Computations() const { return computations_; }

 private:
  void Use(const ChartScene& s);
  std::optional<InstantKey> key_;
  std::optional<BodyPlace> sun_, moon_;
  std::array<std::optional<std::optional<BodyPlace>>, 7> planets_{};
  size_t computations_ = 0;
};

// The asteroids of an "Aster.bin" that can be seen at one instant within the
// magnitude limit, wherever the chart looks: their geometric directions, and
// their places once a chart has shown them. Filled by the first drawing of
// the layer at the instant (which reads the whole file); the repaints that
// follow test the directions against their chart and read only the records
// whose places they have not computed yet.
class AsteroidCandidates {
 public:
  struct Key {
    InstantKey instant;
    std::string file;
    uintmax_t bytes = 0;
    int64_t modified = 0;
    int etcMag = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Candidate {
    uint32_t record = 0;       // in the file, from 0
    float u[3] = {0, 0, 0};    // geocentric geometric direction, J2000 axes
    float margin = 0;          // radians: light time, parallax, rounding
    int32_t place = -1;        // into places, once computed
  };
  struct Place {
    double ra = 0, dec = 0, magnitude = 0;
    int32_t name = -1;   // into names: the names that are drawn (not numbers)
    bool shown = false;  // a place and within the magnitude limit
  };

  bool Holds(const Key& k) const { return complete_ && key_ == k; }
  void Start(const Key& k);
  void Finish();
  void Clear();

  std::vector<Candidate> candidates;
  std::vector<Place> places;
  std::vector<std::string> names;
  size_t records = 0;  // in the file

 private:
  std::optional<Key> key_;
  bool complete_ = false;
};

struct ChartCaches {
  SolarSystemPlaces solarSystem;
  AsteroidCandidates asteroids;
};

}  // namespace zib
