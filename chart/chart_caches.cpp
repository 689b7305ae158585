#include "chart/chart_caches.h"

namespace zib {

InstantKey InstantKeyOf(const ChartScene& s) {
  const TAaContext& c = s.ctx;
  InstantKey k;
  k.ctx = &c;
  k.jdUT = c.JdUT;
  k.jdTT = c.JdTT;
  k.localSidereal = c.LocalSidereal;
  k.longitude = c.tLong;
  k.latitude = c.gLat;
  k.height = c.Hobs;
  k.temperature = c.AtTemp;
  k.pressure = c.AtPress;
  k.precessToJ2000 = c.PrecessToJ2000;
  k.prec = s.prec;
  k.epoch = s.epoch;
  k.mode = s.Horizon() ? kViewHorizon : kViewEquatorial;  // horizontal or chart-frame output
  k.termsOpened = c.PlanetTerms.opened;
  uint64_t fold = 1469598103934665603ULL;
  for (const auto& d : c.PlanetTerms.directory) fold = (fold ^ (uint64_t{d.offset} << 16 ^ d.size)) * 1099511628211ULL;
  k.termsDirectory = fold;
  return k;
}

void SolarSystemPlaces::Use(const ChartScene& s) {
  const InstantKey k = InstantKeyOf(s);
  if (key_ && *key_ == k) return;
  key_ = k;
  sun_.reset();
  moon_.reset();
  planets_.fill(std::nullopt);
}

void SolarSystemPlaces::Sun(const ChartScene& s, BodyPlace& out) {
  Use(s);
  if (!sun_) {
    sun_.emplace();
    SunPlace(s, *sun_);
    ++computations_;
  }
  out = *sun_;
}

void SolarSystemPlaces::Moon(const ChartScene& s, BodyPlace& out) {
  Use(s);
  if (!moon_) {
    moon_.emplace();
    MoonPlace(s, *moon_);
    ++computations_;
  }
  out = *moon_;
}

bool SolarSystemPlaces::Planet(const ChartScene& s, int planet, BodyPlace& out) {
  if (planet < 0 || planet >= 7) return false;
  Use(s);
  auto& slot = planets_[static_cast<size_t>(planet)];
  if (!slot) {
    BodyPlace b;
    slot.emplace(PlanetPlace(s, planet, b) ? std::optional<BodyPlace>(b) : std::nullopt);
    ++computations_;
  }
  if (!*slot) return false;
  out = **slot;
  return true;
}

void AsteroidCandidates::Start(const Key& k) {
  Clear();
  key_ = k;
}

void AsteroidCandidates::Finish() {
  candidates.shrink_to_fit();
  complete_ = true;
}

void AsteroidCandidates::Clear() {
  key_.reset();
  complete_ = false;
  candidates.clear();
  candidates.shrink_to_fit();
  places.clear();
  places.shrink_to_fit();
  names.clear();
  names.shrink_to_fit();
  records = 0;
}

}  // namespace zib
